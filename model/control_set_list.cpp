/*
 * Owns the control sets through an array of pointers, so growth moves the slots but not the sets,
 * and a pointer to a set stays valid until that set is destroyed. AddNamed and AddCopy look the
 * name up first, then put the new set in the next free slot. Sets and process map refer to sets by
 * index, so Delete renumbers those references before it closes the gap.
 */
#include "model/control_set_list.h"

#include <new>
#include <utility>

#include "model/growth.h"
#include "model/owned_string.h"

namespace {
void DestroySet(ControlSet*& set) {
  delete set;
  set = nullptr;
}
}  // namespace

ControlSetList::~ControlSetList() {
  Clear();
  delete[] Items;
  Items = nullptr;
  Capacity = 0;
}

void ControlSetList::Clear() {
  for (std::int32_t i = 0; i < Count; ++i) DestroySet(Items[i]);
  Count = 0;
  Current = 0;
}

std::int32_t ControlSetList::FindByName(const char* name) const {
  for (std::int32_t i = 0; i < Count; ++i) {
    const char* other = Items[i]->Name;
    if (name == nullptr || other == nullptr) {
      // With at least one side absent, the pointers are equal only when both are null.
      if (name == other) return i;
    } else if (EqualIgnoringAsciiCase(name, other)) {
      return i;
    }
  }
  return -1;
}

void ControlSetList::SetCurrent(std::int32_t index) {
  if (index >= 0 && index < Count) Current = index;
}

bool ControlSetList::Reserve(std::int64_t n, bool grow) {
  if (!ReserveSlots(Items, Capacity, Count, n, grow, DestroySet)) return false;
  // A shrink can drop the current set: with five sets and Current 4, Reserve(3, false) keeps three
  // sets and Current becomes 0.
  if (Current >= Count) Current = 0;
  return true;
}

ControlSet* ControlSetList::AddNamed(const char* name) {
  if (FindByName(name) >= 0) return nullptr;
  // The sum is made in 64 bits so that it cannot overflow Count's type; ReserveSlots then refuses
  // a capacity that does not fit.
  if (!Reserve(static_cast<std::int64_t>(Count) + 1, true)) return nullptr;
  ControlSet* set = ControlSet::CreateNamed(name);
  if (set != nullptr) Items[Count++] = set;
  return set;
}

ControlSet* ControlSetList::AddCopy(const char* name, const ControlSet& source) {
  if (FindByName(name) >= 0) return nullptr;
  // Copy before reserving: `source` may live in this list, and a copy that
  // fails should leave the list untouched.
  ControlSet* set = ControlSet::CreateCopy(source, name);
  if (set == nullptr) return nullptr;
  if (!Reserve(static_cast<std::int64_t>(Count) + 1, true)) {
    delete set;
    return nullptr;
  }
  Items[Count++] = set;
  return set;
}

bool ControlSetList::Delete(std::int32_t index) {
  if (index < 0 || index >= Count) return false;
  // Ascending order moves each reference once: deleting set 1 of four turns 2 into 1, then 3 into
  // 2, whereas descending order would carry a 3 down to 1. This must precede the decrement of
  // Count, because ReplaceReference ignores indexes outside the list.
  for (std::int32_t j = index + 1; j < Count; ++j) ReplaceReference(j, j - 1);
  DestroySet(Items[index]);
  for (std::int32_t j = index; j + 1 < Count; ++j) Items[j] = Items[j + 1];
  // After the shift the last two slots hold the same pointer; clearing the last keeps one owner
  // per set.
  Items[Count - 1] = nullptr;
  --Count;
  return true;
}

void ControlSetList::ReplaceReference(std::int32_t from, std::int32_t to) {
  if (from < 0 || from >= Count || to < 0 || to >= Count || from == to) return;
  for (std::int32_t i = 0; i < Count; ++i) Items[i]->ReplaceReference(from, to);
  Processes.ReplaceReference(from, to);
}

bool ControlSetList::CopyFrom(const ControlSetList& other) {
  if (&other == this) return true;
  // Build the whole copy aside, so that running out of memory leaves this
  // list as it was.
  ControlSet** items = nullptr;
  if (other.Capacity > 0) {
    items = new (std::nothrow) ControlSet*[other.Capacity]();
    if (items == nullptr) return false;
  }
  ProcessMap processes;
  ConfigSettings settings;
  bool copied = processes.CopyFrom(other.Processes) && settings.CopyFrom(other.Settings);
  for (std::int32_t i = 0; copied && i < other.Count; ++i) {
    items[i] = ControlSet::CreateCopy(*other.Items[i]);
    copied = items[i] != nullptr;
  }
  if (!copied) {
    // Slots not reached are still null from the value-initialisation, and deleting null does
    // nothing.
    for (std::int32_t i = 0; i < other.Count && items != nullptr; ++i) DestroySet(items[i]);
    delete[] items;
    return false;
  }
  // Nothing from here on can fail, so the old sets may go. The old process map and settings are
  // swapped into the locals and released with them.
  Clear();
  delete[] Items;
  Items = items;
  Count = other.Count;
  Capacity = other.Capacity;
  Current = other.Current;
  Processes.Swap(processes);
  Settings.Swap(settings);
  return true;
}

bool ControlSetList::IndexForMatching() {
  bool indexed = true;
  // The call stands before `&& indexed` so that a failure in one set does not skip the sets after
  // it.
  for (std::int32_t i = 0; i < Count; ++i) indexed = Items[i]->Sequences.IndexForMatching() && indexed;
  return indexed;
}

void ControlSetList::Swap(ControlSetList& other) {
  std::swap(Count, other.Count);
  std::swap(Capacity, other.Capacity);
  std::swap(Items, other.Items);
  std::swap(Current, other.Current);
  Processes.Swap(other.Processes);
  Settings.Swap(other.Settings);
}
