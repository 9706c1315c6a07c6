// The indexed matcher against the plain definition: random maps and random
// pushes, ticks and edits, run through both, compared after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/matching/matching_fixtures.h"

namespace {

// The longest button list RandomButtons makes. ReferenceFeed sizes its copy of the flags by it, so
// longer sequences must not reach that function without raising this.
constexpr std::uint32_t MaxLength = 8;

// The completed sequence is kept as an index because the two maps have separate items; RunCase
// turns it into a pointer into the subject map to compare.
struct Outcome {
  MatchResult result;
  long completed;  // index, or -1
};

// Also clears disabled sequences, which the feed otherwise leaves alone. Sequences with fewer than
// two buttons have no flags, hence the null check.
void ClearAllFlags(SequenceMap& map) {
  for (std::uint32_t i = 0; i < map.Count; ++i)
    if (map.Items[i].Progress != nullptr)
      std::fill(map.Items[i].Progress, map.Items[i].Progress + map.Items[i].Length - 1, 0);
}

// The definition, step by step, with no index: every sequence in index
// order; each enabled one moves from its old flags to new ones; the first
// completion clears every flag in the map and ends the feed.
Outcome ReferenceFeed(SequenceMap& map, ButtonCode button, std::uint32_t now) {
  const std::uint32_t last = map.LastTick;
  // A now below last is taken as a wrap of the tick count: last 0xFFFFFFFE and now 3 give 1 + 3 =
  // 4.
  const std::uint32_t pause = now >= last ? now - last : (0xFFFFFFFFu - last) + now;
  // A pause equal to the time-out already counts as too long, so a time-out of 0 makes every push
  // start afresh.
  const bool timedOut = pause >= map.Timeout;
  map.LastTick = now;
  bool partial = false;
  for (std::uint32_t i = 0; i < map.Count; ++i) {
    Sequence& s = map.Items[i];
    if ((s.Action.Flags & ActionEnabled) == 0 || s.Length == 0) continue;
    const std::uint32_t n = s.Length;
    // A single button completes on its own push, whatever the pause, as there is no earlier
    // progress to lose.
    if (n == 1) {
      if (s.Buttons[0] != button) continue;
      ClearAllFlags(map);
      return {MatchResult::Complete, static_cast<long>(i)};
    }
    // The flags are rewritten in place below, yet each depends on its neighbour before this push,
    // so the old ones are copied first. After a time-out the copy stays all zero, which leaves
    // only flag 0 able to be set.
    std::uint8_t old[MaxLength] = {};
    if (!timedOut) std::copy(s.Progress, s.Progress + n - 1, old);
    if (!timedOut && button == s.Buttons[n - 1] && old[n - 2] != 0) {
      ClearAllFlags(map);
      return {MatchResult::Complete, static_cast<long>(i)};
    }
    // Flag j means that the latest pushes matched buttons 0 to j. For buttons 1, 1, 2, a first
    // push of 1 gives flags 1, 0 and a second gives 1, 1; a push of 2 then completes. Reading the
    // new flags instead of old would set both on the first push.
    for (std::uint32_t j = 0; j + 1 < n; ++j) {
      s.Progress[j] = j == 0 ? button == s.Buttons[0] : (button == s.Buttons[j] && old[j - 1] != 0);
      if (s.Progress[j] != 0) partial = true;
    }
  }
  return {partial ? MatchResult::Partial : MatchResult::NoMatch, -1};
}

// Both maps hold the same sequences; checks every observable field.
void ExpectSameState(const SequenceMap& subject, const SequenceMap& reference, int step) {
  ASSERT_EQ(subject.Count, reference.Count) << "step " << step;
  ASSERT_EQ(subject.LastTick, reference.LastTick) << "step " << step;
  for (std::uint32_t i = 0; i < subject.Count; ++i) {
    // Equal lengths must be settled first, since the flag comparison below walks both arrays by
    // the subject's length.
    ASSERT_EQ(subject.Items[i].Length, reference.Items[i].Length) << "step " << step << ", sequence " << i;
    const Sequence &a = subject.Items[i], &b = reference.Items[i];
    if (a.Length >= 2 && !std::equal(a.Progress, a.Progress + a.Length - 1, b.Progress)) {
      ASSERT_EQ(Flags(a), Flags(b)) << "step " << step << ", sequence " << i;
    }
  }
}

// All choices of a case come from one seeded engine, so running a reported seed again with the
// same build repeats the same steps. Adding or reordering draws changes what every seed does.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // n must be at least 1: for 0, n - 1 would wrap to the largest value. Callers check for an empty
  // map before they pick an item.
  std::uint32_t Below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(engine_); }
  bool Chance(std::uint32_t percent) { return Below(100) < percent; }
  std::uint32_t Any() { return static_cast<std::uint32_t>(engine_()); }

 private:
  std::mt19937 engine_;
};

