// The key map of a control set: one entry per button and event.
#pragma once

#include <cstdint>

#include "model/action.h"
#include "model/buttons.h"
#include "model/map.h"

struct KeyMapEntry {
  ButtonCode Button;
  ButtonEvent Event;
  ::Action Action;
};

// A fixed table of one entry per button and event, entry Button * 3 + Event.
class KeyMap final : public Map {
 public:
  KeyMapEntry Entries[KeyMapSize];

  KeyMap();  // every entry names its own position and holds a disabled NoAction
  ~KeyMap();
  KeyMap(const KeyMap&) = delete;
  KeyMap& operator=(const KeyMap&) = delete;

  bool Read(ConfigReader& file, std::uint8_t version) override;  // storage/
  bool Write(ConfigWriter& file) const override;                 // storage/
  void ReplaceReference(std::int32_t from, std::int32_t to) override;

  // The entry of a button and event, or null when button >= 60 or event >= 3.
  KeyMapEntry* GetEntry(std::uint8_t button, std::uint8_t event) {
    return (button < ButtonCount && event < EventCount) ? &Entries[button * EventCount + event] : nullptr;
  }
  const KeyMapEntry* GetEntry(std::uint8_t button, std::uint8_t event) const {
    return (button < ButtonCount && event < EventCount) ? &Entries[button * EventCount + event] : nullptr;
  }

  // Every entry becomes button 0, event 0, a disabled NoAction.
  void Clear();
  // Every entry names its own position again and holds a disabled NoAction,
  // as after construction.
  void Reset();
  // Returns false, with this map unchanged, when memory runs out.
  bool CopyFrom(const KeyMap& other);

 private:
  // Every entry's button and event become those of its position.
  void NamePositions();
  // Every action that owns strings releases them and becomes a NoAction.
  void ReleaseStrings();
};
