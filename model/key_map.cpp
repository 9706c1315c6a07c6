#include "model/key_map.h"

#include <cstring>
#include <new>

KeyMap::KeyMap() { NamePositions(); }  // every action is constructed already

void KeyMap::Reset() {
  // The whole table at once: a large configuration holds a few hundred maps.
  ReleaseStrings();
  std::memset(static_cast<void*>(Entries), 0, sizeof Entries);
  NamePositions();
}

void KeyMap::NamePositions() {
  KeyMapEntry* entry = Entries;
  for (int button = 0; button < ButtonCount; ++button) {
    for (int event = 0; event < EventCount; ++event, ++entry) {
      entry->Button = static_cast<ButtonCode>(button);
      entry->Event = static_cast<ButtonEvent>(event);
    }
  }
}

KeyMap::~KeyMap() { ReleaseStrings(); }  // the table goes with the map

void KeyMap::ReleaseStrings() {
  for (KeyMapEntry& entry : Entries)
    if (OwnsStrings(entry.Action.Type)) entry.Action.Destroy();
}

void KeyMap::Clear() {
  for (KeyMapEntry& entry : Entries) {
    entry.Action.Destroy();
    entry.Button = 0;
    entry.Event = 0;
  }
}

bool KeyMap::CopyFrom(const KeyMap& other) {
  if (&other == this) return true;
  // Without strings to duplicate nothing can fail: the whole table at once,
  // once this map's own strings are released.
  bool strings = false;
  for (const KeyMapEntry& entry : other.Entries) strings |= OwnsStrings(entry.Action.Type);
  if (!strings) {
    ReleaseStrings();
    std::memcpy(static_cast<void*>(Entries), other.Entries, sizeof Entries);
    return true;
  }
  // Copy into a scratch table first so that running out of memory half-way
  // leaves this map as it was.
  KeyMap* scratch = new (std::nothrow) KeyMap;
  if (scratch == nullptr) return false;
  for (int i = 0; i < KeyMapSize; ++i) {
    scratch->Entries[i].Button = other.Entries[i].Button;
    scratch->Entries[i].Event = other.Entries[i].Event;
    if (!scratch->Entries[i].Action.CopyFrom(other.Entries[i].Action)) {
      delete scratch;
      return false;
    }
  }
  for (int i = 0; i < KeyMapSize; ++i) {
    Entries[i].Action.Destroy();
    Entries[i] = scratch->Entries[i];        // takes the copied strings over
    scratch->Entries[i].Action.Construct();  // so the scratch map owns nothing
  }
  delete scratch;
  return true;
}

void KeyMap::ReplaceReference(std::int32_t from, std::int32_t to) {
  for (KeyMapEntry& entry : Entries) entry.Action.ReplaceReference(from, to);
}