struct Alphabet {
  std::vector<ButtonCode> codes;
  ButtonCode Pick(Random& random) const { return codes[random.Below(static_cast<std::uint32_t>(codes.size()))]; }
};

Alphabet PickAlphabet(Random& random) {
  switch (random.Below(3)) {
    case 0:
      return {{0, 1, 2}};  // dense: many overlaps and repeated buttons
    case 1:
      return {{5, 6, 7, 8, 9, 59}};
    default:
      return {{0, 1, 58, 59, 60, 200, 255}};  // codes only a file can hold
  }
}

std::vector<ButtonCode> RandomButtons(Random& random, const Alphabet& alphabet) {
  // Lengths run from 0 to 8, so empty and single-button sequences, which have no flags, come up
  // too.
  std::vector<ButtonCode> codes(random.Below(MaxLength + 1));
  for (ButtonCode& code : codes) code = alphabet.Pick(random);
  return codes;
}

std::uint32_t PickTimeout(Random& random) {
  const std::uint32_t timeouts[] = {0, 1, 3, 10, 5000, 0xFFFFFFFEu, 0xFFFFFFFFu};
  return random.Chance(80) ? timeouts[random.Below(7)] : random.Any();
}

// The next tick: often exactly at, just below or just above the time-out,
// sometimes across the wrap of the tick count.
std::uint32_t NextTick(Random& random, std::uint32_t tick, std::uint32_t timeout) {
  // With tick 100 and time-out 10, cases 2 to 4 give 109, 110 and 111: a pause of 9 keeps the
  // progress, 10 and 11 drop it. The sums are unsigned and may wrap, which is wanted here.
  switch (random.Below(8)) {
    case 0:
      return tick;
    case 1:
      return tick + 1;
    case 2:
      return tick + timeout - 1;
    case 3:
      return tick + timeout;
    case 4:
      return tick + timeout + 1;
    case 5:
      return random.Any();
    default:
      // Mostly short pauses, so that sequences get a chance to advance: a time-out of 5000 gives 0
      // to 2500. Below 8 the range is 0 to 7 instead, which can reach the time-out.
      return tick + random.Below(timeout < 8 ? 8 : timeout / 2 + 1);
  }
}

void SetBothButtons(SequenceMap& subject, SequenceMap& reference, std::uint32_t i,
                    const std::vector<ButtonCode>& codes) {
  ASSERT_TRUE(subject.Items[i].SetButtons(codes.data(), static_cast<std::uint32_t>(codes.size())));
  ASSERT_TRUE(reference.Items[i].SetButtons(codes.data(), static_cast<std::uint32_t>(codes.size())));
}

// Summed over all seeds, so that the test can check at the end that the random steps really
// exercised the matcher.
struct Tally {
  std::uint64_t pushes = 0, indexed = 0, completions = 0, partials = 0, edits = 0;
};

