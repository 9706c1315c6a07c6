// The system code page and UTF-8 through UTF-16, as Windows converts them.
#include <windows.h>

#include <string>

#include "tools/cfgtool/text_encoding.h"

namespace {
bool IsAscii(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

// `bytes` in code page `from` as code page `to`; false when a character does
// not convert (with `strict`, also when the target has only a stand-in).
bool Convert(const char* bytes, std::size_t length, UINT from, UINT to, std::string& out) {
  if (length == 0) return true;
  if (length > 0x3FFFFFFF) return false;
  const int size = static_cast<int>(length);
  const int wide = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
  if (wide <= 0) return false;
  std::wstring text(static_cast<std::size_t>(wide), L'\0');
  if (MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, bytes, size, &text[0], wide) != wide) return false;
  // UTF-8 takes no default character; the code page must not use one.
  BOOL usedDefault = FALSE;
  BOOL* defaultFlag = to == CP_UTF8 ? nullptr : &usedDefault;
  const DWORD flags = to == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int narrow = WideCharToMultiByte(to, flags, text.data(), wide, nullptr, 0, nullptr, defaultFlag);
  if (narrow <= 0 || usedDefault) return false;
  std::string converted(static_cast<std::size_t>(narrow), '\0');
  if (WideCharToMultiByte(to, flags, text.data(), wide, &converted[0], narrow, nullptr, defaultFlag) != narrow ||
      usedDefault)
    return false;
  out += converted;
  return true;
}
}  // namespace

bool AppendAsUtf8(const char* bytes, std::size_t length, std::string& out) {
  if (IsAscii(bytes, length)) {
    out.append(bytes, length);
    return true;
  }
  std::string utf8;
  std::string back;
  // Only a form that gives the same bytes back is the text of these bytes.
  if (!Convert(bytes, length, CP_ACP, CP_UTF8, utf8) || !Convert(utf8.data(), utf8.size(), CP_UTF8, CP_ACP, back) ||
      back != std::string(bytes, length))
    return false;
  out += utf8;
  return true;
}

bool Utf8ToCodePage(const std::string& text, std::string& bytes) {
  bytes.clear();
  if (IsAscii(text.data(), text.size())) {
    bytes = text;
    return true;
  }
  return Convert(text.data(), text.size(), CP_UTF8, CP_ACP, bytes);
}
