// The settings block after the process map: where every reader of the
// format stops, so older builds read every set of a file that has one (and
// drop the settings at their next save).
//
//   magic "TbSt" | u32 length of the records | records | u32 CRC-32
//
// The checksum covers the magic, the length and the records. A record is a
// u16 tag, a u32 length and that many bytes of value. A tag fixes the
// length and the values of its record: a new kind of value takes a new tag,
// so that a build that does not know it keeps it byte for byte instead of
// calling the block damaged.
#pragma once

#include <cstddef>
#include <cstdint>

class ConfigReader;
class ConfigWriter;
class ConfigSettings;

constexpr char SettingsMagic[4] = {'T', 'b', 'S', 't'};
// A record's header: its u16 tag and u32 length, little-endian.
constexpr std::size_t SettingsRecordHeaderSize = 2 + 4;

// The tags of the records this build knows; each value's form beside it.
enum class SettingTag : std::uint16_t {
  FollowForeground = 1,    // u8: 0 or 1
  WhenNothingMatches = 2,  // u8: a NoMatchRule
  NoteOnSetChange = 3,     // u8: 0 or 1
  NoteDurationMs = 4,      // u32: MinNoteDurationMs to MaxNoteDurationMs
};

bool IsKnownSettingTag(std::uint16_t tag);

enum class SettingsBlockOutcome : std::uint8_t {
  Absent,   // what follows is no settings block: the settings stay at their defaults
  Read,     // read whole and taken
  Damaged,  // cut, a wrong checksum or a record that is not as its tag says
};

// Reads the block that may start at the reader's position into `settings`
// (at their defaults when called). On Damaged the settings are at their
// defaults again, `reason` (of `size` bytes) says why and `offset` where;
// the reader stands after what was read.
SettingsBlockOutcome ReadSettingsBlock(ConfigReader& file, ConfigSettings& settings, char* reason, std::size_t size,
                                       std::size_t& offset);
// Appends the block: every known record, then the unknown ones. False when
// memory runs out.
bool WriteSettingsBlock(const ConfigSettings& settings, ConfigWriter& file);

// CRC-32 (the IEEE polynomial, as zlib computes it), continued from `crc`.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
