// The settings block after the process map (storage/config_settings_block.h).
#include "storage/config_settings_block.h"

#include <cstdio>
#include <cstring>

#include "model/config_settings.h"
#include "storage/config_stream.h"

namespace {

constexpr std::size_t BlockHeaderSize = 4 + 4;
constexpr std::size_t RecordHeaderSize = SettingsRecordHeaderSize;
constexpr std::size_t ChecksumSize = 4;

struct KnownSetting {
  SettingTag Tag;
  const char* Name;  // as cfgtool's text names it
  std::uint32_t Length;
};
constexpr KnownSetting KnownSettings[] = {
    {SettingTag::FollowForeground, "follow_foreground", 1},
    {SettingTag::WhenNothingMatches, "when_nothing_matches", 1},
    {SettingTag::NoteOnSetChange, "note_on_set_change", 1},
    {SettingTag::NoteDurationMs, "note_duration_ms", 4},
};
constexpr int KnownCount = sizeof KnownSettings / sizeof KnownSettings[0];

// What the records of every known setting take: WriteSettingsBlock writes
// each of them, by its length here.
constexpr std::uint64_t KnownRecordsSize() {
  std::uint64_t size = 0;
  for (const KnownSetting& setting : KnownSettings) size += RecordHeaderSize + setting.Length;
  return size;
}

const KnownSetting* Known(std::uint16_t tag) {
  for (const KnownSetting& setting : KnownSettings)
    if (static_cast<std::uint16_t>(setting.Tag) == tag) return &setting;
  return nullptr;
}

// Takes the value of a known record; false when the value is not one this
// tag holds.
bool Take(const KnownSetting& setting, const std::uint8_t* value, ConfigSettings& settings) {
  switch (setting.Tag) {
    case SettingTag::FollowForeground:
      settings.FollowForeground = value[0] != 0;
      return value[0] <= 1;
    case SettingTag::WhenNothingMatches:
      settings.WhenNothingMatches = static_cast<NoMatchRule>(value[0]);
      return value[0] < NoMatchRuleCount;
    case SettingTag::NoteOnSetChange:
      settings.NoteOnSetChange = value[0] != 0;
      return value[0] <= 1;
    case SettingTag::NoteDurationMs:
      settings.NoteDurationMs = LoadU32(value);
      return ConfigSettings::IsNoteDurationAllowed(settings.NoteDurationMs);
  }
  return false;
}

SettingsBlockOutcome Damaged(ConfigSettings& settings, char* reason, std::size_t size, std::size_t& offset,
                             std::size_t at, const char* text) {
  settings.Reset();
  std::snprintf(reason, size, "%s", text);
  offset = at;
  return SettingsBlockOutcome::Damaged;
}

// The records between `begin` and `end` (`base` is the offset of `begin` in
// the file). Damaged, after the report, on the first record that is not as
// its tag says.
SettingsBlockOutcome ReadRecords(const std::uint8_t* begin, const std::uint8_t* end, std::size_t base,
                                 ConfigSettings& settings, char* reason, std::size_t size, std::size_t& offset) {
  bool seen[KnownCount] = {};
  char text[112];
  for (const std::uint8_t* at = begin; at < end;) {
    const std::size_t here = base + static_cast<std::size_t>(at - begin);
    const long number = static_cast<long>(at - begin);  // told by its offset within the block
    if (static_cast<std::size_t>(end - at) < RecordHeaderSize) {
      std::snprintf(text, sizeof text, "a record header at byte %ld of the records is cut by their end", number);
      return Damaged(settings, reason, size, offset, here, text);
    }
    const std::uint16_t tag = LoadU16(at);
    const std::uint32_t length = LoadU32(at + 2);
    if (length > static_cast<std::size_t>(end - at) - RecordHeaderSize) {
      std::snprintf(text, sizeof text, "the record of tag %u runs %lu bytes past the end of the records",
                    static_cast<unsigned>(tag),
                    static_cast<unsigned long>(length - (static_cast<std::size_t>(end - at) - RecordHeaderSize)));
      return Damaged(settings, reason, size, offset, here, text);
    }
    const std::uint8_t* value = at + RecordHeaderSize;
    if (const KnownSetting* setting = Known(tag)) {
      const int index = static_cast<int>(setting - KnownSettings);
      if (seen[index]) {
        std::snprintf(text, sizeof text, "a second %s record", setting->Name);
        return Damaged(settings, reason, size, offset, here, text);
      }
      seen[index] = true;
      if (length != setting->Length) {
        std::snprintf(text, sizeof text, "the %s record holds %lu bytes, not %lu", setting->Name,
                      static_cast<unsigned long>(length), static_cast<unsigned long>(setting->Length));
        return Damaged(settings, reason, size, offset, here, text);
      }
      if (!Take(*setting, value, settings)) {
        std::snprintf(text, sizeof text, "the %s record holds %lu, which it cannot hold", setting->Name,
                      static_cast<unsigned long>(length == 4 ? LoadU32(value) : value[0]));
        return Damaged(settings, reason, size, offset, here + RecordHeaderSize, text);
      }
    } else if (!settings.KeepUnknown(at, RecordHeaderSize + length)) {
      return Damaged(settings, reason, size, offset, here, "memory ran out for its records");
    }
    at = value + length;
  }
  return SettingsBlockOutcome::Read;
}

// The header of the record of `tag`, of the length KnownSettings gives it.
void WriteRecordHeader(ConfigWriter& file, SettingTag tag) {
  file.WriteU16(static_cast<std::uint16_t>(tag));
  file.WriteU32(Known(static_cast<std::uint16_t>(tag))->Length);
}

}  // namespace

