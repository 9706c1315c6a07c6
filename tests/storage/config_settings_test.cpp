// The settings block after the process map: its bytes, a round trip, the
// records of a newer build kept as they are, and damage that costs the
// settings and never a set.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_settings_block.h"
#include "tests/storage/config_bytes.h"
#include "tests/storage/list_summary.h"
#include "tests/storage/serialized.h"

namespace {

// Two fresh sets and one process-map entry: the file as every build reads it.
FileBytes Configuration() {
  FileBytes bytes;
  bytes.Header(3, 2, 1).FreshSet(3, "Default").FreshSet(3, "Media");
  return bytes.U32(1).Text("vlc.exe").I32(1);
}

// The configuration above with `after` following its process map.
FileBytes ConfigurationThen(const FileBytes& after) {
  FileBytes file = Configuration();
  return file.Bytes(after);
}

FileBytes Record(std::uint16_t tag, const FileBytes& value) {
  FileBytes record;
  return record.U16(tag).U32(static_cast<std::uint32_t>(value.Size())).Bytes(value);
}
FileBytes Byte(std::uint8_t value) { return FileBytes().U8(value); }

// A block of the given records, its length and checksum as the format says.
FileBytes Block(std::initializer_list<FileBytes> records) {
  FileBytes body;
  for (const FileBytes& record : records) body.Bytes(record);
  FileBytes block;
  block.Raw("TbSt").U32(static_cast<std::uint32_t>(body.Size())).Bytes(body);
  return block.U32(Crc32(block.Data.data(), block.Size()));
}

// The four known records with values none of which is a default.
FileBytes ChangedBlock() {
  return Block({Record(1, Byte(1)), Record(2, Byte(1)), Record(3, Byte(1)), Record(4, FileBytes().U32(2500))});
}

struct Loaded {
  bool Ok;
  LoadReport Report{};
  std::string Sets;  // the whole list but its settings
  std::string Settings;
};

Loaded Load(const FileBytes& bytes) {
  ControlSetList list;
  Loaded result;
  result.Ok = LoadConfigurationBytes(list, bytes.Data.data(), bytes.Size(), &result.Report);
  const std::string described = Describe(list);
  result.Sets = described.substr(0, described.find("\nsettings ")) + described.substr(described.find("\nset 0"));
  result.Settings = DescribeSettings(list.Settings);
  return result;
}

const std::string Defaults = "follow 0 no-match 0 note 0 for 1500 ms, unknown []";

}  // namespace

TEST(ConfigSettings, TheBlockFollowsTheProcessMapAndReadsBack) {
  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  ASSERT_NE(list.AddNamed("Media"), nullptr);
  list.SetCurrent(1);
  ASSERT_NE(list.Processes.Add("vlc.exe", 1), nullptr);
  const std::vector<std::uint8_t> plain = Serialized(list);
  EXPECT_EQ(plain, Configuration().Data) << "settings at their defaults write no block";

  list.Settings.FollowForeground = true;
  list.Settings.WhenNothingMatches = NoMatchRule::KeepActive;
  list.Settings.NoteOnSetChange = true;
  list.Settings.NoteDurationMs = 2500;
  const FileBytes expected = ConfigurationThen(ChangedBlock());
  EXPECT_EQ(Serialized(list), expected.Data) << "the older part of the file is unchanged, the block after it";

  const Loaded back = Load(expected);
  EXPECT_TRUE(back.Ok) << back.Report.Message;
  EXPECT_STREQ(back.Report.Message, "");
  EXPECT_EQ(back.Settings, "follow 1 no-match 1 note 1 for 2500 ms, unknown []");
  EXPECT_EQ(back.Sets, Load(Configuration()).Sets);
}

TEST(ConfigSettings, Crc32IsZlibs) {
  const std::uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc32(check, sizeof check), 0xCBF43926u);
  EXPECT_EQ(Crc32(check + 4, 5, Crc32(check, 4)), 0xCBF43926u) << "continued";
}

TEST(ConfigSettings, ANewerBuildsRecordsAreKeptByteForByte) {
  // A record this build does not know, before and after the known ones.
  const FileBytes first = Record(0x7001, FileBytes().Raw("per-set"));
  const FileBytes second = Record(0x7002, FileBytes());
  const FileBytes file = ConfigurationThen(Block({first, Record(1, Byte(1)), second}));

  ControlSetList list;
  LoadReport report{};
  ASSERT_TRUE(LoadConfigurationBytes(list, file.Data.data(), file.Size(), &report)) << report.Message;
  EXPECT_TRUE(list.Settings.FollowForeground);
  FileBytes kept;
  kept.Bytes(first).Bytes(second);
  ASSERT_EQ(
      std::vector<std::uint8_t>(list.Settings.UnknownRecords, list.Settings.UnknownRecords + list.Settings.UnknownSize),
      kept.Data);

  // Saved after the known records; a save of that reads back the same.
  const FileBytes saved = ConfigurationThen(Block(
      {Record(1, Byte(1)), Record(2, Byte(0)), Record(3, Byte(0)), Record(4, FileBytes().U32(1500)), first, second}));
  EXPECT_EQ(Serialized(list), saved.Data);

  // Unknown records alone keep a block, whose known settings are at their defaults.
  list.Settings.FollowForeground = false;
  ControlSetList again;
  const std::vector<std::uint8_t> bytes = Serialized(list);
  ASSERT_TRUE(LoadConfigurationBytes(again, bytes.data(), bytes.size(), nullptr));
  EXPECT_EQ(again.Settings.UnknownSize, kept.Size());
  EXPECT_EQ(Serialized(again), bytes);
}