// Edits through the model's own operations; each that changes the map must
// drop the index.
void Edit(Random& random, const Alphabet& alphabet, SequenceMap& subject, SequenceMap& reference, int step) {
  const std::uint32_t count = subject.Count;
  // Set to false when the map is too small for the chosen edit; nothing has changed then, and the
  // index may rightly stay.
  bool edited = true;
  switch (random.Below(6)) {
    case 0:
      edited = count > 0;
      if (edited) SetBothButtons(subject, reference, random.Below(count), RandomButtons(random, alphabet));
      break;
    case 1: {
      // Drawn once and given to both maps; separate draws would make them differ through no fault
      // of the matcher.
      const std::vector<ButtonCode> codes = RandomButtons(random, alphabet);
      const bool enabled = random.Chance(75);
      ASSERT_NE(AddSequence(subject, codes, enabled), nullptr);
      ASSERT_NE(AddSequence(reference, codes, enabled), nullptr);
      break;
    }
    case 2:
      subject.Compact();
      reference.Compact();
      break;
    case 3:
      edited = count > 1;
      if (edited) {
        // Never picks the same item twice: with count 3 and to 2, from is (3 + 0) % 3 = 0 or (3 +
        // 1) % 3 = 1. It needs at least two items, as Below(0) is not allowed.
        const std::uint32_t to = random.Below(count), from = (to + 1 + random.Below(count - 1)) % count;
        ASSERT_TRUE(subject.Items[to].CopyFrom(subject.Items[from]));
        ASSERT_TRUE(reference.Items[to].CopyFrom(reference.Items[from]));
      }
      break;
    case 4:
      edited = count > 0;
      if (edited) {
        const std::uint32_t i = random.Below(count);
        subject.Items[i].Destroy();
        reference.Items[i].Destroy();
      }
      break;
    default: {
      // As a commit does: a deep copy (flags carried, LastTick 0).
      SequenceMap copy, referenceCopy;
      // The reference takes the same route, because the copy resets LastTick and the two maps must
      // still agree on it at the next push.
      ASSERT_TRUE(copy.CopyFrom(subject));
      ASSERT_TRUE(referenceCopy.CopyFrom(reference));
      ASSERT_TRUE(subject.CopyFrom(copy));
      ASSERT_TRUE(reference.CopyFrom(referenceCopy));
      break;
    }
  }
  if (edited) {
    EXPECT_FALSE(subject.IsIndexed()) << "an edit left the index in use, step " << step;
  }
}

