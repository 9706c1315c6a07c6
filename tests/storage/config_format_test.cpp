// The file format: the worked example, every record kind, the versions, and
// round trips through real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "tests/storage/config_bytes.h"
#include "tests/storage/config_lists.h"
#include "tests/storage/list_summary.h"
#include "tests/storage/serialized.h"
#include "tests/support/temp_folder.h"

namespace {
// Saves `list` to a file in a fresh folder and loads that file into `loaded`;
// `written` receives the file's bytes when given.
void SaveThenLoad(const ControlSetList& list, ControlSetList& loaded, std::vector<std::uint8_t>* written = nullptr) {
  // ASSERT_ macros work only in functions returning void, so results come back through the
  // parameters. A failed one leaves just this helper; callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE so that their test stops too.
  TempFolder folder;
  ASSERT_TRUE(folder.Made());
  const std::string path = folder.File("Tobrelfin.cfg");
  ASSERT_TRUE(list.Save(path.c_str()));
  if (written != nullptr) *written = ReadBytes(path);
  ASSERT_TRUE(loaded.Load(path.c_str()));
}

// Loads straight from memory, so a test can feed hand-built bytes that no save would produce. The
// load's own result is passed on for the caller to assert.
bool LoadBytes(ControlSetList& list, const FileBytes& bytes, LoadReport* report = nullptr) {
  return LoadConfigurationBytes(list, bytes.Data.data(), bytes.Size(), report);
}

// The worked example: one fresh "Default" set and an empty process map.
FileBytes WorkedExample() {
  FileBytes bytes;
  bytes.U8(0x03).U32(1).U32(0).U32(7).Raw("Default");
  // The button is the outer loop and the event the inner one, so record n names button n / 3 and
  // event n % 3: 60 buttons with 3 events each give 180 records of 4 bytes.
  for (int button = 0; button <= 0x3B; ++button)
    for (int event = 0; event < 3; ++event) bytes.U8(button).U8(event).U8(0).U8(0);
  // The tail holds the sequence timeout, the suppress mode, a sequence count of zero and a process
  // count of zero, 13 bytes in all.
  bytes.U32(5000).U8(0x02).U32(0).U32(0);
  return bytes;
}
}  // namespace

