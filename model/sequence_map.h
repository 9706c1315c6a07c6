// Button sequences of a control set and their matching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/action.h"
#include "model/buttons.h"
#include "model/map.h"
#include "model/sequence_index.h"

enum class MatchResult : std::uint8_t { NoMatch = 0, Partial = 1, Complete = 2 };

enum class SuppressMode : std::uint8_t { Never = 0, OnComplete = 1, OnPartial = 2 };
constexpr int SuppressModeCount = 3;

constexpr std::uint32_t DefaultSequenceTimeout = 5000;

// The pause from the tick count `last` to `now`, as a map's timeout counts
// it. Across a wrap of the tick count it comes out one millisecond short of
// the true difference, which no timeout a user sets can notice.
constexpr std::uint32_t PauseBetween(std::uint32_t last, std::uint32_t now) {
  return now >= last ? now - last : (0xFFFFFFFFu - last) + now;
}

// Trivially copyable: sequences live by value inside their map's array and
// move bitwise when it is reallocated. A zeroed record is an empty sequence.
struct Sequence {
  std::uint32_t Length;
  // Set on every sequence a matching index covers. Changing such a
  // sequence's buttons retires the index (model/sequence_index.h).
  bool Indexed;
  // The buttons and flags live in their map's shared storage (a map read
  // from a file or copied whole), which the map releases, not the sequence.
  bool Pooled;
  ButtonCode* Buttons;     // Length codes, absent when Length is 0
  std::uint8_t* Progress;  // Length - 1 flags, absent when Length < 2
  ::Action Action;

  // Replaces the buttons with a copy of `codes` and gives cleared progress
  // flags; the action is untouched. False, with no change, when memory runs out.
  bool SetButtons(const ButtonCode* codes, std::uint32_t count);
  // Deep copy. False, with no change, when memory runs out.
  bool CopyFrom(const Sequence& source);
  // Releases buttons, flags and the action's strings; leaves an empty sequence.
  void Destroy();
  // How many buttons of an attempt in progress (Length >= 2, a progress
  // flag set) have matched: the highest progress flag set.
  std::uint32_t ButtonsMatched() const {
    std::uint32_t reached = Length - 1;
    while (reached > 1 && Progress[reached - 1] == 0) --reached;
    return reached;
  }

 private:
  void LeaveIndex();
};

class SequenceMap final : public Map {
 public:
  Sequence* Items = nullptr;
  std::uint32_t Capacity = 0;
  std::uint32_t Count = 0;
  std::uint32_t Timeout = DefaultSequenceTimeout;
  std::uint32_t LastTick = 0;
  SuppressMode Suppress = SuppressMode::OnPartial;

  SequenceMap() = default;
  ~SequenceMap();
  SequenceMap(const SequenceMap&) = delete;
  SequenceMap& operator=(const SequenceMap&) = delete;

  bool Read(ConfigReader& file, std::uint8_t version) override;  // storage/
  bool Write(ConfigWriter& file) const override;                 // storage/
  void ReplaceReference(std::int32_t from, std::int32_t to) override;

  Sequence* GetItem(std::uint32_t index) { return index < Count ? &Items[index] : nullptr; }
  const Sequence* GetItem(std::uint32_t index) const { return index < Count ? &Items[index] : nullptr; }
  // A new empty sequence at the end, or null when memory runs out.
  Sequence* Append();
  // Removes every sequence without buttons, keeping the order of the others.
  void Compact();
  // Destroys every sequence; Capacity, Timeout, Suppress and LastTick stay.
  void Clear();
  // The shared growth policy. False, with no change, when the capacity would
  // not fit or memory runs out.
  bool Reserve(std::int64_t n, bool grow);
  // Copies Count, Capacity, Timeout, Suppress and every sequence; LastTick
  // becomes 0. False, with this map unchanged, when memory runs out.
  bool CopyFrom(const SequenceMap& other);

