// The window-free rules of the control set and process map dialogs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "tests/support/test_allocator.h"
#include "ui/set_dialog_rules.h"

namespace {

// Checks the rules behind two dialogs by calling them directly, with no window: adding a control
// set, reading a time typed as text, wording the delete question, splitting paths at the drive and
// rebuilding the process map from rows of text. Most tests walk a table of inputs and expected
// results, and the two time readers share one checking loop. Set positions matter throughout,
// since sets are numbered from 0 in the order they were added and map entries refer to them by
// that index.
struct AddSetCase {
  const char* Name;
  bool Copy;  // as a copy of "Music"
  AddSetOutcome Outcome;
  std::int32_t Count;  // sets afterwards
};

// Names are compared ignoring case but not trimmed: "music" and "MUSIC" collide with "Music",
// while " Music" with its leading space counts as new.
TEST(AddSet, ANewNameAddsASetEmptyOrAsACopyAndANameInUseAddsNothing) {
  const AddSetCase cases[] = {
      {"", false, AddSetOutcome::NoName, 2},        {"Video", false, AddSetOutcome::Added, 3},
      {"Video", true, AddSetOutcome::Added, 3},     {"music", false, AddSetOutcome::NameInUse, 2},
      {"MUSIC", true, AddSetOutcome::NameInUse, 2}, {" Music", false, AddSetOutcome::Added, 3},
  };
  for (const AddSetCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.Name + (c.Copy ? "\" as a copy" : "\""));
    ControlSetList sets;
    ASSERT_NE(sets.AddNamed("Default"), nullptr);
    ControlSet* music = sets.AddNamed("Music");
    ASSERT_NE(music, nullptr);
    // A value set only on "Music", so a copy can be told from an empty set, which must show the
    // same timeout as the untouched "Default".
    music->Sequences.Timeout = 1234;
    EXPECT_EQ(AddSetByName(sets, c.Name, c.Copy ? music : nullptr), c.Outcome);
    ASSERT_EQ(sets.Count, c.Count);
    // Index 2 exists only after a successful add, so the refused cases stop here.
    if (c.Outcome != AddSetOutcome::Added) continue;
    EXPECT_STREQ(sets.GetItem(2)->Name, c.Name);
    EXPECT_EQ(sets.GetItem(2)->Sequences.Timeout, c.Copy ? 1234u : sets.GetItem(0)->Sequences.Timeout);
  }
}

// Allows one more allocation per round, from 0 upwards, until an add meets no refusal, so each
// allocation on the way gets its turn to fail. The list is shared by the rounds, so anything a
// failed add left behind would show in Count.
TEST(AddSet, RunningOutOfMemoryLeavesTheListAsItWas) {
  ControlSetList sets;
  ASSERT_NE(sets.AddNamed("Default"), nullptr);
  for (std::uint64_t allowed = 0;; ++allowed) {
    FailingAllocator::FailAfter(allowed);
    const AddSetOutcome outcome = AddSetByName(sets, "Video", sets.GetItem(0));
    const bool refused = FailingAllocator::Refused();
    // Disarmed before the checks, because the test framework allocates too.
    FailingAllocator::Disarm();
    if (!refused) {
      EXPECT_EQ(outcome, AddSetOutcome::Added);
      break;
    }
    EXPECT_EQ(outcome, AddSetOutcome::OutOfMemory) << allowed;
    ASSERT_EQ(sets.Count, 1) << allowed;
  }
  EXPECT_EQ(sets.Count, 2);
}

struct TimeoutCase {
  const char* Text;
  TimeoutTextKind Kind;
  std::uint32_t Milliseconds;
};

