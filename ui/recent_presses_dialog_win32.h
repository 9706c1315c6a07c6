// "Recent presses" (20110), opened from the main dialog: what the last
// button events before the main dialog opened did, newest first, as a
// read-only text the user can select and copy (into a bug report, say), in
// a dialog they can resize.
#pragma once

#include <windows.h>

#include <cstdint>

// Words the text to show into `text` (`size` bytes with the terminator, cut
// to fit; nothing with size 0) as lines ended by "\n", and returns the whole
// length. The plug-in gives it; the dialog asks only when it opens.
using RecentPressesWords = std::uint32_t (*)(char* text, std::uint32_t size);

// Runs the dialog modally, owned by `owner`, showing what `words` gives.
void ShowRecentPresses(HWND owner, RecentPressesWords words);