TEST(ConfigSettings, WhatIsNoBlockIsIgnoredAsBefore) {
  struct Case {
    const char* What;
    FileBytes After;
    const char* Remark;
  } cases[] = {
      {"nothing", FileBytes(), ""},
      {"bytes of another kind", FileBytes().Raw("junk!"), "5 bytes after the end of the configuration are ignored"},
      {"bytes after a block", ChangedBlock().Raw("xy"), "2 bytes after the end of the settings are ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const Loaded loaded = Load(ConfigurationThen(c.After));
    EXPECT_TRUE(loaded.Ok);
    EXPECT_STREQ(loaded.Report.Message, c.Remark);
    EXPECT_EQ(loaded.Sets, Load(Configuration()).Sets);
  }
}

// Damage anywhere in the block: every set and the process map as the file
// holds them, the settings at their defaults, and a load that reports the
// file as damaged, so that it is kept aside before the next save.
TEST(ConfigSettings, ADamagedBlockCostsTheSettingsAndNoSet) {
  const std::string sets = Load(Configuration()).Sets;
  const std::size_t start = Configuration().Size();
  const FileBytes good = ChangedBlock();
  auto withByte = [&](std::size_t at, std::uint8_t value) {
    FileBytes block = good;
    block.Data[at] = value;
    return block;
  };
  auto cut = [&](std::size_t length) {
    FileBytes block = good;
    block.Data.resize(length);
    return block;
  };
  FileBytes recordCut;
  recordCut.U16(1).U8(0);  // three bytes of a record header
  struct Case {
    const char* What;
    FileBytes After;
    std::string Reason;
    std::size_t Offset;  // from the block's start
  } cases[] = {
      {"a value changed", withByte(14, 0), "its checksum is wrong", good.Size() - 4},
      {"the checksum changed", withByte(good.Size() - 1, 0x55), "its checksum is wrong", good.Size() - 4},
      {"the length past the end", withByte(7, 0x40), "its length runs past the end of the file", 4},
      {"the length one short", withByte(4, static_cast<std::uint8_t>(good.Data[4] - 1)), "its checksum is wrong",
       good.Size() - 5},
      {"cut in the magic", cut(2), "the file ends inside its header", 0},
      {"cut in the length", cut(6), "the file ends inside its header", 0},
      {"cut in the records", cut(20), "its length runs past the end of the file", 4},
      {"cut in the checksum", cut(good.Size() - 1), "the file ends inside its checksum", 4},
      {"a record header cut", Block({Record(1, Byte(1)), recordCut}),
       "a record header at byte 7 of the records is cut by their end", 8 + 7},
      {"a record past the records", Block({FileBytes().U16(9).U32(5).U8(1)}),
       "the record of tag 9 runs 4 bytes past the end of the records", 8},
      {"a known record too long", Block({Record(1, FileBytes().U16(1))}),
       "the follow_foreground record holds 2 bytes, not 1", 8},
      {"a value out of range", Block({Record(2, Byte(2))}),
       "the when_nothing_matches record holds 2, which it cannot hold", 8 + 6},
      {"a note time too short", Block({Record(4, FileBytes().U32(20))}),
       "the note_duration_ms record holds 20, which it cannot hold", 8 + 6},
      {"a record twice", Block({Record(3, Byte(1)), Record(3, Byte(0))}), "a second note_on_set_change record", 8 + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const Loaded loaded = Load(ConfigurationThen(c.After));
    EXPECT_FALSE(loaded.Ok);
    EXPECT_FALSE(loaded.Report.Complete);
    EXPECT_TRUE(loaded.Report.SetsWhole);
    EXPECT_EQ(std::string(loaded.Report.Message),
              "the settings block is damaged (" + c.Reason + "); the settings take their defaults");
    EXPECT_EQ(loaded.Report.Offset, start + c.Offset);
    EXPECT_EQ(loaded.Sets, sets);
    EXPECT_EQ(loaded.Settings, Defaults);
  }
}

TEST(ConfigSettings, AFileCutBeforeTheEndOfItsSetsLeavesTheSettingsAtTheirDefaults) {
  FileBytes cut = ConfigurationThen(ChangedBlock());
  cut.Data.resize(Configuration().Size() - 2);  // inside the process map
  const Loaded loaded = Load(cut);
  EXPECT_FALSE(loaded.Ok);
  EXPECT_FALSE(loaded.Report.SetsWhole);
  EXPECT_EQ(loaded.Settings, Defaults);
}
