// Recognising button sequences as they are pushed. Nothing here allocates:
// the progress flags exist from the moment a sequence's buttons are set.
#include <cstring>

#include "model/control_set.h"
#include "model/sequence_map.h"

bool SequenceMap::TimedOut(std::uint32_t now) const { return PauseBetween(LastTick, now) >= Timeout; }

MatchResult SequenceMap::Match(Sequence& sequence, ButtonCode button, bool timedOut) {
  // A disabled sequence neither matches nor loses its flags.
  if (!sequence.Action.IsEnabled()) return MatchResult::NoMatch;
  const std::uint32_t n = sequence.Length;
  if (n == 0 || sequence.Buttons == nullptr) return MatchResult::NoMatch;
  if (n == 1) return sequence.Buttons[0] == button ? MatchResult::Complete : MatchResult::NoMatch;
  std::uint8_t* flags = sequence.Progress;
  if (flags == nullptr) return MatchResult::NoMatch;  // never so after SetButtons; no crash if it were

  if (timedOut) {
    std::memset(flags, 0, n - 1);
  } else {
    // The caller clears the flags of the whole map after a completion.
    if (button == sequence.Buttons[n - 1] && flags[n - 2] != 0) return MatchResult::Complete;
    // Top down, so each flag still reads the old value of the one below.
    for (std::uint32_t j = n - 2; j >= 1; --j) flags[j] = (button == sequence.Buttons[j] && flags[j - 1] != 0);
  }
  flags[0] = button == sequence.Buttons[0];

  for (std::uint32_t j = 0; j + 1 < n; ++j) {
    if (flags[j] != 0) return MatchResult::Partial;
  }
  return MatchResult::NoMatch;
}

// The index's walk lives here, beside its one caller, so that the two
// compile as one.
// Feeding every sequence in index order (FeedButton's plain walk) changes
// only sequences that begin with the button or hold a flag; every other one
// gives NoMatch and keeps its cleared flags. Among those touched, the
// completing ones are the enabled one-button sequences of this button and,
// without a time-out, the enabled sequences whose last flag is set and whose
// last button this is. The walk stops at the first of them and then clears
// every flag, so the outcome is: the lowest completing index, all flags
// cleared. Without a completion each touched sequence takes its step.
// Sequences are compared by address, which follows their index.
MatchResult SequenceIndex::Feed(ButtonCode button, bool timedOut, Sequence** completed) {
  Sequence* first = nullptr;
  bool partial = false;

  Sequence* const* one = entries_;
  Sequence* const* longer = entries_;
  Sequence* const* end = entries_;
  const std::uint32_t slot = static_cast<std::uint32_t>(button) - low_;  // wraps below low_
  if (slot < span_) {
    one = entries_ + offsets_[2 * slot];
    longer = entries_ + offsets_[2 * slot + 1];
    end = entries_ + offsets_[2 * slot + 2];
  }
  for (Sequence* const* p = one; p != longer; ++p) {
    if ((*p)->Action.IsEnabled()) {
      first = *p;  // the lowest of them: the slot is in index order
      break;
    }
  }

  // The attempts in progress take their step; those left without a flag
  // leave the list. A disabled sequence keeps its flags and its place.
  // (Locals: stores through the flags could otherwise alias the members.)
  Sequence** const active = active_;
  const std::uint32_t activeCount = activeCount_;
  std::uint32_t kept = 0;
  std::size_t seen = 0;  // of the sequences that begin with the button
  for (std::uint32_t a = 0; a < activeCount; ++a) {
    Sequence* sequence = active[a];
    if (!sequence->Action.IsEnabled()) {
      active[kept++] = sequence;
      continue;
    }
    const std::uint32_t n = sequence->Length;
    const ButtonCode* buttons = sequence->Buttons;
    std::uint8_t* flags = sequence->Progress;
    // Of two buttons, the one flag is set: the sequence is in the list.
    if (!timedOut && button == buttons[n - 1] && (n == 2 || flags[n - 2] != 0)) {
      if (first == nullptr || sequence < first) first = sequence;
      active[kept++] = sequence;  // its flags are cleared with all the others below
      continue;
    }
    std::uint8_t any = 0;
    if (n > 2) {
      if (timedOut) {
        std::memset(flags + 1, 0, n - 2);
      } else {
        for (std::uint32_t j = n - 2; j >= 1; --j) any |= flags[j] = (button == buttons[j] && flags[j - 1] != 0);
      }
    }
    const std::uint8_t begins = button == buttons[0];
    flags[0] = begins;
    any |= begins;
    seen += begins;
    if (any != 0) {
      active[kept++] = sequence;
      partial = true;
    }
  }

  if (first != nullptr) {
    for (std::uint32_t a = 0; a < kept; ++a) {
      Sequence& cleared = *active[a];
      if (cleared.Length == 2)
        cleared.Progress[0] = 0;
      else
        std::memset(cleared.Progress, 0, cleared.Length - 1);
    }
    activeCount_ = 0;
    *completed = first;
    return MatchResult::Complete;
  }

  // The longer sequences that begin with this button: their first flag is
  // set now. One still in the list took its step above and has it set
  // already; one with a cleared first flag held no flag at all. When the
  // list held every one of them (the same button pushed again), none is left.
  if (seen == static_cast<std::size_t>(end - longer)) {
    activeCount_ = kept;
    return partial ? MatchResult::Partial : MatchResult::NoMatch;
  }
  for (Sequence* const* p = longer; p != end; ++p) {
    Sequence* sequence = *p;
    if (!sequence->Action.IsEnabled()) continue;
    partial = true;
    if (sequence->Progress[0] == 0) {
      sequence->Progress[0] = 1;
      active[kept++] = sequence;
    }
  }
  activeCount_ = kept;
  return partial ? MatchResult::Partial : MatchResult::NoMatch;
}

