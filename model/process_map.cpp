/*
 * Keeps an ordered table of path endings, each with the index of a control set, and answers a
 * lookup with the first row that matches. Order therefore decides: a short or empty suffix placed
 * early hides longer ones after it. The table owns its suffix strings, while the set indexes are
 * plain numbers that ReplaceReference rewrites when sets are renumbered.
 */
#include "model/process_map.h"

#include <cstring>
#include <new>
#include <utility>

#include "model/growth.h"
#include "model/owned_string.h"

namespace {
void ReleaseEntry(ProcessMapEntry& entry) {
  ReleaseString(entry.PathSuffix);
  entry.SetIndex = 0;
}
}  // namespace

ProcessMap::~ProcessMap() {
  Clear();
  delete[] Items;
  Items = nullptr;
  Capacity = 0;
}

void ProcessMap::Clear() {
  for (std::int32_t i = 0; i < Count; ++i) ReleaseEntry(Items[i]);
  Count = 0;
}

bool ProcessMap::Reserve(std::int64_t n, bool grow) {
  return ReserveSlots(Items, Capacity, Count, n, grow, ReleaseEntry);
}

ProcessMapEntry* ProcessMap::Add(const char* suffix, std::int32_t index) {
  if (index < 0 || suffix == nullptr) return nullptr;
  char* copy;
  if (!DuplicateString(suffix, &copy)) return nullptr;
  // Growth doubles the request, so adding to an empty map gives capacities 2, 6 and 14 as it
  // fills. It also moves the entries, so an entry pointer returned earlier is invalid afterwards.
  if (!Reserve(static_cast<std::int64_t>(Count) + 1, true)) {
    ReleaseString(copy);
    return nullptr;
  }
  ProcessMapEntry* entry = &Items[Count++];
  entry->PathSuffix = copy;
  entry->SetIndex = index;
  return entry;
}

bool ProcessMap::SuffixMatches(const char* path, const char* suffix) {
  const std::size_t p = std::strlen(path);
  const std::size_t s = std::strlen(suffix);
  if (s > p) return false;
  // For "myplay.exe" (10) and "Play.exe" (8) the tail starts at 2 and matches with case folded.
  // The comparison needs no path separator before the suffix.
  const char* tail = path + (p - s);
  for (std::size_t i = 0; i < s; ++i)
    if (FoldAsciiCase(tail[i]) != FoldAsciiCase(suffix[i])) return false;
  return true;
}

std::int32_t ProcessMap::FindRow(const char* imagePath) const {
  for (std::int32_t i = 0; i < Count; ++i) {
    // An absent suffix was an empty one before it was saved: it still
    // matches every path.
    const char* suffix = Items[i].PathSuffix != nullptr ? Items[i].PathSuffix : "";
    if (SuffixMatches(imagePath, suffix)) return i;
  }
  return -1;
}

std::int32_t ProcessMap::Lookup(const char* imagePath) const {
  const std::int32_t row = FindRow(imagePath);
  // -1 means that no row matched; a stored index cannot be mistaken for it as long as rows come
  // from Add, which refuses negative ones.
  return row < 0 ? -1 : Items[row].SetIndex;
}

void ProcessMap::ReplaceReference(std::int32_t from, std::int32_t to) {
  for (std::int32_t i = 0; i < Count; ++i)
    if (Items[i].SetIndex == from) Items[i].SetIndex = to;
}

bool ProcessMap::CopyFrom(const ProcessMap& other) {
  if (&other == this) return true;
  ProcessMap copy;
  if (other.Capacity > 0) {
    copy.Items = new (std::nothrow) ProcessMapEntry[other.Capacity]();
    if (copy.Items == nullptr) return false;
    copy.Capacity = other.Capacity;
    for (std::int32_t i = 0; i < other.Count; ++i) {
      if (!DuplicateString(other.Items[i].PathSuffix, &copy.Items[i].PathSuffix)) return false;
      copy.Items[i].SetIndex = other.Items[i].SetIndex;
      // Count follows each finished entry, so on a failed duplicate the destructor of `copy`
      // releases exactly the suffixes made so far.
      copy.Count = i + 1;
    }
  }
  copy.Count = other.Count;
  Swap(copy);
  return true;
}

void ProcessMap::Swap(ProcessMap& other) {
  std::swap(Capacity, other.Capacity);
  std::swap(Count, other.Count);
  std::swap(Items, other.Items);
}