// Takes the reader as a function pointer and deduces the table's length from the array.
template <std::size_t N>
void ExpectEachRead(TimeoutText (*read)(const char*), const TimeoutCase (&cases)[N]) {
  for (const TimeoutCase& c : cases) {
    const TimeoutText got = read(c.Text);
    EXPECT_EQ(got.Kind, c.Kind) << '"' << c.Text << '"';
    // The 0 in the Empty and Invalid rows is only a filler and is not compared.
    if (c.Kind == TimeoutTextKind::Number) {
      EXPECT_EQ(got.Milliseconds, c.Milliseconds) << '"' << c.Text << '"';
    }
  }
}

// Leading blanks and one plus are skipped, and reading stops at the first non-digit, so "12 34"
// gives 12. Overflow is judged by value, not length: 4294967295 is the largest accepted, yet a
// long run of zeros before a 1 still reads as 1. Even "-0" is refused.
TEST(TimeoutText, ReadsLikeAnUnsignedNumberButRefusesSignsAndOverflow) {
  const TimeoutCase cases[] = {
      {"", TimeoutTextKind::Empty, 0},
      {"0", TimeoutTextKind::Number, 0},
      {"5000", TimeoutTextKind::Number, 5000},
      {"  \t750", TimeoutTextKind::Number, 750},
      {"+5x", TimeoutTextKind::Number, 5},
      {"12 34", TimeoutTextKind::Number, 12},
      {"000042", TimeoutTextKind::Number, 42},
      {"4294967295", TimeoutTextKind::Number, 4294967295u},
      {" ", TimeoutTextKind::Invalid, 0},
      {"abc", TimeoutTextKind::Invalid, 0},
      {"+", TimeoutTextKind::Invalid, 0},
      {"x5", TimeoutTextKind::Invalid, 0},
      {"-1", TimeoutTextKind::Invalid, 0},
      {"-0", TimeoutTextKind::Invalid, 0},
      {" -5", TimeoutTextKind::Invalid, 0},
      {"4294967296", TimeoutTextKind::Invalid, 0},
      {"99999999999", TimeoutTextKind::Invalid, 0},
      {"000000000000000000001", TimeoutTextKind::Number, 1},
  };
  ExpectEachRead(ReadTimeoutText, cases);
}

// Both limits, 500 and 10000, are included. Empty text stays Empty instead of counting as out of
// range.
TEST(TimeoutText, TheNotesTimeIsATimeoutWithinItsLimits) {
  const TimeoutCase cases[] = {
      {"", TimeoutTextKind::Empty, 0},           {"499", TimeoutTextKind::Invalid, 0},
      {"500", TimeoutTextKind::Number, 500},     {" 1500 ms", TimeoutTextKind::Number, 1500},
      {"10000", TimeoutTextKind::Number, 10000}, {"10001", TimeoutTextKind::Invalid, 0},
      {"-1000", TimeoutTextKind::Invalid, 0},
  };
  ExpectEachRead(ReadNoteDurationText, cases);
}

TEST(DeleteQuestion, QuotesTheNameAndCutsALongOneToFit) {
  char buffer[DeleteQuestionSize];
  ComposeDeleteQuestion(buffer, sizeof buffer, "Music");
  EXPECT_STREQ(buffer, "Are you sure you want to delete control set \"Music\"?");
  ComposeDeleteQuestion(buffer, sizeof buffer, nullptr);
  EXPECT_STREQ(buffer, "Are you sure you want to delete control set \"\"?");

  const std::string head = "Are you sure you want to delete control set \"";
  // What is left for the name after the terminator (1) and the closing quote and question mark
  // (2). The lengths below sit just under, at and just over this limit, then far beyond it.
  const std::size_t room = DeleteQuestionSize - 1 - head.size() - 2;
  for (std::size_t length : {room - 1, room, room + 1, std::size_t{5000}}) {
    const std::string name(length, 'n');
    // Filled with a visible character, so a missing terminator cannot be hidden by leftovers of
    // the previous round.
    std::memset(buffer, 'x', sizeof buffer);
    ComposeDeleteQuestion(buffer, sizeof buffer, name.c_str());
    const std::string shown = buffer;
    ASSERT_LT(shown.size(), DeleteQuestionSize) << length;
    EXPECT_EQ(shown, head + name.substr(0, std::min(length, room)) + "\"?") << length;
  }

  // A buffer too small for even the empty question stays a valid, empty text.
  char tiny[8];
  // The empty question needs 48 bytes: 45 up to the opening quote, 2 to close and 1 terminator.
  ComposeDeleteQuestion(tiny, sizeof tiny, "Music");
  EXPECT_STREQ(tiny, "");
}