bool IsKnownSettingTag(std::uint16_t tag) { return Known(tag) != nullptr; }

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  static const auto table = [] {
    struct Table {
      std::uint32_t Entries[256];
    } made{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      made.Entries[i] = c;
    }
    return made;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table.Entries[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

SettingsBlockOutcome ReadSettingsBlock(ConfigReader& file, ConfigSettings& settings, char* reason, std::size_t size,
                                       std::size_t& offset) {
  const std::size_t start = file.Offset();
  const std::size_t remaining = file.Remaining();
  // Bytes that do not begin with the magic are none of this block, as
  // before there was one; the start of the magic alone is a block cut short.
  const std::size_t compared = remaining < sizeof SettingsMagic ? remaining : sizeof SettingsMagic;
  const std::uint8_t* bytes = file.Peek(compared);
  if (remaining == 0 || bytes == nullptr || std::memcmp(bytes, SettingsMagic, compared) != 0)
    return SettingsBlockOutcome::Absent;
  if (remaining < BlockHeaderSize) {
    file.Skip(remaining);
    return Damaged(settings, reason, size, offset, start, "the file ends inside its header");
  }
  bytes = file.Peek(BlockHeaderSize);
  const std::uint32_t length = LoadU32(bytes + 4);
  if (length > remaining - BlockHeaderSize || remaining - BlockHeaderSize - length < ChecksumSize) {
    file.Skip(remaining);
    return Damaged(settings, reason, size, offset, start + 4,
                   length > remaining - BlockHeaderSize ? "its length runs past the end of the file"
                                                        : "the file ends inside its checksum");
  }
  const std::uint8_t* block = file.ReadSpan(BlockHeaderSize + length + ChecksumSize);
  const std::uint8_t* records = block + BlockHeaderSize;
  const std::uint32_t stored = LoadU32(records + length);
  if (Crc32(block, BlockHeaderSize + length) != stored)
    return Damaged(settings, reason, size, offset, start + BlockHeaderSize + length, "its checksum is wrong");
  return ReadRecords(records, records + length, start + BlockHeaderSize, settings, reason, size, offset);
}

bool WriteSettingsBlock(const ConfigSettings& settings, ConfigWriter& file) {
  const std::size_t start = file.Size();
  const std::uint64_t length = KnownRecordsSize() + settings.UnknownSize;
  if (length > 0xFFFFFFFFu) {
    file.Fail();
    return false;
  }
  file.Write(SettingsMagic, sizeof SettingsMagic);
  file.WriteU32(static_cast<std::uint32_t>(length));
  WriteRecordHeader(file, SettingTag::FollowForeground);
  file.WriteU8(settings.FollowForeground ? 1 : 0);
  WriteRecordHeader(file, SettingTag::WhenNothingMatches);
  file.WriteU8(static_cast<std::uint8_t>(settings.WhenNothingMatches));
  WriteRecordHeader(file, SettingTag::NoteOnSetChange);
  file.WriteU8(settings.NoteOnSetChange ? 1 : 0);
  WriteRecordHeader(file, SettingTag::NoteDurationMs);
  file.WriteU32(settings.NoteDurationMs);
  file.Write(settings.UnknownRecords, settings.UnknownSize);
  if (file.Failed()) return false;
  file.WriteU32(Crc32(file.Data() + start, file.Size() - start));
  return !file.Failed();
}
