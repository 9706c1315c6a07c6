// Damaged files: every outcome is a clean false with nothing lost, never a
// crash or an allocation the file does not justify.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "tests/storage/config_bytes.h"
#include "tests/storage/config_lists.h"
#include "tests/storage/list_summary.h"
#include "tests/support/temp_folder.h"

namespace {
// Builds small configuration files in memory, then cuts them or overwrites single fields, and
// checks what the loader makes of each. Most loads run over a list that already holds two sets and
// a process entry, so the summary afterwards shows which old parts survived, which were replaced
// and which new parts were kept. The report is checked along with it for its message and the
// offset of the damage. The last test goes through real files, for a missing path and for the size
// cap. The text below is the summary of the untouched old list, so a match means the load changed
// nothing the summary shows.
const char* const OldSummary = "current 1, sets [Old A (0 seq), Old B (0 seq)], processes [old.exe -> 1]";

// What one load left behind: its return value, the list as text, and the report. The list itself
// is gone once the helper returns, so tests that need more than the summary load into a list of
// their own.
struct Outcome {
  bool loaded;
  std::string summary;
  LoadReport report;
};

Outcome LoadOverOldList(const FileBytes& bytes) {
  ControlSetList list;
  MakeOldList(list);
  Outcome outcome;
  // Filled with stale values first, so that a case expecting an empty message and offset 0 passes
  // only if the loader overwrites them.
  outcome.report = LoadReport{true, 12345, "stale", 99, true};
  outcome.loaded = LoadConfigurationBytes(list, bytes.Data.data(), bytes.Size(), &outcome.report);
  outcome.summary = Summary(list);
  return outcome;
}

// Three sets; set 1 has two sequences. Offsets of its parts are kept for
// the cases below.
struct ThreeSets {
  FileBytes bytes;
  std::size_t secondSequenceCount = 0;  // offset of set 1's sequence count
  std::size_t secondName = 0;           // offset of set 1's name
  // Also the end of set 1, so a cut here leaves two sets and not a byte of the third.
  std::size_t thirdName = 0;
  // Offset of the process map's entry count, which is also the end of set 2: a cut here leaves
  // three whole sets and no process map.
  std::size_t processCount = 0;
};

// The offsets are taken from the size while the bytes are appended, so each must be read just
// before the part it names is written.
ThreeSets MakeThreeSets(std::int32_t current) {
  ThreeSets file;
  FileBytes& b = file.bytes;
  // The header is the version byte, the set count at offset 1 and the current index at offset 5;
  // the cases patch those two by these literal offsets.
  b.Header(3, 3, current).FreshSet(3, "Default");
  file.secondName = b.Size();
  b.Text("Music").FreshKeyMap().U32(5000).U8(2);
  file.secondSequenceCount = b.Size();
  // The sequence count, then sequence 0 with buttons 1 and 2, then sequence 1 with button 7. The
  // length of sequence 0 therefore sits 4 bytes after the count, where a case patches it.
  b.U32(2).U32(2).U8(1).U8(2).NoAction(1).U32(1).U8(7).NoAction(1);
  file.thirdName = b.Size();
  b.FreshSet(3, "Video");
  file.processCount = b.Size();
  // The entry count, then the suffix's length 4 bytes on and its text 8 bytes on. A suffix length
  // that is too large is reported at that text, at processCount + 8.
  b.U32(1).Text("vlc.exe").I32(2);
  return file;
}

// Takes the bytes by value, so the caller's file stays intact and many cases can start from the
// same one. The four bytes at the offset must already exist, as the indexing is unchecked and adds
// nothing.
FileBytes Patched(FileBytes bytes, std::size_t offset, std::uint32_t value) {
  // Lowest byte first, as the file stores its numbers: 0x80000000 becomes 00 00 00 80.
  for (int i = 0; i < 4; ++i) bytes.Data[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

// Keeps the first bytes of a file. The length must not exceed the file's size, or the end iterator
// would lie past the data.
FileBytes Cut(const FileBytes& bytes, std::size_t length) {
  FileBytes cut;
  cut.Data.assign(bytes.Data.begin(), bytes.Data.begin() + length);
  return cut;
}
}  // namespace

TEST(ConfigDamage, BadCountsLengthsAndIndexesGiveTheirOutcomes) {
  const ThreeSets good = MakeThreeSets(2);
  // Differs from the good file only in the current index, which has a fixed width, so the offsets
  // kept in the good one fit this one too.
  const ThreeSets currentOne = MakeThreeSets(1);
  const char* const allSets =
      "current 2, sets [Default (0 seq), Music (2 seq), Video (0 seq)], processes [vlc.exe -> 2]";
  // Expected when the process map's count is negative or absent: the sets are new but the old
  // process entry stays. Once a count has been accepted the old entries go, even if the first new
  // entry is cut short, which gives an empty map.
  const char* const setsWithOldMap =
      "current 2, sets [Default (0 seq), Music (2 seq), Video (0 seq)], processes [old.exe -> 1]";
  struct Case {
    const char* what;
    FileBytes bytes;
    // Expected both as the return value and as the report's Complete flag.
    bool loaded;
    std::string summary;
    const char* message;  // the start of the report's message
    // For a field cut in the middle this is where the field starts, not where the file ends: two
    // bytes of a sequence count still give the offset of its first byte.
    std::size_t offset;
  } cases[] = {
      {"good", good.bytes, true, allSets, "", 0},
      {"empty file", FileBytes(), false, OldSummary, "the file is empty", 0},
      {"only a version byte", FileBytes().U8(3), false, OldSummary, "the file ends inside its header", 1},
      {"set count 0", Patched(good.bytes, 1, 0), false, OldSummary, "the set count is 0", 1},
      {"set count -1", Patched(good.bytes, 1, 0xFFFFFFFFu), false, OldSummary, "the set count is negative (-1)", 1},
      {"set count 0x80000000", Patched(good.bytes, 1, 0x80000000u), false, OldSummary, "the set count is negative", 1},
      // A count or length larger than the rest of the file, but one a file
      // could hold, is a cut file: what is there is read.
      {"set count 0x7FFFFFFF, file cut after the third set", Cut(Patched(good.bytes, 1, 0x7FFFFFFF), good.processCount),
       false, "current 0, sets [Default (0 seq), Music (2 seq), Video (0 seq)], processes [old.exe -> 1]",
       "the file ends before control set 3 of 2147483647", good.processCount},
      {"set count 4 of 3, cut inside the fourth name", Cut(Patched(good.bytes, 1, 4), good.processCount + 2), false,
       "current 0, sets [Default (0 seq), Music (2 seq), Video (0 seq)], processes [old.exe -> 1]",
       "the file ends inside control set 3 (its name)", good.processCount},
      {"sequence count 3, cut after two sequences",
       Cut(Patched(currentOne.bytes, good.secondSequenceCount, 3), good.thirdName), false,
       "current 1, sets [Default (0 seq), Music (2 seq)], processes [old.exe -> 1]",
       "the file ends inside control set 1 (before sequence 2 of 3)", good.thirdName},
      // One that no file could hold is damage: the set keeps no sequences.
      {"sequence count 0x7FFFFFFF, cut after two sequences",
       Cut(Patched(currentOne.bytes, good.secondSequenceCount, 0x7FFFFFFF), good.thirdName), false,
       "current 0, sets [Default (0 seq), Music (0 seq)], processes [old.exe -> 1]",
       "control set 1: its sequence count (2147483647) is more than a file can hold", good.secondSequenceCount},
      {"sequence length 0x7FFFFFFF", Patched(good.bytes, good.secondSequenceCount + 4, 0x7FFFFFFF), false,
       "current 0, sets [Default (0 seq), Music (0 seq)], processes [old.exe -> 1]",
       "control set 1: the length of sequence 0 (2147483647) is more than a file can hold",
       good.secondSequenceCount + 4},
      {"name length 0x7FFFFFFF", Patched(good.bytes, good.thirdName, 0x7FFFFFFF), false,
       "current 0, sets [Default (0 seq), Music (2 seq)], processes [old.exe -> 1]",
       "the file ends inside control set 2 (its name)", good.thirdName},
      {"process-map count -1", Patched(good.bytes, good.processCount, 0xFFFFFFFFu), false, setsWithOldMap,
       "the process-map entry count is negative (-1)", good.processCount},
      {"process-map count 0x7FFFFFFF", Patched(good.bytes, good.processCount, 0x7FFFFFFF), false, allSets,
       "the file ends inside the process map, entry 1 of 2147483647", good.bytes.Size()},
      {"suffix length 0x7FFFFFFF", Patched(good.bytes, good.processCount + 4, 0x7FFFFFFF), false,
       "current 2, sets [Default (0 seq), Music (2 seq), Video (0 seq)], processes []",
       "the file ends inside the process map, entry 0 of 1", good.processCount + 8},
      {"cut after the last set", Cut(good.bytes, good.processCount), false, setsWithOldMap,
       "the file ends before the process map", good.processCount},
      {"two sets, cut inside the sequence count of set 1", Cut(Patched(good.bytes, 1, 2), good.secondSequenceCount + 2),
       false, "current 0, sets [Default (0 seq), Music (0 seq)], processes [old.exe -> 1]",
       "the file ends inside control set 1 (its sequence map header)", good.secondSequenceCount},
      {"current 5 of 3", Patched(good.bytes, 5, 5), true,
       "current 0, sets [Default (0 seq), Music (2 seq), Video (0 seq)], processes [vlc.exe -> 2]", "", 0},
      {"current -1", Patched(good.bytes, 5, 0xFFFFFFFFu), true,
       "current 0, sets [Default (0 seq), Music (2 seq), Video (0 seq)], processes [vlc.exe -> 2]", "", 0},
      {"bytes after the end", FileBytes().Bytes(good.bytes).U8(0xEE), true, allSets,
       "1 bytes after the end of the configuration are ignored", good.bytes.Size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = LoadOverOldList(c.bytes);
    EXPECT_EQ(outcome.loaded, c.loaded);
    EXPECT_EQ(outcome.report.Complete, c.loaded);
    EXPECT_EQ(outcome.summary, c.summary);
    // Only the start is compared, so a case may leave out the tail, as the one for 0x80000000
    // leaves out the number.
    EXPECT_EQ(std::string(outcome.report.Message).substr(0, std::strlen(c.message)), c.message)
        << outcome.report.Message;
    // An empty prefix matches any message, so cases that expect none need this exact check.
    if (c.message[0] == '\0') {
      EXPECT_STREQ(outcome.report.Message, "");
    }
    EXPECT_EQ(outcome.report.Offset, c.offset) << outcome.report.Message;
  }
}

TEST(ConfigDamage, TheWorkedFileCutAtEveryLength) {
  // 9 bytes of header, 11 of name (length 4, text 7), 720 of key map (180 records of 4), 9 of
  // sequence-map header and 4 of process-map count make 753.
  const FileBytes whole = FileBytes().Header(3, 1, 0).FreshSet(3, "Default").U32(0);
  // Fatal, because the boundaries below are worked out from this layout and would mean nothing for
  // another size.
  ASSERT_EQ(whole.Size(), 753u);
  // Where the parts of the file end.
  const std::size_t nameEnd = 9 + 11, keyMapEnd = nameEnd + 720, setEnd = keyMapEnd + 9;
  const std::string keptSet = "current 0, sets [Default (0 seq)], processes [old.exe -> 1]";

  // Runs up to and including the full size, so the last pass is the one load that must succeed.
  for (std::size_t length = 0; length <= whole.Size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    const Outcome outcome = LoadOverOldList(Cut(whole, length));
    const std::string message = outcome.report.Message;
    EXPECT_EQ(outcome.loaded, length == whole.Size());
    if (length == whole.Size()) {
      // The file's process map has a count of 0, which is valid and replaces the old entry with
      // nothing.
      EXPECT_EQ(outcome.summary, "current 0, sets [Default (0 seq)], processes []");
    } else if (length < nameEnd) {
      // Not even the set's name: nothing changes.
      EXPECT_EQ(outcome.summary, OldSummary);
      // Lengths 0 to 4 get only the outcome and summary checks here; the table above has the
      // messages for lengths 0 and 1.
      if (length >= 5 && length < 9) {
        EXPECT_EQ(message.rfind("the file ends inside its header", 0), 0u) << message;
      } else if (length == 9) {
        // The header is whole and no byte of the set follows, so the end is reported as before the
        // set, not inside it.
        EXPECT_EQ(message, "the file ends before control set 0");
      } else if (length > 9) {
        EXPECT_EQ(message, "the file ends inside control set 0 (its name)");
      }
    } else {
      // The set is kept with its name and the key-map records read.
      EXPECT_EQ(outcome.summary, keptSet);
      if (length < keyMapEnd) {
        // The record is the one being read when the bytes ran out, counted from 0: length 27
        // leaves 7 bytes of key map, and 7 / 4 names record 1, which has three of its four bytes.
        EXPECT_EQ(message, "the file ends inside control set 0 (its key map, record " +
                               std::to_string((length - nameEnd) / 4) + ")");
      } else if (length < setEnd) {
        EXPECT_EQ(message, "the file ends inside control set 0 (its sequence map header)");
      } else if (length == setEnd) {
        EXPECT_EQ(message, "the file ends before the process map");
        EXPECT_EQ(outcome.report.Offset, setEnd);
      } else {
        EXPECT_EQ(message, "the file ends inside the process-map entry count");
        // Lengths 750 to 752 hold part of the count, yet the offset stays at its first byte, 749.
        EXPECT_EQ(outcome.report.Offset, setEnd);
      }
    }
    // Stops at the first length that fails; otherwise one mistake could be repeated for hundreds
    // of lengths.
    ASSERT_FALSE(::testing::Test::HasFailure()) << "first wrong length";
  }
}

TEST(ConfigDamage, ARecordCutShortIsNeverStored) {
  // A long program name fills the file enough to pass the set-count check,
  // then the file ends in the middle of the next record.
  const std::string longName(900, 'p');
  FileBytes bytes;
  // Record 0 is complete, for key 4 with modifiers 2, and must survive the damage that follows it.
  bytes.Header(3, 1, 0).Text("Default").U8(4).U8(2).Program(1, longName.c_str(), "", "", 1);
  bytes.U8(5).U8(1).U8(1).U8(2).U8(0x41);  // keystroke cut after its first payload byte
  const Outcome outcome = LoadOverOldList(bytes);
  EXPECT_FALSE(outcome.loaded);
  EXPECT_STREQ(outcome.report.Message, "the file ends inside control set 0 (its key map, record 1)");
  EXPECT_EQ(outcome.report.Offset, bytes.Size()) << "where the modifiers byte should be";

  ControlSetList list;
  // The same bytes again, into an empty list that can be inspected. This also covers a load
  // without a report.
  ASSERT_FALSE(LoadConfigurationBytes(list, bytes.Data.data(), bytes.Size(), nullptr));
  ASSERT_EQ(list.Count, 1);
  const KeyMap& keys = list.Items[0]->Keys;
  EXPECT_EQ(Shown(keys.GetEntry(4, 2)->Action.Run.Program), longName);
  // The slot of the cut record must look as if the record had never begun: neither its type nor
  // its enabled flag may come through.
  EXPECT_EQ(keys.GetEntry(5, 1)->Action.Type, ActionType::NoAction);
  EXPECT_FALSE(keys.GetEntry(5, 1)->Action.IsEnabled());
}

TEST(ConfigDamage, AVersionZeroFileCutInsideItsLastSequenceKeepsItButIsDamaged) {
  // Version 0 has no process map after the sets; the end of the file inside
  // a sequence keeps the sequence, with the buttons it holds, and the load
  // still says the file is damaged.
  FileBytes bytes;
  bytes.Header(0, 1, 0).Text("Default").FreshKeyMap().SequenceHeader(0, 0, 0, 2);
  // Sequence 0 is button 4 with its action; sequence 1 has length 2 and buttons 5 and 6, and the
  // file ends there.
  bytes.U32(1).U8(4).NoAction(1).U32(2).U8(5).U8(6);  // the second action is missing
  ControlSetList list;
  LoadReport report;
  EXPECT_FALSE(LoadConfigurationBytes(list, bytes.Data.data(), bytes.Size(), &report));
  EXPECT_FALSE(report.Complete);
  // Sequences count from 0, so the second is "1 of 2".
  EXPECT_STREQ(report.Message, "the file ends inside control set 0 (sequence 1 of 2)");
  // Unlike a cut key-map record, the cut sequence is stored, so both are counted.
  ASSERT_EQ(list.Items[0]->Sequences.Count, 2u);
  const Sequence& cut = list.Items[0]->Sequences.Items[1];
  EXPECT_EQ(cut.Length, 2u);
  EXPECT_EQ(cut.Buttons[1], 6);
  // The missing action reads as a disabled NoAction.
  EXPECT_EQ(cut.Action.Type, ActionType::NoAction);
  EXPECT_FALSE(cut.Action.IsEnabled());
}

TEST(ConfigDamage, FilesThatCannotBeUsedLeaveTheListAlone) {
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  ControlSetList list;
  MakeOldList(list);
  LoadReport report;
  EXPECT_FALSE(LoadConfiguration(list, folder.File("missing.cfg").c_str(), &report));
  EXPECT_STREQ(report.Message, "cannot open the file: No such file or directory");
  EXPECT_FALSE(list.Load(folder.File("missing.cfg").c_str()));
  EXPECT_FALSE(list.Load(nullptr));

  // One byte over the cap: refused before it is parsed. The file is sparse.
  const std::string huge = folder.File("huge.cfg");
  // A valid configuration, so its size is the only reason left to refuse the enlarged file.
  const FileBytes start = FileBytes().Header(3, 1, 0).FreshSet(3, "Huge").U32(0);
  ASSERT_TRUE(WriteBytes(huge, start.Data));
  std::filesystem::resize_file(huge, MaxConfigFileSize + 1);
  EXPECT_FALSE(LoadConfiguration(list, huge.c_str(), &report));
  EXPECT_STREQ(report.Message, "the file is larger than 64 MiB");
  // One check covers all the failed loads above, since each ran on this same list.
  EXPECT_EQ(Summary(list), OldSummary);

  // Exactly at the cap it is read (the rest is ignored).
  std::filesystem::resize_file(huge, MaxConfigFileSize);
  EXPECT_TRUE(LoadConfiguration(list, huge.c_str(), &report)) << report.Message;
  EXPECT_EQ(Summary(list), "current 0, sets [Huge (0 seq)], processes []");
}
