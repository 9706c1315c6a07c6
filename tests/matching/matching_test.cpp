/*
 * Checks how a sequence map turns button pushes into results: when a pause times out, which
 * sequence completes, which attempts survive and whether the push is suppressed. The cases fill a
 * map through BuildMap or AddSequence and push through FeedButton, or through
 * ControlSet::FeedSequence, which turns the result into the suppress decision. Pushes to one map
 * are not independent, because LastTick and the progress flags carry over, so their order and
 * ticks are part of the expectations. FindSequence, the lookup by button list, is checked apart
 * from this.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/control_set.h"
#include "tests/matching/matching_fixtures.h"

namespace {

// Lets a failed comparison print words instead of numbers. A value outside the enum gives "?",
// which equals no expected name and so still fails.
const char* Name(MatchResult result) {
  switch (result) {
    case MatchResult::NoMatch:
      return "NoMatch";
    case MatchResult::Partial:
      return "Partial";
    case MatchResult::Complete:
      return "Complete";
  }
  return "?";
}

// Looks at disabled sequences too. A sequence of one button has no flags to set, as its only push
// either completes it or does nothing.
bool AnyFlagSet(const SequenceMap& map) {
  for (std::uint32_t i = 0; i < map.Count; ++i) {
    for (std::uint8_t flag : Flags(map.Items[i]))
      if (flag != 0) return true;
  }
  return false;
}

}  // namespace

// A pause times out once it is at least Timeout: from 1000 to 5999 is 4999 and still within 5000.
// When now is below LastTick the count has wrapped, and the pause comes out one short. From 1
// round to 0 is 0xFFFFFFFF ticks, counted as 0xFFFFFFFE, so a timeout of 0xFFFFFFFF is not
// reached.
TEST(SequenceTimeout, PauseReachingTheTimeoutCountsAndWrapIsOneShort) {
  struct Case {
    std::uint32_t lastTick, now, timeout;
    bool timedOut;
  } cases[] = {
      {1000, 5999, 5000, false},
      {1000, 6000, 5000, true},  // exactly the timeout
      {0, 4999, 5000, false},
      {0, 5000, 5000, true},
      {700, 700, 1, false},
      {700, 700, 0, true},  // timeout 0: every push
      {0xFFFFFF00u, 0x00000010u, 5000, false},
      // The wrapped pause is 271, one less than the true 272.
      {0xFFFFFF00u, 0x00000010u, 271, true},
      {0xFFFFFF00u, 0x00000010u, 272, false},
      {0xFFFFFFFFu, 0, 1, false},
      {1, 0, 0xFFFFFFFEu, true},  // almost a full turn back
      {1, 0, 0xFFFFFFFFu, false},
  };
  for (const Case& c : cases) {
    SequenceMap map;
    map.LastTick = c.lastTick;
    map.Timeout = c.timeout;
    EXPECT_EQ(map.TimedOut(c.now), c.timedOut) << c.lastTick << " -> " << c.now << " timeout " << c.timeout;
  }
}

// Each push gives its result and, on completion, the index of the sequence.
struct Push {
  ButtonCode button;
  std::uint32_t tick;
  MatchResult result;
  // Left at -1, the push must hand back a null sequence.
  int completed = -1;
};

struct Scenario {
  const char* name;
  // BuildMap appends these in order, so a position here is also the index in map.Items that
  // Push::completed refers to.
  std::vector<std::vector<ButtonCode>> sequences;
  std::vector<Push> pushes;
  // The rows with pushes at 5999 and 6000 leave this alone, so they rely on the default being
  // 5000.
  std::uint32_t timeout = DefaultSequenceTimeout;
  std::uint32_t startTick = 0;
};

constexpr MatchResult N = MatchResult::NoMatch;
constexpr MatchResult P = MatchResult::Partial;
constexpr MatchResult C = MatchResult::Complete;

// A sequence keeps one flag for each button but the last, set when the latest pushes match it up
// to that button. Each flag is worked out from the one below, highest first. For {1, 1, 2} the
// first push of 1 sets only the lowest flag; going upwards would read that fresh flag, set the
// next as well and let 1, 2 complete. Several can be set at once: after 1, 2, 1 the sequence {1,
// 2, 1, 3} holds its first and third, so 2, 1, 3 still completes it.
TEST(FeedButton, Scenarios) {
  const Scenario scenarios[] = {
      {"one button after a long pause", {{5}}, {{4, 900000, N}, {5, 1900000, C, 0}, {5, 1900001, C, 0}}},
      {"timeout 0 lets only one-button sequences complete",
       {{1, 2}, {3}},
       {{1, 100, P}, {2, 100, N}, {1, 200, P}, {2, 201, N}, {3, 202, C, 1}},
       0},
      {"second push one short of the timeout", {{1, 2}}, {{1, 1000, P}, {2, 5999, C, 0}}},
      {"second push at the timeout", {{1, 2}}, {{1, 1000, P}, {2, 6000, N}}},
      {"a time-out abandons a longer attempt", {{1, 2, 3}}, {{1, 1000, P}, {2, 2000, P}, {3, 7000, N}, {3, 7001, N}}},
      {"timed-out push still begins another sequence", {{1, 2}, {2, 4}}, {{1, 1000, P}, {2, 6000, P}, {4, 6100, C, 1}}},
      {"across the wrap of the tick count", {{1, 2}}, {{1, 0xFFFFFF00u, P}, {2, 0x10, C, 0}}, 5000, 0xFFFFFE00u},
      {"stray first push", {{1, 1, 2}}, {{1, 10, P}, {1, 20, P}, {1, 30, P}, {2, 40, C, 0}}},
      {"flags are recomputed from the top down", {{1, 1, 2}}, {{1, 10, P}, {2, 20, N}}},
      {"overlapping restart", {{1, 2, 1, 3}}, {{1, 1, P}, {2, 2, P}, {1, 3, P}, {2, 4, P}, {1, 5, P}, {3, 6, C, 0}}},
      {"wrong button abandons the attempt", {{1, 2, 3}}, {{1, 1, P}, {4, 2, N}, {3, 3, N}}},
      {"shorter sequence first completes and ends the longer",
       {{1, 2}, {1, 2, 3}},
       {{1, 1, P}, {2, 2, C, 0}, {3, 3, N}}},
      {"shorter sequence second completes and ends the longer",
       {{1, 2, 3}, {1, 2}},
       {{1, 1, P}, {2, 2, C, 1}, {3, 3, N}}},
      {"a one-button sequence inside another keeps it from completing",
       {{5, 6}, {5}},
       {{5, 1, C, 1}, {6, 2, N}, {5, 3, C, 1}}},
      {"two completions: the lower index is reported", {{2, 3}, {1, 2, 3}}, {{1, 1, P}, {2, 2, P}, {3, 3, C, 0}}},
      {"two completions the other way round", {{1, 2, 3}, {2, 3}}, {{1, 1, P}, {2, 2, P}, {3, 3, C, 0}}},
      {"the same buttons twice: the higher never completes",
       {{7, 8}, {7, 8}},
       {{7, 1, P}, {8, 2, C, 0}, {7, 3, P}, {8, 4, C, 0}}},
      {"a sequence of no buttons is left alone", {{}, {1, 2}, {}}, {{1, 1, P}, {2, 2, C, 1}, {9, 3, N}}},
      {"a map without sequences", {}, {{1, 1, N}, {1, 2, N}}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    SequenceMap map;
    BuildMap(map, s.sequences, s.timeout);
    // Must come before the first push, whose pause is measured from here. In the wrap row it is
    // 0xFFFFFE00, 256 ticks before the first push.
    map.LastTick = s.startTick;
    for (std::size_t i = 0; i < s.pushes.size(); ++i) {
      const Push& push = s.pushes[i];
      SCOPED_TRACE(testing::Message() << "push " << i << " of button " << int(push.button));
      Sequence* completed = reinterpret_cast<Sequence*>(&map);  // must be overwritten
      // A completion clears the flags of the whole map, not just those of the completed sequence.
      // With {1, 2} and {1, 2, 3}, the push of 2 completes the first and wipes the progress of the
      // second, so a following 3 finds nothing to extend.
      const MatchResult result = map.FeedButton(push.button, push.tick, &completed);
      EXPECT_STREQ(Name(result), Name(push.result));
      EXPECT_EQ(completed, push.completed < 0 ? nullptr : &map.Items[push.completed]);
      // The tick is stored whatever the result, so a pause is measured from the last push of any
      // button, not from the last one that matched.
      EXPECT_EQ(map.LastTick, push.tick);
      // What each result promises about the flags left behind.
      EXPECT_EQ(AnyFlagSet(map), result == P);
    }
  }
}

TEST(FeedButton, DisabledSequenceNeverMatchesAndKeepsItsFlagsUntilACompletion) {
  SequenceMap map;
  BuildMap(map, {{1, 1, 2}, {9}, {7}});
  map.Items[1].Action.Flags = 0;
  Sequence* longer = &map.Items[0];
  const std::vector<std::uint8_t> bothSet{1, 1};
  Sequence* completed;
  map.FeedButton(1, 10, &completed);
  map.FeedButton(1, 20, &completed);
  // The second 1 extends the first and also begins a new attempt, which is why both flags are set.
  ASSERT_EQ(Flags(*longer), bothSet);

  longer->Action.Flags = 0;
  // Neither its own buttons, a foreign one, nor a time-out touches its flags.
  EXPECT_EQ(map.FeedButton(2, 30, &completed), N);
  EXPECT_EQ(map.FeedButton(4, 40, &completed), N);
  EXPECT_EQ(map.FeedButton(1, 900000, &completed), N);
  EXPECT_EQ(map.FeedButton(9, 900001, &completed), N) << "a disabled one-button sequence";
  EXPECT_EQ(Flags(*longer), bothSet);

  // Enabled again, it resumes from the flags it kept.
  longer->Action.Flags = ActionEnabled;
  // The last push was at 900001, so the pause is 1 and no time-out interferes. The kept second
  // flag stands for 1, 1, and the 2 completes it.
  EXPECT_EQ(map.FeedButton(2, 900002, &completed), C);
  EXPECT_EQ(completed, longer);

  // A completion elsewhere clears the flags of a disabled sequence too.
  map.FeedButton(1, 900003, &completed);
  map.FeedButton(1, 900004, &completed);
  longer->Action.Flags = 0;
  ASSERT_EQ(Flags(*longer), bothSet);
  EXPECT_EQ(map.FeedButton(7, 900005, &completed), C);
  EXPECT_EQ(Flags(*longer), (std::vector<std::uint8_t>{0, 0}));
}

TEST(FeedButton, OtherBitsOfFlagsDoNotEnable) {
  SequenceMap map;
  Sequence* sequence = AddSequence(map, {4});
  // Every bit but the lowest is set, so a check for non-zero Flags would take the sequence as
  // enabled.
  sequence->Action.Flags = 0xFE;
  Sequence* completed;
  EXPECT_EQ(map.FeedButton(4, 1, &completed), N);
  EXPECT_EQ(completed, nullptr);
}

// Modes 0, 1 and 2 suppress nothing, completions, and completions with partial matches. Any other
// value must act like 0, so a comparison such as "mode at least 2" would be wrong: it would make
// 3, 7 and 255 suppress.
TEST(ShouldSuppress, EveryModeAndResult) {
  struct Case {
    std::uint8_t mode;
    bool noMatch, partial, complete;
  } cases[] = {
      {0, false, false, false},   {1, false, false, true},  {2, false, true, true},
      {3, false, false, false},   {7, false, false, false},  // only a file can hold it
      {255, false, false, false},
  };
  for (const Case& c : cases) {
    SequenceMap map;
    map.Suppress = static_cast<SuppressMode>(c.mode);
    EXPECT_EQ(map.ShouldSuppress(N), c.noMatch) << int(c.mode);
    EXPECT_EQ(map.ShouldSuppress(P), c.partial) << int(c.mode);
    EXPECT_EQ(map.ShouldSuppress(C), c.complete) << int(c.mode);
  }
}

TEST(FeedSequence, GivesTheSuppressDecisionAndTheCompletedSequence) {
  struct Case {
    SuppressMode mode;
    bool afterFirst, afterSecond;
  } cases[] = {
      {SuppressMode::Never, false, false},
      {SuppressMode::OnComplete, false, true},
      {SuppressMode::OnPartial, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    ControlSet* active = ControlSet::CreateNamed("Music");
    ControlSet* other = ControlSet::CreateNamed("Default");
    ASSERT_NE(active, nullptr);
    ASSERT_NE(other, nullptr);
    BuildMap(active->Sequences, {{1, 2}});
    BuildMap(other->Sequences, {{1, 2}});
    active->Sequences.Suppress = c.mode;
    // A value no push below uses, so that a write to the wrong map shows.
    other->Sequences.LastTick = 77;

    // Starts out non-null so that the first push, which completes nothing, has to clear it.
    Sequence* completed = &other->Sequences.Items[0];
    EXPECT_EQ(active->FeedSequence(1, 100, &completed), c.afterFirst);
    EXPECT_EQ(completed, nullptr);
    EXPECT_EQ(active->FeedSequence(2, 200, &completed), c.afterSecond);
    EXPECT_EQ(completed, &active->Sequences.Items[0]);
    // Feeding one set leaves every other set's map alone.
    EXPECT_EQ(other->Sequences.LastTick, 77u);
    EXPECT_EQ(Flags(other->Sequences.Items[0]), (std::vector<std::uint8_t>{0}));
    // The test owns both sets, as CreateNamed hands them over to its caller.
    delete active;
    delete other;
  }
}

// Lists must agree in length and in every button. Button 0 is an ordinary code here, not an end
// mark: {0, 7, 0} must not find {0, 7}, and {0} and {} are different lists.
TEST(FindSequence, FirstWithTheSameButtonListWhateverItsStateOrAction) {
  SequenceMap map;
  BuildMap(map, {{0, 5}, {0, 7}, {0}, {}, {0, 7}, {0, 5, 1}});
  // Sequence 1 is disabled and part-way through, while its duplicate at index 4 is enabled and
  // idle. The lookup must still give 1, the first in order.
  map.Items[1].Action.Flags = 0;
  map.Items[1].Progress[0] = 1;
  struct Case {
    std::vector<ButtonCode> buttons;
    int found;
  } cases[] = {
      {{0, 7}, 1},     {{0, 5}, 0}, {{0}, 2},        {{}, 3},      {{0, 5, 1}, 5},
      {{0, 5, 2}, -1}, {{5}, -1},   {{0, 7, 0}, -1}, {{7, 0}, -1},
  };
  for (const Case& c : cases) {
    // Its action is left as constructed while those in the map are UseMouse, so a match shows that
    // the action is not compared.
    Sequence probe{};
    ASSERT_TRUE(probe.SetButtons(c.buttons.data(), static_cast<std::uint32_t>(c.buttons.size())));
    EXPECT_EQ(map.FindSequence(probe), c.found < 0 ? nullptr : &map.Items[c.found]) << c.buttons.size();
    // The button storage made by SetButtons is released by hand in each round.
    probe.Destroy();
  }
  EXPECT_EQ(map.Items[1].Progress[0], 1) << "looking changes nothing";

  SequenceMap empty;
  Sequence none{};
  EXPECT_EQ(empty.FindSequence(none), nullptr);
}
