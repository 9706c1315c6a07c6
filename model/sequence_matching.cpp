// Recognising button sequences as they are pushed. Nothing here allocates:
// the progress flags exist from the moment a sequence's buttons are set.
#include <cstring>

#include "model/control_set.h"
#include "model/sequence_map.h"

bool SequenceMap::TimedOut(std::uint32_t now) const {
  // Across a wrap of the tick count the pause comes out one millisecond
  // short of the true difference: harmless, and the way it has always counted.
  const std::uint32_t pause = now >= LastTick ? now - LastTick : (0xFFFFFFFFu - LastTick) + now;
  return pause >= Timeout;
}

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

MatchResult SequenceMap::FeedButton(ButtonCode button, std::uint32_t now, Sequence** completed) {
  *completed = nullptr;
  const bool timedOut = TimedOut(now);
  LastTick = now;
  if (Index.Covers(*this)) return Index.Feed(*this, button, timedOut, completed);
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
    default:
      // Never, and any value only a file can hold.
      return false;
  }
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