TEST(ConfigFormat, FreshDefaultListIsTheWorkedExample) {
  const FileBytes expected = WorkedExample();
  // 9 header bytes (version, set count, current set), 11 for the name with its length, 720 for the
  // key map, 9 for the sequence header and 4 for the process count make 753.
  ASSERT_EQ(expected.Size(), 753u);
  // Both ends are spelled out byte by byte to check the builder itself; otherwise a mistake in it,
  // such as a wrong byte order, could pass as the expected format.
  const std::vector<std::uint8_t> begin = {0x03, 1,   0,    0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 'D', 'e', 'f', 'a', 'u',
                                           'l',  't', 0x00, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0,   1,   0,   0,   0};
  // The last key record, button 0x3B with event 2, is followed by the timeout: 5000 is 0x1388,
  // stored low byte first as 0x88, 0x13.
  const std::vector<std::uint8_t> end = {0x3B, 2, 0, 0, 0x88, 0x13, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(std::equal(begin.begin(), begin.end(), expected.Data.begin()));
  ASSERT_TRUE(std::equal(end.begin(), end.end(), expected.Data.end() - end.size()));

  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  // Compares the in-memory serialization first; the file written below must then hold the very
  // same bytes.
  EXPECT_EQ(Serialized(list), expected.Data);

  ControlSetList loaded;
  std::vector<std::uint8_t> written;
  ASSERT_NO_FATAL_FAILURE(SaveThenLoad(list, loaded, &written));
  EXPECT_EQ(written, expected.Data);
  EXPECT_EQ(Describe(loaded), Describe(list));
}

TEST(ConfigFormat, EveryRecordKindRoundTripsThroughAFile) {
  ControlSetList list;
  ControlSet* first = list.AddNamed("Default");
  ControlSet* music = list.AddNamed("Music");
  ControlSet* video = list.AddNamed("Video");
  ASSERT_TRUE(first && music && video);

  // Bits 1 to 7 of the flags are carried as they are.
  SetProgram(first->Keys.GetEntry(0, EventPushed)->Action, 0xFF, "C:\\vlc.exe", "", "", 3);
  Action& keys = first->Keys.GetEntry(12, EventHeld)->Action;
  keys.Reset(ActionType::UseKeyboard);
  keys.Flags = 0x81;
  keys.Keys = {0xAF, ModifierShift | ModifierAlt, KeyStroke::LetUp};
  Action& mouse = first->Keys.GetEntry(59, EventReleased)->Action;
  mouse.Reset(ActionType::UseMouse);
  mouse.Flags = 1;
  // The values run from 0xFFF0 to 0xFFF4, so losing the high byte or reading them as signed would
  // show.
  for (int i = 0; i < 5; ++i) mouse.Mouse.MouseData[i] = static_cast<std::uint16_t>(0xFFF0 + i);
  Action& toMusic = music->Keys.GetEntry(7, EventPushed)->Action;
  toMusic.Reset(ActionType::ControlSetAction);
  toMusic.Flags = 1;
  toMusic.Set = {-7, ControlSetMode::DeferTo, 5};  // the counter is not stored
  Action& message = video->Keys.GetEntry(30, EventPushed)->Action;
  message.Reset(ActionType::WindowMessage);
  message.Flags = 0x40;
  // An all-ones unsigned parameter and a negative signed one check that all 32 bits and the sign
  // survive.
  message.Window = {WindowTarget::LastActivationWindow, 0x0111, 0xFFFFFFFFu, -2};
  video->Keys.GetEntry(31, EventPushed)->Action.Type = static_cast<ActionType>(9);  // unknown, carried bare
  video->Keys.GetEntry(31, EventPushed)->Action.Flags = 3;

  SequenceMap& sequences = music->Sequences;
  sequences.Timeout = 1234;
  sequences.Suppress = SuppressMode::Never;
  sequences.LastTick = 999;
  for (int i = 0; i < 3; ++i) ASSERT_NE(sequences.Append(), nullptr);  // the last one stays empty
  SetButtons(sequences.Items[0], {4});
  // Taken after the last Append, so no growth of Items can come between this pointer and its uses,
  // including the reset of its progress after the save.
  Sequence* three = &sequences.Items[1];
  // Code 250 lies beyond the key map's last button, 59; a sequence must carry it unchanged all the
  // same.
  SetButtons(*three, {1, 2, 250});
  three->Progress[0] = 1;  // run-time state: comes back cleared
  SetProgram(three->Action, 1, "notepad", nullptr, "C:\\", 1);

  list.Processes.Add("vlc.exe", 1);
  list.Processes.Add("", 2);
  list.SetCurrent(2);

  ControlSetList loaded;
  ASSERT_NO_FATAL_FAILURE(SaveThenLoad(list, loaded));

  // What a load changes on purpose: empty strings come back absent and the
  // run-time state starts cleared.
  ReleaseString(first->Keys.GetEntry(0, EventPushed)->Action.Run.Parameters);
  // These edits go to the original list, after it was saved, to turn it into what the load should
  // have produced. Made before the save, they would leave the load nothing to drop.
  ReleaseString(first->Keys.GetEntry(0, EventPushed)->Action.Run.Directory);
  toMusic.Set.DeferDepth = 0;
  sequences.LastTick = 0;
  three->Progress[0] = 0;
  ReleaseString(list.Processes.Items[1].PathSuffix);
  EXPECT_EQ(Describe(loaded), Describe(list));

  const Sequence* one = loaded.Items[1]->Sequences.GetItem(0);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->Progress, nullptr) << "one button has no progress flags";
  EXPECT_EQ(loaded.Items[1]->Sequences.GetItem(2)->Buttons, nullptr);
  // Describe compares the two models; this compares their bytes, which would also catch a
  // difference the description does not show.
  EXPECT_EQ(Serialized(loaded), Serialized(list)) << "a loaded file saves back to the same bytes";
}

