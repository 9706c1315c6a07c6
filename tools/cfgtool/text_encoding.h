// Between the plug-in's strings and the configuration text: the plug-in keeps
// its strings as bytes in the system code page, TOML text is UTF-8. On
// Windows the two are converted (text_encoding_win32.cpp); elsewhere there is
// no system code page to speak of, and the bytes are the text when they are
// UTF-8 (text_encoding.cpp).
#pragma once

#include <cstddef>
#include <string>

// Appends the UTF-8 form of the `length` bytes to `out` and returns true when
// converting that form back gives exactly these bytes; otherwise returns
// false with `out` unchanged, and the caller writes the bytes in a raw form.
bool AppendAsUtf8(const char* bytes, std::size_t length, std::string& out);

// The code-page bytes of UTF-8 `text` into `bytes`. False when a character
// has no place in the code page (or the text is not UTF-8).
bool Utf8ToCodePage(const std::string& text, std::string& bytes);

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates.
bool IsUtf8(const char* bytes, std::size_t length);
