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
