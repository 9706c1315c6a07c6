// Naming a virtual key for display.
#pragma once

#include <cstdint>

// Room every caller gives a key name, terminator included.
constexpr int KeyNameBufferSize = 256;

// Writes the name of virtual key `code` into `buffer` (`size` characters,
// terminator included) and returns its length, or 0 when no name was found.
// Our own names come first; for the codes we do not name, the system is
// asked, and "Unknown Key" stands in when it cannot name the key either and
// the buffer has room for it. A name that does not fit is cut to size - 1
// characters. With a positive size the buffer always ends up terminated.
int GetKeyName(char* buffer, int size, std::uint8_t code);

// The key list of the keyboard editor offers the virtual keys 1 to 254:
// entry i stands for code i + 1. Codes 0 and 255 are never offered.
constexpr int KeyListCount = 254;
// The list index of a code, or -1 for a code the list does not offer.
inline int KeyListIndexFromCode(std::uint8_t code) { return (code >= 1 && code <= KeyListCount) ? code - 1 : -1; }
// The code at a list index, or 0 for no selection or an index out of range.
inline std::uint8_t KeyCodeFromListIndex(int index) {
  return (index >= 0 && index < KeyListCount) ? static_cast<std::uint8_t>(index + 1) : 0;
}
