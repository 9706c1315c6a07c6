// Reading the configuration text back (the form of config_text_export.h).
#pragma once

#include <cstddef>
#include <string>

class ControlSetList;

struct TextError {
  unsigned long Line = 0;    // 1-based; 0 when the problem has no place
  unsigned long Column = 0;  // 1-based
  std::string Message;       // plain English, e.g. unknown button "Vol++"
};

// Fills the empty `list` from the text. Everything is checked before it is
// taken: a text that does not parse, an unknown key or value word, a set name
// that names no set (or more than one), a button or key that does not exist,
// a number out of range. On failure returns false with the place and reason
// of the first problem in `error`; the list may then hold part of the text
// and is only fit to be destroyed.
bool ReadConfigurationText(const char* text, std::size_t size, ControlSetList& list, TextError& error);
