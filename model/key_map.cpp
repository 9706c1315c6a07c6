#include "model/map.h"

#include <new>

KeyMap::KeyMap() { Reset(); }

void KeyMap::Reset() {
  for (int i = 0; i < KeyMapSize; ++i) {
    Entries[i].Action.Destroy();
    Entries[i].Button = static_cast<ButtonCode>(i / EventCount);
    Entries[i].Event = static_cast<ButtonEvent>(i % EventCount);
  }
}

KeyMap::~KeyMap() {
  // Only the strings need releasing; the table goes with the map.
  for (KeyMapEntry& entry : Entries)
    if (entry.Action.Type == ActionType::RunProgram) entry.Action.Destroy();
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
  // Without strings to duplicate nothing can fail: copy in place.
  bool strings = false;
  for (const KeyMapEntry& entry : other.Entries) strings = strings || entry.Action.Type == ActionType::RunProgram;
  if (!strings) {
    for (int i = 0; i < KeyMapSize; ++i) {
      Entries[i].Action.Destroy();
      Entries[i] = other.Entries[i];
    }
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
