// What a push can change in a sequence map: for each button, the sequences
// that begin with it, and the list of sequences holding a progress flag.
// A push then touches those few sequences instead of every one.
#pragma once

#include <cstdint>

#include "model/buttons.h"

enum class MatchResult : std::uint8_t;
struct Sequence;
class SequenceMap;

class SequenceIndex {
 public:
  SequenceIndex() = default;
  ~SequenceIndex() { Release(); }
  SequenceIndex(const SequenceIndex&) = delete;
  SequenceIndex& operator=(const SequenceIndex&) = delete;

  // Indexes every sequence of `map` and marks each as covered. False, with
  // no index, when memory runs out or a record is not as the model makes
  // them (buttons exactly when Length > 0, flags exactly when Length > 1).
  bool Build(SequenceMap& map);
  void Release();
  // True while the index describes `map`, the map it is a member of, as it
  // is: built, with the same items and count, and no covered sequence's
  // buttons changed since.
  inline bool Covers(const SequenceMap& map) const;  // defined in sequence_map.h

  // FeedButton's work once the time-out is known: the same results, flags
  // and completed sequence as feeding every sequence in index order.
  MatchResult Feed(ButtonCode button, bool timedOut, Sequence** completed);  // model/sequence_matching.cpp
  // Every flag of the map has just been cleared.
  void ForgetProgress() { activeCount_ = 0; }
  // The sequences of two or more buttons holding a flag, in no particular
  // order (disabled ones among them keep theirs): what a push may advance.
  Sequence* const* Attempts() const { return active_; }
  std::uint32_t AttemptCount() const { return activeCount_; }

 private:
  // Raised whenever a covered sequence's buttons change. 64 bits: it never
  // comes round to an old index's value.
  static std::uint64_t CurrentEpoch;
  friend void RetireSequenceIndexes();

  std::uint8_t* block_ = nullptr;  // offsets, entries and the active list, one allocation
  const Sequence* items_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint64_t epoch_ = 0;
  // Buttons low_ to low_ + span_ - 1 begin some sequence. Those of button
  // low_ + k are entries_[offsets_[2k] .. offsets_[2k+1]) for one button and
  // entries_[offsets_[2k+1] .. offsets_[2k+2]) for more, each in index order.
  std::uint32_t low_ = 0;
  std::uint32_t span_ = 0;
  const std::uint32_t* offsets_ = nullptr;
  Sequence* const* entries_ = nullptr;
  // Exactly the sequences of two or more buttons with a flag set, in no
  // particular order.
  Sequence** active_ = nullptr;
  std::uint32_t activeCount_ = 0;
};

// A covered sequence's buttons changed: no index built so far is used again.
void RetireSequenceIndexes();