  // Builds the index that lets a push touch only the sequences it can
  // change. Done when the live sets are built, never during a push. Every
  // operation above, and every change to a covered sequence's buttons, drops
  // the index; matching then walks every sequence, with the same outcome.
  // False, with no index, when memory runs out.
  bool IndexForMatching();
  bool IsIndexed() const { return Index.Covers(*this); }
  // The index, for the attempts in progress it lists: none when it was
  // never built or was dropped.
  const SequenceIndex& AttemptList() const { return Index; }

  // Matching (model/sequence_matching.cpp).
  bool TimedOut(std::uint32_t now) const;
  static MatchResult Match(Sequence& sequence, ButtonCode button, bool timedOut);
  // Feeds one Pushed button; `*completed` is always written.
  MatchResult FeedButton(ButtonCode button, std::uint32_t now, Sequence** completed);
  void ResetProgress();
  bool ShouldSuppress(MatchResult result) const;
  // The first sequence with the same button list, or null.
  Sequence* FindSequence(const Sequence& sequence);

 private:
  // Shared storage: a chain of blocks, each starting with a link to the
  // next and its size; bytes are handed out from the newest one.
  struct PoolBlock {
    PoolBlock* Next;
    std::size_t Size;
    std::size_t Used;
  };
  // `bytes` from the newest block of `pool`, which grows by a block of at
  // least `reserve` bytes when it must. Null when memory runs out.
  static std::uint8_t* Carve(PoolBlock*& pool, std::size_t bytes, std::size_t reserve) {
    if (pool == nullptr || pool->Size - pool->Used < bytes) return CarveFromNewBlock(pool, bytes, reserve);
    std::uint8_t* at = reinterpret_cast<std::uint8_t*>(pool + 1) + pool->Used;
    pool->Used += bytes;
    return at;
  }
  static std::uint8_t* CarveFromNewBlock(PoolBlock*& pool, std::size_t bytes, std::size_t reserve);
  static void ReleasePool(PoolBlock*& pool);
  // Gives `sequence`, an empty item, `count` codes (absent: zeros) and
  // cleared flags from `pool`. False, with no change, when memory runs out.
  // Reading and copying whole maps go this way: one allocation serves many
  // sequences. Inline: it runs once for every sequence of a file.
  static bool SetPooledButtons(PoolBlock*& pool, Sequence& sequence, const ButtonCode* codes, std::uint32_t count,
                               std::size_t reserve) {
    if (count == 0) return true;
    const std::size_t bytes = 2 * static_cast<std::size_t>(count) - 1;  // buttons, then one flag fewer
    if (bytes / 2 < count - 1) return false;                            // would not fit the address space
    std::uint8_t* storage = Carve(pool, bytes, reserve);
    if (storage == nullptr) return false;
    if (count == 2 && codes != nullptr) {
      // The usual sequence, without two library calls for three bytes.
      storage[0] = codes[0];
      storage[1] = codes[1];
      storage[2] = 0;
    } else {
      if (codes != nullptr)
        std::memcpy(storage, codes, count);
      else
        std::memset(storage, 0, count);
      std::memset(storage + count, 0, count - 1);
    }
    sequence.Length = count;
    sequence.Buttons = storage;
    sequence.Progress = count >= 2 ? storage + count : nullptr;
    sequence.Pooled = true;
    return true;
  }

  // Reads the run of short sequences without strings that starts here
  // straight from the bytes into empty slots (storage/). False, with the
  // reader failed, when memory runs out.
  bool ReadShortRun(ConfigReader& file, std::uint32_t count, std::size_t reserve);
  // Reads the one sequence record that starts here into a new last item, of
  // the `count` the header announced (storage/). False when reading stops
  // before the record: no byte of it is left, or memory runs out or its
  // length is damage (both fail the reader).
  bool ReadOneSequence(ConfigReader& file, std::uint8_t version, std::uint32_t count, std::size_t reserve);

  SequenceIndex Index;
  PoolBlock* Pool = nullptr;
};

bool SequenceIndex::Covers(const SequenceMap& map) const {
  // No index has epoch 0; the map's own changes release the index, and the
  // items and count are checked as well, for any change made around them.
  return epoch_ == CurrentEpoch && items_ == map.Items && count_ == map.Count;
}