TEST(ConfigFormat, OlderVersionsGetTheirDefaultsAndNewerOnesReadAsTheCurrent) {
  // Every version gets the same inputs, timeout 777 and suppress mode 0. The timeout counts from
  // version 2 on and the mode from version 3 on; below that, 5000 and OnPartial are expected.
  struct Case {
    std::uint8_t version;
    std::uint32_t timeout;  // expected
    SuppressMode suppress;  // expected
    bool readsProcessMap;
  } cases[] = {
      {0, 5000, SuppressMode::OnPartial, false}, {1, 5000, SuppressMode::OnPartial, true},
      {2, 777, SuppressMode::OnPartial, true},   {3, 777, SuppressMode::Never, true},
      {7, 777, SuppressMode::Never, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    FileBytes bytes;
    bytes.Header(c.version, 2, 1).FreshSet(c.version, "Default");
    // The second set has one sequence of two buttons, 3 and 4. It stands after the
    // version-dependent header, so a field wrongly read or skipped there would shift its length
    // and buttons.
    bytes.Text("Other").FreshKeyMap().SequenceHeader(c.version, 777, 0, 1).U32(2).U8(3).U8(4).NoAction(1);
    // A version 0 file ends with its last set; the others go on with one process entry pointing at
    // set 1.
    if (c.version != 0) bytes.U32(1).Text("app.exe").I32(1);

    ControlSetList list;
    // An entry present before the load tells the two outcomes apart: version 0 has no process map
    // and leaves it, while later versions replace it rather than add to it.
    list.Processes.Add("kept.exe", 0);
    LoadReport report;
    ASSERT_TRUE(LoadBytes(list, bytes, &report)) << report.Message;
    EXPECT_TRUE(report.Complete);
    EXPECT_STREQ(report.Message, "");
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.Current, 1);
    EXPECT_EQ(list.Items[0]->Sequences.Timeout, 5000u);
    const SequenceMap& other = list.Items[1]->Sequences;
    EXPECT_EQ(other.Timeout, c.timeout);
    EXPECT_EQ(other.Suppress, c.suppress);
    ASSERT_EQ(other.Count, 1u);
    EXPECT_EQ(other.Items[0].Length, 2u);
    EXPECT_EQ(other.Items[0].Buttons[1], 4);
    EXPECT_TRUE(other.Items[0].Action.IsEnabled());
    // One entry is right in both outcomes, so the name below has to tell which one it is.
    ASSERT_EQ(list.Processes.Count, 1);
    EXPECT_EQ(Shown(list.Processes.Items[0].PathSuffix), c.readsProcessMap ? "app.exe" : "kept.exe");
  }
}

TEST(ConfigFormat, KeyMapRecordsNameTheirOwnEntriesInAnyOrder) {
  // Each entry gets a distinct enabled keystroke, so a misplaced record shows.
  auto record = [](FileBytes& bytes, int index) {
    // The inverse of button * 3 + event: index 179 becomes button 59, event 2.
    bytes.U8(static_cast<std::uint8_t>(index / 3)).U8(static_cast<std::uint8_t>(index % 3));
    // Keys run from 1 to 180, so they fit in a byte, differ from each other and are never zero.
    bytes.Keyboard(1, static_cast<std::uint8_t>(index + 1), 0, 0);
  };
  FileBytes forward, reverse;
  forward.Header(3, 1, 0).Text("Default");
  reverse.Header(3, 1, 0).Text("Default");
  for (int i = 0; i < 180; ++i) record(forward, i);
  for (int i = 179; i >= 0; --i) record(reverse, i);
  for (FileBytes* bytes : {&forward, &reverse}) bytes->SequenceHeader(3, 5000, 2, 0).U32(0);

  ControlSetList inOrder, reversed;
  ASSERT_TRUE(LoadBytes(inOrder, forward));
  ASSERT_TRUE(LoadBytes(reversed, reverse));
  EXPECT_EQ(Describe(reversed), Describe(inOrder));
  // The two lists could match and still both be misplaced, so each entry is also checked against
  // its absolute position.
  for (int i = 0; i < 180; ++i) {
    const KeyMapEntry& entry = reversed.Items[0]->Keys.Entries[i];
    ASSERT_EQ(entry.Button * 3 + entry.Event, i);
    ASSERT_EQ(entry.Action.Keys.VirtualKey, i + 1);
  }
}

