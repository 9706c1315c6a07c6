// The record of the last button event (runtime/press_record.h) as lines of
// text, naming buttons, events, sets and actions as the dialogs do. It lives
// here, above both the runtime and the dialogs' name tables; it calls nothing
// of Windows, so it is tested natively.
#pragma once

#include <cstdint>

// Writes the lines, each ended by "\n", into `text` (`size` bytes, the
// terminator included), cut to size - 1 bytes when they do not fit, nothing
// at all with size 0. Returns the length of the whole explanation, so that a
// caller can ask again with room enough. No event recorded yet (or the
// configuration replaced since) gives one line saying so.
std::uint32_t ExplainLastPress(char* text, std::uint32_t size);
