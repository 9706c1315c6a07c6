/*
 * Checks the parts a control set is made of: the key map, which finds an entry by button and
 * event, and the sequence map, a growing array of button sequences with buffers of their own.
 * Tests fill a map, then copy, compact or clear it and read back what remains; sources are
 * released before the copy is read, so shared storage would show. The last test combines both
 * parts in one copied set.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/model/model_fixtures.h"

TEST(KeyMap, EntriesNameTheirPositionUntilCleared) {
  KeyMap keys;
  // Each button has three consecutive entries, one for each event, so entry 7 is button 2, event
  // 1.
  for (int i = 0; i < KeyMapSize; ++i) {
    ASSERT_EQ(keys.Entries[i].Button, i / 3);
    ASSERT_EQ(keys.Entries[i].Event, i % 3);
    ASSERT_FALSE(keys.Entries[i].Action.IsEnabled());
  }
  MakeRunProgram(keys.Entries[7].Action, "x.exe", nullptr, nullptr);
  // Clear zeroes the position fields too, so a cleared map cannot tell which key an entry stands
  // for.
  keys.Clear();
  for (const KeyMapEntry& entry : keys.Entries) {
    ASSERT_EQ(entry.Button, 0);
    ASSERT_EQ(entry.Event, 0);
    ASSERT_EQ(entry.Action.Type, ActionType::NoAction);
  }
}

TEST(KeyMap, GetEntryIndexesDirectlyAndRefusesOutOfRange) {
  KeyMap keys;
  EXPECT_EQ(keys.GetEntry(59, 2), &keys.Entries[179]);
  EXPECT_EQ(keys.GetEntry(60, 0), nullptr);
  EXPECT_EQ(keys.GetEntry(0, 3), nullptr);
  // 261 is 0x105, whose low byte is 5, so the entry expected is 5 * 3 + 1 = 16.
  const unsigned wide = 261;  // callers pass the low eight bits of wider numbers
  EXPECT_EQ(keys.GetEntry(static_cast<std::uint8_t>(wide), 1), &keys.Entries[5 * 3 + 1]);
}

TEST(Sequence, SetButtonsGivesClearedProgressForTwoOrMoreButtons) {
  struct Case {
    std::vector<ButtonCode> codes;
    bool hasButtons;
    bool hasProgress;
  } cases[] = {{{}, false, false}, {{7}, true, false}, {{1, 2, 3}, true, true}};
  for (const Case& c : cases) {
    Sequence sequence{};
    sequence.Action.Reset(ActionType::UseMouse);
    ASSERT_TRUE(sequence.SetButtons(c.codes.data(), static_cast<std::uint32_t>(c.codes.size())));
    EXPECT_EQ(sequence.Length, c.codes.size());
    EXPECT_EQ(sequence.Buttons != nullptr, c.hasButtons);
    EXPECT_EQ(sequence.Progress != nullptr, c.hasProgress);
    // Length - 1 progress values are checked, so three buttons mean indexes 0 and 1; with fewer
    // than two buttons there is no array to read.
    for (std::uint32_t j = 0; c.hasProgress && j + 1 < sequence.Length; ++j) EXPECT_EQ(sequence.Progress[j], 0);
    EXPECT_EQ(sequence.Action.Type, ActionType::UseMouse) << "the action is not touched";
    sequence.Destroy();
  }
}

namespace {
void AddSequence(SequenceMap& map, std::vector<ButtonCode> codes) {
  Sequence* sequence = map.Append();
  ASSERT_NE(sequence, nullptr);
  ASSERT_TRUE(sequence->SetButtons(codes.data(), static_cast<std::uint32_t>(codes.size())));
}
}  // namespace

TEST(SequenceMap, GrowsToTwiceTheRequest) {
  SequenceMap map;
  std::vector<std::uint32_t> capacities;
  for (int i = 0; i < 15; ++i) {
    ASSERT_NE(map.Append(), nullptr);
    capacities.push_back(map.Capacity);
  }
  EXPECT_EQ(capacities[0], 2u);
  EXPECT_EQ(capacities[2], 6u);
  EXPECT_EQ(capacities[6], 14u);
  EXPECT_EQ(capacities[14], 30u);
  EXPECT_EQ(map.Count, 15u);
}

TEST(SequenceMap, CompactDropsEmptySequencesOnceAndKeepsOrder) {
  SequenceMap map;
  AddSequence(map, {1, 2});
  // The pointer is good only until an Append grows the array; here the third one takes the
  // capacity from 2 to 6, so the action is filled in first. Having an action does not save the
  // sequence: its Length is 0.
  Sequence* empty = map.Append();
  MakeRunProgram(empty->Action, "a.exe", "b", "c");  // released exactly once: ASan reports a double free
  AddSequence(map, {9});
  AddSequence(map, {4, 5, 6});
  map.Items[3].Progress[1] = 1;

  map.Compact();
  ASSERT_EQ(map.Count, 3u);
  EXPECT_EQ(map.Items[0].Buttons[0], 1);
  EXPECT_EQ(map.Items[1].Buttons[0], 9);
  EXPECT_EQ(map.Items[2].Buttons[2], 6);
  EXPECT_EQ(map.Items[2].Progress[1], 1) << "moved unchanged, progress included";

  // Slot 3 held a live sequence before compaction, so Append must hand it out cleared; leftover
  // pointers would give two sequences the same buffers.
  Sequence* appended = map.Append();
  ASSERT_EQ(appended, &map.Items[3]);
  EXPECT_EQ(appended->Length, 0u);
  EXPECT_EQ(appended->Buttons, nullptr);
  EXPECT_EQ(appended->Action.Type, ActionType::NoAction);
}

TEST(SequenceMap, CopyFromCopiesEverySequenceAndStartsLastTickAtZero) {
  SequenceMap source;
  source.Timeout = 1234;
  source.Suppress = SuppressMode::OnComplete;
  source.LastTick = 99;
  for (int i = 0; i < 300; ++i) {
    AddSequence(source, {static_cast<ButtonCode>(i % 60), static_cast<ButtonCode>((i + 1) % 60)});
    source.Items[i].Progress[0] = static_cast<std::uint8_t>(i % 2);
    MakeRunProgram(source.Items[i].Action, "p.exe", nullptr, "dir");
  }
  SequenceMap copy;
  ASSERT_TRUE(copy.CopyFrom(source));
  source.Clear();  // the copy must own its storage
  ASSERT_EQ(copy.Count, 300u);
  EXPECT_EQ(copy.Timeout, 1234u);
  EXPECT_EQ(copy.Suppress, SuppressMode::OnComplete);
  EXPECT_EQ(copy.LastTick, 0u);
  for (std::uint32_t i = 0; i < copy.Count; ++i) {
    ASSERT_EQ(copy.Items[i].Buttons[1], (i + 1) % 60);
    ASSERT_EQ(copy.Items[i].Progress[0], i % 2);
    ASSERT_STREQ(copy.Items[i].Action.Run.Directory, "dir");
  }
}

TEST(SequenceMap, ReserveRefusesACapacityThatWouldNotFit) {
  SequenceMap map;
  AddSequence(map, {1, 2});
  // 0x80000000 doubled is 0x100000000, one more than 32 bits can hold.
  EXPECT_FALSE(map.Reserve(0x80000000LL, true)) << "twice the request does not fit 32 bits";
  EXPECT_FALSE(map.Reserve(0x100000000LL, false));
  EXPECT_EQ(map.Count, 1u);
  EXPECT_EQ(map.Capacity, 2u);
  EXPECT_EQ(map.Items[0].Buttons[1], 2);

  // A map whose count is at the limit refuses to append instead of wrapping.
  Sequence* items = map.Items;
  // The inflated numbers describe items that do not exist, so the true ones are put back before
  // the map is destroyed. With count equal to capacity, Append has to ask for 0x80000001 places,
  // which cannot be doubled in 32 bits.
  const std::uint32_t count = map.Count, capacity = map.Capacity;
  map.Count = map.Capacity = 0x80000000u;
  EXPECT_EQ(map.Append(), nullptr);
  EXPECT_EQ(map.Items, items);
  map.Count = count;
  map.Capacity = capacity;
}

TEST(ControlSet, CopyUnderANewNameSharesNoStorage) {
  ControlSet* source = ControlSet::CreateNamed("Music");
  ASSERT_NE(source, nullptr);
  MakeRunProgram(source->Keys.Entries[10].Action, "player.exe", "-x", nullptr);
  AddSequence(source->Sequences, {3, 4});

  ControlSet* copy = ControlSet::CreateCopy(*source, "Video");
  ASSERT_NE(copy, nullptr);
  delete source;
  EXPECT_STREQ(copy->Name, "Video");
  EXPECT_STREQ(copy->Keys.Entries[10].Action.Run.Program, "player.exe");
  EXPECT_EQ(copy->Sequences.Items[0].Buttons[1], 4);
  ASSERT_TRUE(copy->Rename(nullptr));
  EXPECT_EQ(copy->Name, nullptr);
  delete copy;
}