MatchResult SequenceMap::FeedButton(ButtonCode button, std::uint32_t now, Sequence** completed) {
  *completed = nullptr;
  const bool timedOut = TimedOut(now);
  LastTick = now;
  if (Index.Covers(*this)) return Index.Feed(button, timedOut, completed);
  // Without an index every sequence is fed, in index order.
  bool partial = false;
  for (std::uint32_t i = 0; i < Count; ++i) {
    switch (Match(Items[i], button, timedOut)) {
      case MatchResult::Complete:
        // One completion ends every attempt in the map and feeds no further sequence.
        ResetProgress();
        *completed = &Items[i];
        return MatchResult::Complete;
      case MatchResult::Partial:
        partial = true;
        break;
      case MatchResult::NoMatch:
        break;
    }
  }
  return partial ? MatchResult::Partial : MatchResult::NoMatch;
}

void SequenceMap::ResetProgress() {
  for (std::uint32_t i = 0; i < Count; ++i) {
    Sequence& sequence = Items[i];
    if (sequence.Length >= 2 && sequence.Progress != nullptr) std::memset(sequence.Progress, 0, sequence.Length - 1);
  }
  Index.ForgetProgress();
}

bool SequenceMap::ShouldSuppress(MatchResult result) const {
  switch (Suppress) {
    case SuppressMode::OnComplete:
      return result == MatchResult::Complete;
    case SuppressMode::OnPartial:
      return result == MatchResult::Partial || result == MatchResult::Complete;
    case SuppressMode::Never:
      return false;
  }
  return false;  // a value only a file can hold suppresses nothing, as Never
}

Sequence* SequenceMap::FindSequence(const Sequence& sequence) {
  for (std::uint32_t i = 0; i < Count; ++i) {
    const Sequence& candidate = Items[i];
    if (candidate.Length != sequence.Length) continue;
    if (candidate.Length == 0) return &Items[i];
    if (candidate.Buttons != nullptr && sequence.Buttons != nullptr &&
        std::memcmp(candidate.Buttons, sequence.Buttons, candidate.Length) == 0)
      return &Items[i];
  }
  return nullptr;
}

bool ControlSet::FeedSequence(ButtonCode button, std::uint32_t now, Sequence** completed) {
  return Sequences.ShouldSuppress(Sequences.FeedButton(button, now, completed));
}
