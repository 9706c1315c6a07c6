/*
 * Tests bytes for UTF-8 sequence by sequence and, outside Windows, hands strings over unconverted
 * in both directions.
 */
#include "tools/cfgtool/text_encoding.h"

#include "tools/common/utf8.h"

bool IsUtf8(const char* bytes, std::size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < length;) {
    const std::size_t sequence = Utf8SequenceAt(p + i, length - i);
    // Also ends the loop, which could not advance by zero.
    if (sequence == 0) return false;
    i += sequence;
  }
  return true;
}

#ifndef _WIN32
bool AppendAsUtf8(const char* bytes, std::size_t length, std::string& out) {
  // Checked before appending, so `out` is untouched on failure.
  if (!IsUtf8(bytes, length)) return false;
  out.append(bytes, length);
  return true;
}

bool Utf8ToCodePage(const std::string& text, std::string& bytes) {
  bytes = text;
  return true;
}
#endif
