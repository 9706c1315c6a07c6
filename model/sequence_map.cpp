#include <new>

#include "model/growth.h"
#include "model/sequence_map.h"

namespace {
// For the map's own removals, each of which drops the map's index itself:
// no other index covers the sequence, so none needs retiring.
void DestroySequence(Sequence& sequence) {
  sequence.Indexed = false;
  sequence.Destroy();
}
}  // namespace

SequenceMap::~SequenceMap() {
  Clear();
  delete[] Items;
}

void SequenceMap::Clear() {
  Index.Release();
  for (std::uint32_t i = 0; i < Count; ++i) DestroySequence(Items[i]);
  Count = 0;
}

bool SequenceMap::Reserve(std::int64_t n, bool grow) {
  const Sequence* items = Items;
  const std::uint32_t count = Count;
  if (!ReserveSlots(Items, Capacity, Count, n, grow, DestroySequence)) return false;
  if (Items != items || Count != count) Index.Release();
  return true;
}

bool SequenceMap::IndexForMatching() { return Index.Build(*this); }

Sequence* SequenceMap::Append() {
  if (!Reserve(static_cast<std::int64_t>(Count) + 1, true)) return nullptr;
  Index.Release();
  Sequence* sequence = &Items[Count];
  *sequence = Sequence{};  // the slot is empty already; this states it
  ++Count;
  return sequence;
}

void SequenceMap::Compact() {
  Index.Release();
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < Count; ++i) {
    if (Items[i].Length == 0) {
      DestroySequence(Items[i]);
    } else {
      if (kept != i) Items[kept] = Items[i];
      ++kept;
    }
  }
  // The slots from `kept` on were moved out or destroyed: leave them empty.
  for (std::uint32_t i = kept; i < Count; ++i) Items[i] = Sequence{};
  Count = kept;
}

bool SequenceMap::CopyFrom(const SequenceMap& other) {
  if (&other == this) return true;
  Sequence* items = nullptr;
  if (other.Capacity > 0) {
    items = new (std::nothrow) Sequence[other.Capacity]();
    if (items == nullptr) return false;
    for (std::uint32_t i = 0; i < other.Count; ++i) {
      if (!items[i].CopyFrom(other.Items[i])) {
        for (std::uint32_t j = 0; j < i; ++j) items[j].Destroy();
        delete[] items;
        return false;
      }
    }
  }
  Clear();  // drops the index too
  delete[] Items;
  Items = items;
  Capacity = other.Capacity;
  Count = other.Count;
  Timeout = other.Timeout;
  Suppress = other.Suppress;
  LastTick = 0;
  return true;
}

void SequenceMap::ReplaceReference(std::int32_t from, std::int32_t to) {
  for (std::uint32_t i = 0; i < Count; ++i) Items[i].Action.ReplaceReference(from, to);
}