void RunCase(std::uint32_t seed, Tally& tally) {
  Random random(seed);
  const Alphabet alphabet = PickAlphabet(random);
  SequenceMap subject, reference;
  subject.Timeout = reference.Timeout = PickTimeout(random);
  // In about a third of the cases the start lies within 64 ticks of the top, so that small steps
  // soon cross the wrap.
  subject.LastTick = reference.LastTick = random.Chance(30) ? 0xFFFFFFFFu - random.Below(64) : random.Any();
  const std::uint32_t count = random.Below(25);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Some duplicates of earlier button lists.
    std::vector<ButtonCode> codes = RandomButtons(random, alphabet);
    // Duplicates make two sequences complete on the same push, which checks that the lower index
    // wins. The test for i > 0 comes first because there must be an earlier item to pick.
    if (i > 0 && random.Chance(20)) {
      const Sequence& earlier = subject.Items[random.Below(i)];
      codes.assign(earlier.Buttons, earlier.Buttons + earlier.Length);
    }
    const bool enabled = random.Chance(80);
    ASSERT_NE(AddSequence(subject, codes, enabled), nullptr);
    ASSERT_NE(AddSequence(reference, codes, enabled), nullptr);
    // Flags carried over from an earlier copy.
    if (codes.size() >= 2 && random.Chance(25)) {
      // The flags are set at random, so they include combinations that no run of pushes would
      // leave; the matcher has to carry on from those as well.
      for (std::uint32_t j = 0; j + 1 < codes.size(); ++j) {
        const std::uint8_t flag = random.Chance(40) ? 1 : 0;
        subject.Items[i].Progress[j] = reference.Items[i].Progress[j] = flag;
      }
    }
  }
  // Built only after the flags above were written directly into the items, so the index starts
  // from a map that already has progress.
  ASSERT_TRUE(subject.IndexForMatching());
  ASSERT_TRUE(subject.IsIndexed());

  std::uint32_t tick = subject.LastTick;
  for (int step = 0; step < 200; ++step) {
    // Out of 100 draws, 4 toggle a sequence, 2 edit, 3 build the index, 1 resets progress and 90
    // push a button. With an empty map the toggling draws fall through to the edit, which can add
    // a sequence again.
    const std::uint32_t what = random.Below(100);
    if (what < 4 && subject.Count > 0) {
      // Enabling and disabling needs no new index.
      const std::uint32_t i = random.Below(subject.Count);
      subject.Items[i].Action.Flags ^= ActionEnabled;
      reference.Items[i].Action.Flags ^= ActionEnabled;
      continue;
    }
    if (what < 6) {
      ++tally.edits;
      ASSERT_NO_FATAL_FAILURE(Edit(random, alphabet, subject, reference, step));
      continue;
    }
    if (what < 9) {
      // After an edit, pushes go on without a rebuild until this step comes up, so feeding without
      // an index is compared with the reference too.
      ASSERT_TRUE(subject.IndexForMatching());
      continue;
    }
    if (what < 10) {
      subject.ResetProgress();
      reference.ResetProgress();
      ASSERT_NO_FATAL_FAILURE(ExpectSameState(subject, reference, step));
      continue;
    }
    // One push in twenty takes any byte value, mostly codes that no sequence in the map contains.
    const ButtonCode button = random.Chance(95) ? alphabet.Pick(random) : static_cast<ButtonCode>(random.Below(256));
    tick = NextTick(random, tick, subject.Timeout);
    ++tally.pushes;
    if (subject.IsIndexed()) ++tally.indexed;
    Sequence* completed = reinterpret_cast<Sequence*>(&subject);  // must be overwritten
    const MatchResult result = subject.FeedButton(button, tick, &completed);
    const Outcome expected = ReferenceFeed(reference, button, tick);
    ASSERT_EQ(static_cast<int>(result), static_cast<int>(expected.result))
        << "step " << step << ", button " << int(button) << " at " << tick;
    // The subject must report the very item at the reference's index, not just one with equal
    // buttons; without a completion the pointer must be null.
    ASSERT_EQ(completed, expected.completed < 0 ? nullptr : &subject.Items[expected.completed])
        << "step " << step << ", button " << int(button) << " at " << tick;
    ASSERT_NO_FATAL_FAILURE(ExpectSameState(subject, reference, step));
    if (result == MatchResult::Complete) ++tally.completions;
    if (result == MatchResult::Partial) ++tally.partials;
  }
}

}  // namespace

TEST(IndexedMatching, AgreesWithThePlainDefinitionOnRandomMapsPushesAndEdits) {
  Tally tally;
  constexpr std::uint32_t Cases = 3000;
  for (std::uint32_t seed = 1; seed <= Cases; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    RunCase(seed, tally);
    // A fatal failure inside RunCase only leaves that function, so the loop has to stop here or
    // every later seed would still run.
    if (HasFatalFailure()) return;
  }
  // The comparison means something only if the index was used and every
  // outcome came up often.
  EXPECT_GT(tally.indexed, tally.pushes / 2);
  EXPECT_GT(tally.completions, tally.pushes / 50);
  EXPECT_GT(tally.partials, tally.pushes / 10);
  // About 2 steps in 100 are edits, so 200 steps give some 4 per case; asking for more than one
  // per case leaves room for chance.
  EXPECT_GT(tally.edits, Cases);
}
