/*
 * Checks bytes for well-formed UTF-8 and, away from Windows, takes the plug-in's bytes as the text
 * itself. There AppendAsUtf8 relies on IsUtf8 before it touches its output.
 */
#include "tools/cfgtool/text_encoding.h"

bool IsUtf8(const char* bytes, std::size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  while (i < length) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int more;
    unsigned long value;
    // 0xC0 and 0xC1 could only begin overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      value = c & 0x07;
    } else {
      return false;
    }
    // The rest counts the lead byte too, so it must exceed `more`.
    if (length - i <= static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      value = (value << 6) | (p[i + k] & 0x3F);
    }
    // E0 80 80 gives 0, an overlong form; ED A0 80 gives 0xD800, a surrogate.
    if ((more == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
        (more == 3 && (value < 0x10000 || value > 0x10FFFF)))
      return false;
    i += more + 1;
  }
  return true;
}

#ifndef _WIN32
bool AppendAsUtf8(const char* bytes, std::size_t length, std::string& out) {
  if (!IsUtf8(bytes, length)) return false;
  out.append(bytes, length);
  return true;
}

bool Utf8ToCodePage(const std::string& text, std::string& bytes) {
  bytes = text;
  return true;
}
#endif
