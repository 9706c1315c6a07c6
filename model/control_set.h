// A named mapping profile: a key map and a sequence map.
#pragma once

#include <cstdint>

#include "model/key_map.h"
#include "model/sequence_map.h"

class ControlSet {
 public:
  char* Name = nullptr;  // owned or absent
  KeyMap Keys;
  SequenceMap Sequences;

  // Each returns a new set that the caller owns (release with delete), or
  // null when memory runs out.
  static ControlSet* CreateEmpty();
  static ControlSet* CreateNamed(const char* name);
  static ControlSet* CreateCopy(const ControlSet& other);
  static ControlSet* CreateCopy(const ControlSet& other, const char* name);

  ~ControlSet();
  ControlSet(const ControlSet&) = delete;
  ControlSet& operator=(const ControlSet&) = delete;

  // Stores a copy of `name` (absent when null). False, with the old name
  // kept, when memory runs out.
  bool Rename(const char* name);
  void ReplaceReference(std::int32_t from, std::int32_t to);

  bool Read(ConfigReader& file, std::uint8_t version);  // storage/
  bool Write(ConfigWriter& file) const;                 // storage/

  // Feeds a Pushed button to the sequences (model/sequence_matching.cpp).
  // Returns the suppress decision; `*completed` is always written.
  bool FeedSequence(ButtonCode button, std::uint32_t now, Sequence** completed);

 private:
  ControlSet() = default;
};
