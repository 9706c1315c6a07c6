// Where the configuration file lives: its name in the AppData folder and the
// limits of its path, counted as the system counts them. The plug-in's start-up and the tools that stand in for
// it (remote-host) share them.
#pragma once

#include <cstdint>

// ConfigPath holds UTF-8, so that a profile folder the ANSI code page
// cannot name still works (the file calls take it as wide characters). Its
// limit is the system's: 260 characters, counted as UTF-16 units, of at
// most 3 bytes each in UTF-8, plus the terminator.
constexpr std::uint32_t ConfigPathCharacters = 260;
constexpr std::uint32_t ConfigPathSize = 3 * ConfigPathCharacters + 1;
// Appended to the AppData folder.
constexpr char ConfigFileName[] = "\\Tobrelfin.cfg";
// The longest AppData folder that leaves room for the file name.
constexpr std::uint32_t MaxAppDataCharacters = ConfigPathCharacters - (sizeof ConfigFileName - 1);

// The number of characters of a UTF-8 text as the system counts them (UTF-16
// units): a character beyond the basic plane counts twice.
inline std::uint32_t SystemCharacterCount(const char* text) {
  std::uint32_t count = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if ((*p & 0xC0) == 0x80) continue;  // a continuation byte
    count += *p >= 0xF0 ? 2 : 1;        // four bytes: a surrogate pair
  }
  return count;
}
