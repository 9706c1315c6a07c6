// Placeholder until sequence matching lands.
#include "model/control_set.h"
#include "model/sequence_map.h"

bool SequenceMap::TimedOut(std::uint32_t) const { return true; }
MatchResult SequenceMap::Match(Sequence&, ButtonCode, bool) { return MatchResult::NoMatch; }
MatchResult SequenceMap::FeedButton(ButtonCode, std::uint32_t now, Sequence** completed) {
  LastTick = now;
  *completed = nullptr;
  return MatchResult::NoMatch;
}
void SequenceMap::ResetProgress() {}
bool SequenceMap::ShouldSuppress(MatchResult) const { return false; }
Sequence* SequenceMap::FindSequence(const Sequence&) { return nullptr; }
bool ControlSet::FeedSequence(ButtonCode button, std::uint32_t now, Sequence** completed) {
  return Sequences.ShouldSuppress(Sequences.FeedButton(button, now, completed));
}
