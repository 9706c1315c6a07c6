/*
 * Creates, names and copies control sets on the heap, building each in steps and deleting a
 * half-built one when a step fails, so that a caller gets either a complete set or null.
 */
#include "model/control_set.h"

#include <new>

#include "model/owned_string.h"

ControlSet* ControlSet::CreateEmpty() { return new (std::nothrow) ControlSet; }

ControlSet* ControlSet::CreateNamed(const char* name) {
  ControlSet* set = CreateEmpty();
  if (set != nullptr && !set->Rename(name)) {
    delete set;
    return nullptr;
  }
  return set;
}

ControlSet* ControlSet::CreateCopy(const ControlSet& other) { return CreateCopy(other, other.Name); }

ControlSet* ControlSet::CreateCopy(const ControlSet& other, const char* name) {
  ControlSet* set = CreateNamed(name);
  if (set != nullptr && (!set->Keys.CopyFrom(other.Keys) || !set->Sequences.CopyFrom(other.Sequences))) {
    delete set;
    return nullptr;
  }
  return set;
}

ControlSet::~ControlSet() { ReleaseString(Name); }

bool ControlSet::Rename(const char* name) {
  // The duplicate is made before the old name is released, so `name` may be this set's own Name.
  char* copy;
  if (!DuplicateString(name, &copy)) return false;
  ReleaseString(Name);
  Name = copy;
  return true;
}

void ControlSet::ReplaceReference(std::int32_t from, std::int32_t to) {
  Keys.ReplaceReference(from, to);
  Sequences.ReplaceReference(from, to);
}
