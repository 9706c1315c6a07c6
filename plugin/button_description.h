// What a button does in the active set, in the words of the dialogs, for
// tools: remote-host's virtual remote shows it as each button's tooltip. It
// reads LiveSets under the sets lock and calls nothing of Windows, so it is
// tested natively.
#pragma once

#include <cstdint>

// Writes lines ended by "\n" into `text` (`size` bytes, the terminator
// included, cut to size - 1 bytes; nothing at all with size 0): first the
// active set as the explanations name it (`set 1 "Media"`), then one line
// for each event of `button` that runs an action ("Pushed: Press Volume
// Up.", "Held: Default: Press F5."), none when nothing is mapped. Returns
// the length of the whole text, so that a caller can ask again with room
// enough; 0 for a button that does not exist or when there is no set.
std::uint32_t DescribeActiveButton(std::uint32_t button, char* text, std::uint32_t size);
