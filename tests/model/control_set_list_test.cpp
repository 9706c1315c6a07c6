/*
 * Exercises a list of control sets as a whole: the set indexes stored in actions and process-map
 * entries, the storage a copied list owns, the rule for names, and the limits on growth. The
 * fixture builds four sets with stored indexes pointing at several of them; its tests replace,
 * delete, copy or shrink and then read the results back. Replacing references and deleting are
 * separate calls, so a replacement must be made first, while both sets still have their old
 * indexes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tests/model/model_fixtures.h"

namespace {
// The default set, then Music, Video and Games, with actions referring to
// the three named sets in both maps and process-map entries for Video and Games.
class MediaSets : public ::testing::Test {
 protected:
  // The sets get indexes 0 to 3 in the order they are added, and the indexes stored below rely on
  // that order.
  void SetUp() override {
    for (const char* name : {"Default", "Music", "Video", "Games"}) ASSERT_NE(list.AddNamed(name), nullptr);
    ControlSet& defaults = *list.GetItem(0);
    MakeSetAction(defaults.Keys.Entries[0].Action, 1, ControlSetMode::Activate);
    MakeSetAction(defaults.Keys.Entries[1].Action, 2, ControlSetMode::DeferTo);
    MakeSetAction(defaults.Keys.Entries[2].Action, 3, ControlSetMode::ActivateByFocus);
    Sequence* sequence = list.GetItem(2)->Sequences.Append();
    ASSERT_NE(sequence, nullptr);
    MakeSetAction(sequence->Action, 1, ControlSetMode::Activate);
    sequence = list.GetItem(3)->Sequences.Append();
    ASSERT_NE(sequence, nullptr);
    MakeSetAction(sequence->Action, 2, ControlSetMode::Activate);
    ASSERT_NE(list.Processes.Add("vlc.exe", 2), nullptr);
    ASSERT_NE(list.Processes.Add("game.exe", 3), nullptr);
  }

  std::int32_t KeyRef(int set, int entry) { return list.GetItem(set)->Keys.Entries[entry].Action.Set.SetIndex; }
  std::int32_t SequenceRef(int set) { return list.GetItem(set)->Sequences.Items[0].Action.Set.SetIndex; }

  ControlSetList list;
};
}  // namespace

TEST_F(MediaSets, DeletingMusicWithGamesAsReplacementRenumbersEveryReference) {
  ControlSet* video = list.GetItem(2);
  ControlSet* games = list.GetItem(3);
  // Replacement runs before deletion: entry 0 goes from 1 to 3 here and then to 2 when Delete
  // closes the gap. Deleting first would shift Games to index 2, and 3 would no longer name a set.
  list.ReplaceReference(1, 3);
  ASSERT_TRUE(list.Delete(1));

  ASSERT_EQ(list.Count, 3);
  EXPECT_STREQ(list.GetItem(0)->Name, "Default");
  EXPECT_EQ(list.GetItem(1), video) << "sets keep their addresses";
  EXPECT_EQ(list.GetItem(2), games);
  EXPECT_EQ(KeyRef(0, 0), 2) << "Music now names its replacement, Games";
  EXPECT_EQ(KeyRef(0, 1), 1) << "Video moved down";
  EXPECT_EQ(KeyRef(0, 2), 2) << "Games moved down, in focus mode too";
  EXPECT_EQ(SequenceRef(1), 2) << "Video's sequence referred to Music";
  EXPECT_EQ(SequenceRef(2), 1) << "Games' sequence referred to Video";
  EXPECT_EQ(list.Processes.Items[0].SetIndex, 1);
  EXPECT_EQ(list.Processes.Items[1].SetIndex, 2);
  EXPECT_EQ(list.GetItem(3), nullptr);
}

TEST_F(MediaSets, ReplaceReferenceIgnoresInvalidPairsAndDeleteInvalidIndexes) {
  list.ReplaceReference(2, 2);
  list.ReplaceReference(1, 5);
  list.ReplaceReference(-1, 0);
  EXPECT_EQ(KeyRef(0, 0), 1);
  EXPECT_EQ(KeyRef(0, 1), 2);
  EXPECT_EQ(list.Processes.Items[0].SetIndex, 2);
  EXPECT_FALSE(list.Delete(4));
  EXPECT_FALSE(list.Delete(-1));
  EXPECT_EQ(list.Count, 4);
}

TEST_F(MediaSets, CopyFromSharesNoStorageWithItsSource) {
  list.SetCurrent(2);
  ControlSetList copy;
  ASSERT_TRUE(copy.CopyFrom(list));
  ASSERT_EQ(copy.Count, 4);
  EXPECT_EQ(copy.Capacity, list.Capacity);
  EXPECT_EQ(copy.Current, 2);
  EXPECT_NE(copy.GetItem(1), list.GetItem(1));

  // Each kind of storage the copy owns is changed in turn: a name, a sequence, a whole set and the
  // process entries. Length 0 is what makes Compact drop the sequence.
  ASSERT_TRUE(copy.GetItem(1)->Rename("Jukebox"));
  copy.GetItem(2)->Sequences.Items[0].Length = 0;
  copy.GetItem(2)->Sequences.Compact();
  ASSERT_TRUE(copy.Delete(3));
  copy.Processes.Clear();

  EXPECT_STREQ(list.GetItem(1)->Name, "Music");
  EXPECT_EQ(list.GetItem(2)->Sequences.Count, 1u);
  EXPECT_EQ(list.Count, 4);
  EXPECT_STREQ(list.Processes.Items[1].PathSuffix, "game.exe");
  // Destroying both lists afterwards must release everything exactly once.
}

TEST_F(MediaSets, CopyFromReplacesWhatTheListHeld) {
  ControlSetList other;
  ASSERT_NE(other.AddNamed("Only"), nullptr);
  ASSERT_TRUE(list.CopyFrom(other));
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(list.Current, 0);
  EXPECT_EQ(list.Processes.Count, 0);
  EXPECT_STREQ(list.GetItem(0)->Name, "Only");
}

TEST_F(MediaSets, ShrinkingReserveDestroysTheSetsAboveAndResetsCurrent) {
  list.SetCurrent(2);
  // With false the capacity is exactly the request. Set 2, the current one, is destroyed, so
  // Current falls back to 0 instead of pointing past the end.
  ASSERT_TRUE(list.Reserve(1, false));
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(list.Capacity, 1);
  EXPECT_EQ(list.Current, 0);
}

TEST(ControlSetList, NamesAreUniqueIgnoringAsciiCaseOnly) {
  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  ASSERT_NE(list.AddNamed("\xC4rger"), nullptr);  // a capital A-umlaut in a single-byte code page
  EXPECT_EQ(list.FindByName("default"), 0);
  EXPECT_EQ(list.FindByName("DEFAULT"), 0);
  EXPECT_EQ(list.AddNamed("DEFAULT"), nullptr);
  EXPECT_EQ(list.AddCopy("dEfAuLt", *list.GetItem(0)), nullptr);
  // 0xC4 and 0xE4 differ by 0x20, just as A and a do, so folding by that bit alone would wrongly
  // treat them as equal.
  EXPECT_EQ(list.FindByName("\xE4rger"), -1) << "only A to Z are folded";
  EXPECT_EQ(list.FindByName("\xC4RGER"), 1);
  EXPECT_EQ(list.FindByName(nullptr), -1);
  EXPECT_EQ(list.Count, 2);

  ASSERT_NE(list.AddNamed(nullptr), nullptr) << "one set may have no name";
  EXPECT_EQ(list.FindByName(nullptr), 2);
  EXPECT_EQ(list.AddNamed(nullptr), nullptr);
}

TEST(ControlSetList, GrowsToTwiceTheRequestAndSetCurrentIgnoresOutOfRange) {
  ControlSetList list;
  std::vector<std::int32_t> capacities;
  char name[8];
  for (int i = 0; i < 15; ++i) {
    std::snprintf(name, sizeof name, "set%d", i);
    ASSERT_NE(list.AddNamed(name), nullptr);
    capacities.push_back(list.Capacity);
  }
  // Adding set n requests n places and gets 2n when the old capacity is full: the 1st add gives 2,
  // the 3rd 6, the 7th 14 and the 15th 30.
  EXPECT_EQ(capacities[0], 2);
  EXPECT_EQ(capacities[2], 6);
  EXPECT_EQ(capacities[6], 14);
  EXPECT_EQ(capacities[14], 30);

  list.SetCurrent(3);
  list.SetCurrent(list.Count);
  list.SetCurrent(-1);
  EXPECT_EQ(list.Current, 3);
}

TEST(ControlSetList, AddCopyOfASetOfTheSameListSurvivesTheGrowth) {
  ControlSetList list;
  ControlSet* first = list.AddNamed("First");
  ASSERT_NE(first, nullptr);
  MakeRunProgram(first->Keys.Entries[3].Action, "x.exe", nullptr, nullptr);
  ASSERT_NE(list.AddNamed("Second"), nullptr);  // capacity 2: the next add reallocates
  // The source is a reference into the list being grown from 2 to 6, so its contents must still be
  // readable after the item storage has moved.
  ControlSet* copy = list.AddCopy("Third", *list.GetItem(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->Keys.Entries[3].Action.Run.Program, "x.exe");
  EXPECT_EQ(list.Count, 3);
}

TEST(ControlSetList, ReserveRefusesACapacityThatWouldNotFit) {
  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  // 0x40000000 doubled is 0x80000000, one more than a signed 32-bit count can hold; the second
  // request is already that large without doubling. A refusal must leave the list as it was.
  EXPECT_FALSE(list.Reserve(0x40000000LL, true)) << "twice the request does not fit 31 bits";
  EXPECT_FALSE(list.Reserve(0x80000000LL, false));
  EXPECT_EQ(list.Count, 1);
  EXPECT_EQ(list.Capacity, 2);
  EXPECT_STREQ(list.GetItem(0)->Name, "Default");
}
