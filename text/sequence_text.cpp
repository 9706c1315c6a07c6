/*
 * Converts between a button sequence and its comma-separated text. FormatSequence looks each code
 * up in ButtonShortNames; ParseSequence cuts the text at commas, drops spaces and finds each name
 * through ButtonFromShortName, so it reads what the other writes. Parsing collects the codes in a
 * scratch array and calls SetButtons only once the whole text has proved good, which keeps the
 * sequence unchanged on a mistake.
 */
#include "text/sequence_text.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "model/owned_string.h"
#include "text/name_tables.h"

char* FormatSequence(const Sequence& sequence) {
  const std::uint32_t length = sequence.Buttons != nullptr ? sequence.Length : 0;
  // Room for every name at its longest with a comma after each but the last.
  const std::uint64_t room = static_cast<std::uint64_t>(length) * (ButtonShortNameMax + 1);
  if (room > 0x7FFFFFFF) return nullptr;
  char* text = AllocateString(static_cast<unsigned long>(room));
  if (text == nullptr) return nullptr;

  char* end = text;
  for (std::uint32_t i = 0; i < length; ++i) {
    const ButtonCode code = sequence.Buttons[i];
    if (code >= ButtonCount) continue;
    // Written before each name except the first one kept, so a skipped code leaves no empty place:
    // codes 10, 200, 30 give "Hand,Up".
    if (end != text) *end++ = ',';
    const std::size_t nameLength = std::strlen(ButtonShortNames[code]);
    std::memcpy(end, ButtonShortNames[code], nameLength);
    end += nameLength;
  }
  *end = '\0';
  return text;
}

ButtonCode ButtonFromShortName(const char* name) {
  if (name == nullptr) return NoButton;
  for (int code = 0; code < ButtonCount; ++code) {
    if (EqualIgnoringAsciiCase(name, ButtonShortNames[code])) return static_cast<ButtonCode>(code);
  }
  return NoButton;
}

const char* ParseSequence(Sequence& sequence, const char* text, bool* outOfMemory) {
  if (outOfMemory != nullptr) *outOfMemory = false;
  if (text == nullptr) text = "";

  std::size_t commas = 0;
  for (const char* p = text; *p != '\0'; ++p) commas += (*p == ',');
  // Each comma ends one name and the end of the text the last, so count cannot pass commas + 1.
  ButtonCode* codes = new (std::nothrow) ButtonCode[commas + 1];
  if (codes == nullptr) {
    if (outOfMemory != nullptr) *outOfMemory = true;
    return text;
  }

  char name[ButtonShortNameMax + 1];
  int nameLength = 0;
  std::uint32_t count = 0;
  const char* errorAt = text;
  for (const char* p = text;; ++p) {
    const char c = *p;
    if (c == ' ') continue;
    if (c != ',' && c != '\0') {
      // No short name has a sixth character, and name[5] is kept for the terminator.
      if (nameLength == ButtonShortNameMax) break;
      name[nameLength++] = c;
      continue;
    }
    // A comma or the end closes the current name. Nothing but blanks, or
    // nothing at all, is a sequence without buttons.
    const bool noNameAtAll = nameLength == 0 && c == '\0' && count == 0;
    // In "Up," count is 1 at the end, so the empty name is looked up, matches nothing, and the
    // result points at the terminator.
    if (!noNameAtAll) {
      name[nameLength] = '\0';
      const ButtonCode code = ButtonFromShortName(name);
      if (code == NoButton) break;
      codes[count++] = code;
    }
    if (c == '\0') {
      const bool stored = sequence.SetButtons(codes, count);
      delete[] codes;
      if (stored) return nullptr;
      if (outOfMemory != nullptr) *outOfMemory = true;
      return text;
    }
    errorAt = p + 1;
    nameLength = 0;
  }
  delete[] codes;
  return errorAt;
}
