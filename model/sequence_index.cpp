#include "model/sequence_index.h"

#include <cstring>
#include <limits>
#include <new>

#include "model/sequence_map.h"

namespace {
// Raised whenever a covered sequence's buttons change. 64 bits: it never
// comes round to an old index's value.
std::uint64_t CurrentEpoch = 1;

constexpr std::uint32_t None = 0xFFFFFFFFu;

bool AnyFlag(const Sequence& sequence) {
  for (std::uint32_t j = 0; j + 1 < sequence.Length; ++j)
    if (sequence.Progress[j] != 0) return true;
  return false;
}
}  // namespace

void RetireSequenceIndexes() { ++CurrentEpoch; }

void SequenceIndex::Release() {
  delete[] block_;
  block_ = nullptr;
  map_ = nullptr;
  items_ = nullptr;
  count_ = 0;
  epoch_ = 0;
  span_ = 0;
  activeCount_ = 0;
}

bool SequenceIndex::Covers(const SequenceMap& map) const {
  return block_ != nullptr && map_ == &map && epoch_ == CurrentEpoch && items_ == map.Items && count_ == map.Count;
}

bool SequenceIndex::Build(SequenceMap& map) {
  Release();
  const std::uint32_t count = map.Count;
  std::uint32_t low = 255, high = 0, covered = 0, longer = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Sequence& sequence = map.Items[i];
    if ((sequence.Length == 0) != (sequence.Buttons == nullptr)) return false;
    if ((sequence.Length < 2) != (sequence.Progress == nullptr)) return false;
    if (sequence.Length == 0) continue;
    const std::uint32_t first = sequence.Buttons[0];
    if (first < low) low = first;
    if (first > high) high = first;
    ++covered;
    if (sequence.Length >= 2) ++longer;
  }
  const std::uint32_t span = covered > 0 ? high - low + 1 : 0;
  const std::uint64_t words = 2 * static_cast<std::uint64_t>(span) + 1 + covered + longer;
  if (words > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t)) return false;
  std::uint32_t* block = new (std::nothrow) std::uint32_t[static_cast<std::size_t>(words)]();
  if (block == nullptr) return false;
  std::uint32_t* offsets = block;
  std::uint32_t* entries = block + 2 * span + 1;
  std::uint32_t* active = entries + covered;

  // A counting sort into the slots, 2k for the one-button sequences of
  // button low + k and 2k + 1 for the longer ones, each in index order:
  // count into the next slot's offset, sum up to starts, fill (which leaves
  // each offset at the next start) and shift back by one.
  auto slotOf = [low](const Sequence& sequence) { return 2 * (sequence.Buttons[0] - low) + (sequence.Length >= 2); };
  for (std::uint32_t i = 0; i < count; ++i)
    if (map.Items[i].Length > 0) ++offsets[slotOf(map.Items[i]) + 1];
  for (std::uint32_t slot = 1; slot <= 2 * span; ++slot) offsets[slot] += offsets[slot - 1];
  std::uint32_t activeCount = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    Sequence& sequence = map.Items[i];
    sequence.Indexed = true;
    if (sequence.Length == 0) continue;
    entries[offsets[slotOf(sequence)]++] = i;
    // Flags carried over by a copy are progress like any other.
    if (sequence.Length >= 2 && AnyFlag(sequence)) active[activeCount++] = i;
  }
  if (span > 0) std::memmove(offsets + 1, offsets, 2 * span * sizeof(std::uint32_t));
  offsets[0] = 0;

  block_ = block;
  map_ = &map;
  items_ = map.Items;
  count_ = count;
  epoch_ = CurrentEpoch;
  low_ = low;
  span_ = span;
  offsets_ = offsets;
  entries_ = entries;
  active_ = active;
  activeCount_ = activeCount;
  return true;
}

// Feeding every sequence in index order (FeedButton's plain walk) changes
// only sequences that begin with the button or hold a flag; every other one
// gives NoMatch and keeps its cleared flags. Among those touched, the
// completing ones are the enabled one-button sequences of this button and,
// without a time-out, the enabled sequences whose last flag is set and whose
// last button this is. The walk stops at the first of them and then clears
// every flag, so the outcome is: the lowest completing index, all flags
// cleared. Without a completion each touched sequence takes its step.
MatchResult SequenceIndex::Feed(SequenceMap& map, ButtonCode button, bool timedOut, Sequence** completed) {
  Sequence* items = map.Items;
  std::uint32_t first = None;
  bool partial = false;

  const std::uint32_t* one = entries_;
  const std::uint32_t* longer = entries_;
  const std::uint32_t* end = entries_;
  const std::uint32_t slot = static_cast<std::uint32_t>(button) - low_;  // wraps below low_
  if (slot < span_) {
    one = entries_ + offsets_[2 * slot];
    longer = entries_ + offsets_[2 * slot + 1];
    end = entries_ + offsets_[2 * slot + 2];
  }
  for (const std::uint32_t* p = one; p != longer; ++p) {
    if (items[*p].Action.IsEnabled()) {
      first = *p;  // the lowest of them: the slot is in index order
      break;
    }
  }

  // The attempts in progress take their step; those left without a flag
  // leave the list. A disabled sequence keeps its flags and its place.
  std::uint32_t kept = 0;
  for (std::uint32_t a = 0; a < activeCount_; ++a) {
    const std::uint32_t i = active_[a];
    Sequence& sequence = items[i];
    if (!sequence.Action.IsEnabled()) {
      active_[kept++] = i;
      continue;
    }
    const std::uint32_t n = sequence.Length;
    const ButtonCode* buttons = sequence.Buttons;
    std::uint8_t* flags = sequence.Progress;
    std::uint8_t any = 0;
    if (timedOut) {
      std::memset(flags, 0, n - 1);
    } else if (button == buttons[n - 1] && flags[n - 2] != 0) {
      if (i < first) first = i;
      active_[kept++] = i;  // its flags are cleared with all the others below
      continue;
    } else {
      for (std::uint32_t j = n - 2; j >= 1; --j) any |= flags[j] = (button == buttons[j] && flags[j - 1] != 0);
    }
    any |= flags[0] = (button == buttons[0]);
    if (any != 0) {
      active_[kept++] = i;
      partial = true;
    }
  }
  activeCount_ = kept;

  if (first != None) {
    for (std::uint32_t a = 0; a < activeCount_; ++a) {
      Sequence& sequence = items[active_[a]];
      std::memset(sequence.Progress, 0, sequence.Length - 1);
    }
    activeCount_ = 0;
    *completed = &items[first];
    return MatchResult::Complete;
  }

  // The longer sequences that begin with this button: their first flag is
  // set now. One still in the list took its step above and has it set
  // already; one with a cleared first flag held no flag at all.
  for (const std::uint32_t* p = longer; p != end; ++p) {
    Sequence& sequence = items[*p];
    if (!sequence.Action.IsEnabled()) continue;
    partial = true;
    if (sequence.Progress[0] == 0) {
      sequence.Progress[0] = 1;
      active_[activeCount_++] = *p;
    }
  }
  return partial ? MatchResult::Partial : MatchResult::NoMatch;
}