TEST(ConfigFormat, RecordsNamingNoEntryAreSkippedAndTheRestStaysAligned) {
  FileBytes bytes;
  bytes.Header(3, 1, 0).Text("Default");
  // These three records take the place of the first three, as the key map still has to hold 180.
  // Their payloads differ in length, and the loader must consume each one fully even though it has
  // nowhere to store it.
  bytes.U8(60).U8(0).Keyboard(1, 0x41, 0, 0);                 // button out of range
  bytes.U8(0).U8(3).Program(1, "evil.exe", "-x", "C:\\", 1);  // event out of range, with strings
  bytes.U8(255).U8(255).U8(1).U8(4).I32(2).U8(0);             // both out of range
  // Starts at 3, which leaves button 0 without a valid record for any of its three events.
  for (int i = 3; i < 180; ++i) bytes.U8(i / 3).U8(i % 3).NoAction();
  bytes.SequenceHeader(3, 4321, 1, 1).U32(1).U8(9).Keyboard(1, 0x20, 0, 0);
  bytes.U32(0);

  ControlSetList list;
  LoadReport report;
  ASSERT_TRUE(LoadBytes(list, bytes, &report)) << report.Message;
  const ControlSet& set = *list.Items[0];
  for (int i = 0; i < 180; ++i) {
    const KeyMapEntry& entry = set.Keys.Entries[i];
    EXPECT_EQ(entry.Button * 3 + entry.Event, i) << "entries no record names keep their own position";
    EXPECT_EQ(entry.Action.Type, ActionType::NoAction) << i;
  }
  // The timeout and the sequence lie behind the skipped records, so they come out right only if
  // every payload was passed over exactly.
  EXPECT_EQ(set.Sequences.Timeout, 4321u);
  ASSERT_EQ(set.Sequences.Count, 1u);
  EXPECT_EQ(set.Sequences.Items[0].Buttons[0], 9);
  EXPECT_EQ(set.Sequences.Items[0].Action.Keys.VirtualKey, 0x20);
}

TEST(ConfigFormat, ALaterRecordForTheSameEntryReplacesTheEarlierOneStringsAndAll) {
  // A program record, then a keystroke for the same entry, and the other way
  // round: the last one read stands and nothing of the first one is kept.
  for (const bool programFirst : {true, false}) {
    FileBytes bytes;
    bytes.Header(3, 1, 0).Text("Default");
    // 178 plain records leave room for the two below. Index 22 is already button 7, event 1, so
    // that entry is named three times in all.
    for (int i = 0; i < 178; ++i) bytes.U8(i / 3).U8(i % 3).NoAction();
    for (int k = 0; k < 2; ++k) {
      bytes.U8(7).U8(1);
      // With programFirst the program is written at k = 0 and the keystroke at k = 1; without it,
      // the two swap.
      if ((k == 0) == programFirst)
        bytes.Program(1, "first.exe", "-a", "C:\\", 1);
      else
        bytes.Keyboard(1, 0x42, 0, 0);
    }
    bytes.SequenceHeader(3, 5000, 2, 0).U32(0);

    ControlSetList list;
    ASSERT_TRUE(LoadBytes(list, bytes)) << programFirst;
    const Action& action = list.Items[0]->Keys.GetEntry(7, 1)->Action;
    // The record expected to stand is the second one, hence the keystroke when the program came
    // first.
    if (programFirst) {
      EXPECT_EQ(action.Type, ActionType::UseKeyboard);
      EXPECT_EQ(action.Keys.VirtualKey, 0x42);
    } else {
      ASSERT_EQ(action.Type, ActionType::RunProgram);
      EXPECT_EQ(Shown(action.Run.Program), "first.exe");
    }
  }
}

