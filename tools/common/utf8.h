// UTF-8 as both tools read it: well-formed sequences only, no overlong
// forms, no surrogates, nothing beyond U+10FFFF.
#pragma once

#include <cstddef>

// The length (1 to 4) of the well-formed UTF-8 sequence that the `size`
// bytes at `bytes` begin with, and its character in `*character` when
// given; 0 when they begin with none (or `size` is 0).
inline std::size_t Utf8SequenceAt(const unsigned char* bytes, std::size_t size, char32_t* character = nullptr) {
  if (size == 0) return 0;
  const unsigned char first = bytes[0];
  const std::size_t length = first < 0x80                     ? 1
                             : first >= 0xC2 && first <= 0xDF ? 2
                             : first >= 0xE0 && first <= 0xEF ? 3
                             : first >= 0xF0 && first <= 0xF4 ? 4
                                                              : 0;
  if (length == 0 || size < length) return 0;
  char32_t value = length == 1 ? first : first & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[k] & 0x3F);
  }
  if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
      (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
    return 0;
  if (character != nullptr) *character = value;
  return length;
}
