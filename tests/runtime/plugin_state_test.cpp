/*
 * Exercises the process-wide plug-in state through its globals: owner lookup, switching the active
 * set, and replacing LiveSets with the working copy held in EditSets. The Commit tests start from
 * a live and an edited configuration that differ, so a reference left on the old sets shows up.
 * They also check that a commit which runs out of memory at any allocation changes nothing that is
 * live.
 */
#include <gtest/gtest.h>

#include "tests/runtime/runtime_fixture.h"
#include "tests/support/test_allocator.h"

namespace {

TEST_F(RuntimeTest, OwnerOrSelfGoesUpOneLevelOnly) {
  FakeDesktop::State& desktop = FakeDesktop::Get();
  // The owners form a chain, 0x200 to 0x300 to 0x400, so a lookup that walked to the top would
  // give 0x400 for 0x200 instead of the expected 0x300.
  desktop.Owners[0x200] = 0x300;
  desktop.Owners[0x300] = 0x400;
  struct Case {
    Desktop::Window Window, Expected;
  } const cases[] = {{0, 0}, {0x100, 0x100}, {0x200, 0x300}, {0x300, 0x400}};
  for (const Case& c : cases) EXPECT_EQ(OwnerOrSelf(c.Window), c.Expected) << c.Window;
}

TEST_F(RuntimeTest, ActivateControlSetIgnoresIndexesOutsideTheList) {
  UseSets({"Default", "Music", "Video"}, 1);
  struct Case {
    // The cases run in order on shared state: 3 and -1 expect 2 because the first case made set 2
    // current and a rejected index leaves it so.
    std::int32_t Index, Current;
  } const cases[] = {{2, 2}, {3, 2}, {-1, 2}, {0, 0}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    EXPECT_EQ(ActivateControlSet(c.Index), &Set(c.Current));
    EXPECT_EQ(ActiveSet, &Set(c.Current));
    EXPECT_EQ(LiveSets.Current, c.Current);
  }
}

// EditSets holds Default, Music and Video, with Video current; LiveSets holds
// an older configuration with Old active.
class Commit : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Old"}, 1);
    for (const char* name : {"Default", "Music", "Video"}) ASSERT_NE(EditSets.AddNamed(name), nullptr);
    EditSets.SetCurrent(2);
    ASSERT_NE(EditSets.Processes.Add("vlc.exe", 2), nullptr);
  }
};

TEST_F(Commit, RepointsTheReferencesToTheNewCopies) {
  ControlSet* oldDefault = DefaultSet;
  ControlSet* oldActive = ActiveSet;

  ASSERT_TRUE(CommitEditSets());
  ASSERT_EQ(LiveSets.Count, 3);
  EXPECT_EQ(DefaultSet, LiveSets.GetItem(0));
  EXPECT_EQ(ActiveSet, LiveSets.GetItem(2));
  EXPECT_STREQ(ActiveSet->Name, "Video") << "the set current in the working copy becomes active";
  for (ControlSet* set : {DefaultSet, ActiveSet}) {
    EXPECT_NE(set, oldDefault);
    EXPECT_NE(set, oldActive);
    EXPECT_NE(set, EditSets.GetItem(0));
    EXPECT_NE(set, EditSets.GetItem(2));
  }
  EXPECT_EQ(LiveSets.Processes.Lookup("\\Device\\x\\vlc.exe"), 2);
}

TEST_F(Commit, IndexesTheNewLiveSequencesAndLeavesTheWorkingCopyFreeToEdit) {
  Sequence* sequence = EditSets.GetItem(2)->Sequences.Append();
  ASSERT_NE(sequence, nullptr);
  const ButtonCode codes[] = {4, 5};
  ASSERT_TRUE(sequence->SetButtons(codes, 2));
  Enable(sequence->Action);
  ASSERT_TRUE(CommitEditSets());
  for (std::int32_t i = 0; i < LiveSets.Count; ++i) EXPECT_TRUE(LiveSets.GetItem(i)->Sequences.IsIndexed()) << i;
  // Editing the working copy, as the dialogs do, keeps the live index.
  ASSERT_TRUE(EditSets.GetItem(2)->Sequences.Items[0].SetButtons(codes, 1));
  EXPECT_TRUE(ActiveSet->Sequences.IsIndexed());
  Sequence* completed = nullptr;
  ActiveSet->FeedSequence(4, 10, &completed);
  ActiveSet->FeedSequence(5, 20, &completed);
  EXPECT_EQ(completed, &ActiveSet->Sequences.Items[0]);
}

TEST_F(Commit, RunningOutOfMemoryLeavesLiveSetsAndTheReferencesAsTheyWere) {
  ControlSet* oldDefault = DefaultSet;
  ControlSet* oldActive = ActiveSet;
  // Each round lets n allocations through and refuses the next, so the failure point moves one
  // step further until a round meets no refusal. That round must have made exactly n allocations,
  // which proves no failure point was skipped.
  for (std::uint64_t n = 0;; ++n) {
    ASSERT_LT(n, 1000u) << "the commit never got through";
    FailingAllocator::FailAfter(n);
    const bool committed = CommitEditSets();
    FailingAllocator::Disarm();
    if (!FailingAllocator::Refused()) {
      EXPECT_TRUE(committed);
      EXPECT_STREQ(ActiveSet->Name, "Video");
      EXPECT_EQ(FailingAllocator::AllocationsSinceArmed(), n) << "every allocation of the commit was refused once";
      break;
    }
    SCOPED_TRACE(n);
    ASSERT_FALSE(committed);
    ASSERT_EQ(LiveSets.Count, 2);
    EXPECT_EQ(LiveSets.GetItem(0), oldDefault);
    EXPECT_EQ(LiveSets.GetItem(1), oldActive);
    EXPECT_EQ(DefaultSet, oldDefault);
    EXPECT_EQ(ActiveSet, oldActive);
    EXPECT_EQ(LiveSets.Current, 1);
    EXPECT_EQ(LiveSets.Processes.Count, 0);
  }
}

}  // namespace
