#include "text/key_names.h"

#include <cstring>

#include "runtime/desktop.h"
#include "text/name_tables.h"

namespace {
constexpr char UnknownKey[] = "Unknown Key";
constexpr int UnknownKeyLength = sizeof(UnknownKey) - 1;

int CopyCut(char* buffer, int size, const char* name) {
  std::strncpy(buffer, name, static_cast<std::size_t>(size));
  buffer[size - 1] = '\0';
  return static_cast<int>(std::strlen(buffer));
}
}  // namespace

int GetKeyName(char* buffer, int size, std::uint8_t code) {
  if (buffer == nullptr || size <= 0) return 0;
  if (KeyNames[code] != nullptr) return CopyCut(buffer, size, KeyNames[code]);

  // The key parameter carries the scan code in bits 16 to 23 and nothing else.
  const std::uint32_t scanCode = Desktop::VirtualKeyToScanCode(code) & 0xFF;
  const int length = Desktop::KeyNameText(static_cast<std::int32_t>(scanCode << 16), buffer, size);
  if (length > 0) {
    // Trust the system's text only as far as our buffer goes.
    buffer[size - 1] = '\0';
    return length < size ? length : static_cast<int>(std::strlen(buffer));
  }
  if (size > UnknownKeyLength) return CopyCut(buffer, size, UnknownKey);
  buffer[0] = '\0';
  return 0;
}
