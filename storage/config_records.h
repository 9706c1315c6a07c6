// The string and action records of the configuration file.
#pragma once

#include <cstddef>
#include <cstdint>

struct Action;
class ConfigReader;
class ConfigWriter;

// A new zero-terminated string the caller owns (release with ReleaseString),
// or absent for a length of 0 or less. A length longer than the rest of the
// file meets the end of the file and gives absent; memory running out fails
// the reader and gives absent.
char* ReadString(ConfigReader& file);
// Length then characters; an absent string is written as length 0.
bool WriteString(const char* text, ConfigWriter& file);

// Fills `action` from an action record: flags byte, type byte, payload. The
// action's old strings are released first. Fields past the end of the file
// keep their cleared values; the caller decides whether a cut-short record
// is kept. False only when the reader has failed.
bool ReadAction(Action& action, ConfigReader& file, std::uint8_t version);
bool WriteAction(const Action& action, ConfigWriter& file);

// The whole record of an action without strings, by type: flags, type and
// payload. 0 for RunProgram, whose strings make its size vary.
inline std::size_t FixedActionSize(std::uint8_t type) {
  constexpr std::uint8_t sizes[] = {2, 0, 5, 12, 7, 15};  // NoAction to WindowMessage
  return type < sizeof sizes ? sizes[type] : 2;            // unknown types carry no payload
}
// Writes the record of an action of fixed size into bytes that have room for it.
void EncodeFixedAction(const Action& action, std::uint8_t* at);