// Without a colon the whole path comes back, as for a network share. Only the first colon counts,
// so "a:b:c" gives "b:c".
TEST(ProcessPaths, TheDriveIsEverythingUpToTheFirstColon) {
  EXPECT_STREQ(PathWithoutDrive("C:\\Program Files\\vlc.exe"), "\\Program Files\\vlc.exe");
  EXPECT_STREQ(PathWithoutDrive("\\\\server\\share\\tool.exe"), "\\\\server\\share\\tool.exe");
  EXPECT_STREQ(PathWithoutDrive("a:b:c"), "b:c");
  EXPECT_STREQ(PathWithoutDrive(""), "");
  EXPECT_TRUE(HasColon("C:\\x.exe"));
  EXPECT_TRUE(HasColon("x.exe:stream"));
  EXPECT_FALSE(HasColon("\\apps\\x.exe"));
  EXPECT_FALSE(HasColon(""));
}

// Starts each test with Default at 0, Music at 1 and Video at 2, plus one old entry that a rebuild
// must drop.
class RebuildProcessMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(sets_.AddNamed("Default"), nullptr);
    ASSERT_NE(sets_.AddNamed("Music"), nullptr);
    ASSERT_NE(sets_.AddNamed("Video"), nullptr);
    ASSERT_NE(sets_.Processes.Add("old.exe", 1), nullptr);
  }
  ControlSetList sets_;
};

TEST_F(RebuildProcessMapTest, RowsBecomeTheEntriesInOrderAndUnknownNamesTheDefaultSet) {
  const ProcessRowText rows[] = {
      {"\\apps\\vlc.exe", "video"},  // names are matched ignoring case
      {"", "Music"},
      {"game.exe", "Invalid Control Set"},
      {"gone.exe", ""},
  };
  ASSERT_TRUE(RebuildProcessMap(sets_, rows, 4));
  ASSERT_EQ(sets_.Processes.Count, 4);
  const char* paths[] = {"\\apps\\vlc.exe", "", "game.exe", "gone.exe"};
  // "video" finds set 2 and "Music" set 1; the last two names match no set and fall back to 0. The
  // row with an empty path is kept.
  const std::int32_t indices[] = {2, 1, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(sets_.Processes.GetItem(i)->PathSuffix, paths[i]) << i;
    EXPECT_EQ(sets_.Processes.GetItem(i)->SetIndex, indices[i]) << i;
  }
}

// The text is looked up as a name before the fallback applies, so a set really called that, here
// the fourth, gets index 3 instead of 0.
TEST_F(RebuildProcessMapTest, ASetNamedInvalidControlSetTakesTheRowsThatShowThatText) {
  ASSERT_NE(sets_.AddNamed("Invalid Control Set"), nullptr);
  const ProcessRowText rows[] = {{"lost.exe", "Invalid Control Set"}};
  ASSERT_TRUE(RebuildProcessMap(sets_, rows, 1));
  ASSERT_EQ(sets_.Processes.Count, 1);
  EXPECT_EQ(sets_.Processes.GetItem(0)->SetIndex, 3);
}

TEST_F(RebuildProcessMapTest, NoRowsEmptyTheMap) {
  // A null row pointer is accepted with a count of 0, and the result is success, not failure.
  ASSERT_TRUE(RebuildProcessMap(sets_, nullptr, 0));
  EXPECT_EQ(sets_.Processes.Count, 0);
}

}  // namespace
