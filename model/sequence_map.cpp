#include <cstring>
#include <limits>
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
  // The array goes with the map: only what a sequence owns is released, and
  // no slot is emptied (a large map holds many thousands).
  for (std::uint32_t i = 0; i < Count; ++i) {
    Sequence& sequence = Items[i];
    if (!sequence.Pooled || OwnsStrings(sequence.Action.Type)) DestroySequence(sequence);
  }
  ReleasePool(Pool);
  delete[] Items;
}

void SequenceMap::Clear() {
  Index.Release();
  for (std::uint32_t i = 0; i < Count; ++i) DestroySequence(Items[i]);
  Count = 0;
  ReleasePool(Pool);
}

std::uint8_t* SequenceMap::CarveFromNewBlock(PoolBlock*& pool, std::size_t bytes, std::size_t reserve) {
  const std::size_t size = reserve > bytes ? reserve : bytes;
  if (size > std::numeric_limits<std::size_t>::max() - sizeof(PoolBlock)) return nullptr;
  // new[] of bytes is aligned for any object, the block header included.
  std::uint8_t* raw = new (std::nothrow) std::uint8_t[sizeof(PoolBlock) + size];
  if (raw == nullptr) return nullptr;
  PoolBlock* block = reinterpret_cast<PoolBlock*>(raw);
  *block = PoolBlock{pool, size, bytes};
  pool = block;
  return raw + sizeof(PoolBlock);
}

void SequenceMap::ReleasePool(PoolBlock*& pool) {
  while (pool != nullptr) {
    PoolBlock* next = pool->Next;
    delete[] reinterpret_cast<std::uint8_t*>(pool);
    pool = next;
  }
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
  PoolBlock* pool = nullptr;
  if (other.Capacity > 0) {
    items = new (std::nothrow) Sequence[other.Capacity]();
    if (items == nullptr) return false;
    // Every copied sequence's buttons and flags in one block.
    std::size_t bytes = 0;
    for (std::uint32_t i = 0; i < other.Count; ++i)
      if (other.Items[i].Length > 0) bytes += 2 * static_cast<std::size_t>(other.Items[i].Length) - 1;
    for (std::uint32_t i = 0; i < other.Count; ++i) {
      const Sequence& from = other.Items[i];
      Sequence& to = items[i];
      if (!to.Action.CopyFrom(from.Action) || !SetPooledButtons(pool, to, from.Buttons, from.Length, bytes)) {
        for (std::uint32_t j = 0; j <= i; ++j) items[j].Destroy();
        delete[] items;
        ReleasePool(pool);
        return false;
      }
      // Progress as it stands in the source; byte by byte, as most
      // sequences have one flag or a few.
      if (to.Progress != nullptr && from.Progress != nullptr)
        for (std::uint32_t j = 0; j + 1 < from.Length; ++j) to.Progress[j] = from.Progress[j];
    }
  }
  Clear();  // drops the index and the old storage too
  delete[] Items;
  Items = items;
  Pool = pool;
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
