#include "model/sequence_index.h"

#include <cstring>
#include <limits>
#include <new>

#include "model/sequence_map.h"

std::uint64_t SequenceIndex::CurrentEpoch = 1;

void RetireSequenceIndexes() { ++SequenceIndex::CurrentEpoch; }

namespace {
bool AnyFlag(const Sequence& sequence) {
  for (std::uint32_t j = 0; j + 1 < sequence.Length; ++j)
    if (sequence.Progress[j] != 0) return true;
  return false;
}

}  // namespace

void SequenceIndex::Release() {
  delete[] block_;
  block_ = nullptr;
  items_ = nullptr;
  count_ = 0;
  epoch_ = 0;
  span_ = 0;
  activeCount_ = 0;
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
  // The offsets, then the entries and the active list, pointer aligned.
  const std::size_t offsetWords = 2 * static_cast<std::size_t>(span) + 1;
  const std::size_t offsetBytes =
      (offsetWords * sizeof(std::uint32_t) + sizeof(Sequence*) - 1) / sizeof(Sequence*) * sizeof(Sequence*);
  const std::uint64_t pointers = static_cast<std::uint64_t>(covered) + longer;
  if (pointers > (std::numeric_limits<std::size_t>::max() - offsetBytes) / sizeof(Sequence*)) return false;
  std::uint8_t* block =
      new (std::nothrow) std::uint8_t[offsetBytes + static_cast<std::size_t>(pointers) * sizeof(Sequence*)]();
  if (block == nullptr) return false;
  std::uint32_t* offsets = reinterpret_cast<std::uint32_t*>(block);
  Sequence** entries = reinterpret_cast<Sequence**>(block + offsetBytes);
  Sequence** active = entries + covered;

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
    entries[offsets[slotOf(sequence)]++] = &sequence;
    // Flags carried over by a copy are progress like any other.
    if (sequence.Length >= 2 && AnyFlag(sequence)) active[activeCount++] = &sequence;
  }
  if (span > 0) std::memmove(offsets + 1, offsets, 2 * span * sizeof(std::uint32_t));
  offsets[0] = 0;

  block_ = block;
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