TEST(ConfigFormat, AnIncompleteKeyMapSavesBackWithoutLosingButtonZero) {
  // A file that names only one entry: the others must not all be written
  // back under button 0, Released, where they would bury its action.
  FileBytes bytes;
  // Version 0 needs no process map, so the file can end right after the sequence header.
  bytes.Header(0, 1, 0).Text("Default");
  bytes.U8(0).U8(0).Keyboard(1, 0x41, 0, 0);
  for (int i = 1; i < 180; ++i) bytes.U8(5).U8(1).NoAction();  // all name one other entry
  bytes.SequenceHeader(0, 0, 0, 0);

  ControlSetList list;
  ASSERT_TRUE(LoadBytes(list, bytes));
  ASSERT_EQ(list.Items[0]->Keys.Entries[0].Action.Keys.VirtualKey, 0x41);
  // The save writes all 180 entries, including the 178 that no record named. Since a later record
  // replaces an earlier one, any of them carrying button 0, event 0 would wipe out the keystroke
  // on reload.
  const std::vector<std::uint8_t> saved = Serialized(list);
  ControlSetList again;
  ASSERT_TRUE(LoadConfigurationBytes(again, saved.data(), saved.size(), nullptr));
  EXPECT_EQ(again.Items[0]->Keys.Entries[0].Action.Keys.VirtualKey, 0x41);
  EXPECT_EQ(Describe(again), Describe(list));
}

// 300 does not fit in a byte, so a count or index cut to 8 bits would come back as 44.
TEST(ConfigFormat, ThreeHundredSetsAndThreeHundredSequencesRoundTrip) {
  ControlSetList list;
  for (int i = 0; i < 300; ++i) {
    ControlSet* set = list.AddNamed(("Set " + std::to_string(i)).c_str());
    ASSERT_NE(set, nullptr);
    Action& action = set->Keys.GetEntry(static_cast<std::uint8_t>(i % 60), EventPushed)->Action;
    action.Reset(ActionType::ControlSetAction);
    action.Flags = 1;
    // Set indexes run backwards, from 299 in set 0 down to 0 in set 299, so an action that ended
    // up in the wrong set would show.
    action.Set.SetIndex = 299 - i;
  }
  // A set in the middle gets the sequences, so 149 more sets have to be read correctly after them.
  SequenceMap& many = list.Items[150]->Sequences;
  for (int i = 0; i < 300; ++i) {
    Sequence* sequence = many.Append();
    ASSERT_NE(sequence, nullptr);
    // The two codes are i in base 60, so each pair is unique: 299 gives 59 and 4. The virtual key
    // below wraps at 256 and repeats, with 299 giving 43.
    SetButtons(*sequence, {static_cast<ButtonCode>(i % 60), static_cast<ButtonCode>((i / 60) % 60)});
    sequence->Action.Reset(ActionType::UseKeyboard);
    sequence->Action.Keys.VirtualKey = static_cast<std::uint8_t>(i);
  }
  list.SetCurrent(299);

  ControlSetList loaded;
  ASSERT_NO_FATAL_FAILURE(SaveThenLoad(list, loaded));
  ASSERT_EQ(loaded.Count, 300);
  ASSERT_EQ(loaded.Items[150]->Sequences.Count, 300u);
  EXPECT_EQ(loaded.Current, 299);
  EXPECT_EQ(Describe(loaded), Describe(list));
}
