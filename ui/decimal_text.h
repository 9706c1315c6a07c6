// Reading the decimal numbers typed into the window-message editor. A number
// that does not fit its field is refused rather than taken as 0, so a typo
// never posts a different message than the one the user asked for.
#pragma once

#include <cstdint>

// Blanks around the number are ignored; an empty or blank text reads as 0.
// False, with *value untouched, for anything else than decimal digits, or for
// a number above 4294967295.
bool ReadUnsigned32(const char* text, std::uint32_t* value);
// As ReadUnsigned32, with an optional sign before the digits and the range
// -2147483648 to 2147483647.
bool ReadSigned32(const char* text, std::int32_t* value);
