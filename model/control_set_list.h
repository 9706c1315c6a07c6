// Every control set of a configuration, the current index, the process map
// and the settings.
#pragma once

#include <cstdint>

#include "model/config_settings.h"
#include "model/control_set.h"
#include "model/process_map.h"

class ControlSetList {
 public:
  std::int32_t Count = 0;
  std::int32_t Capacity = 0;
  ControlSet** Items = nullptr;  // each slot below Count owns its set; the others are null
  std::int32_t Current = 0;
  ProcessMap Processes;
  ConfigSettings Settings;

  ControlSetList() = default;
  ~ControlSetList();
  ControlSetList(const ControlSetList&) = delete;
  ControlSetList& operator=(const ControlSetList&) = delete;

  // Destroys every set; Count and Current become 0, Capacity, Processes and
  // Settings stay.
  void Clear();
  ControlSet* GetItem(std::int32_t index) const { return (index >= 0 && index < Count) ? Items[index] : nullptr; }
  // Index of the first set whose name equals `name`, ASCII case ignored; an
  // absent name matches only an absent one. -1 when there is none.
  std::int32_t FindByName(const char* name) const;
  void SetCurrent(std::int32_t index);
  // A new set at the end; null, with no change, when the name is taken or
  // memory runs out.
  ControlSet* AddNamed(const char* name);
  ControlSet* AddCopy(const char* name, const ControlSet& source);
  // Removes one set and lowers every reference to the sets above it.
  bool Delete(std::int32_t index);
  // Renames references from one existing set to another, in every set and in
  // the process map.
  void ReplaceReference(std::int32_t from, std::int32_t to);
  // Deep copy. False, with this list unchanged, when memory runs out.
  bool CopyFrom(const ControlSetList& other);
  // The shared growth policy. False, with no change, when the capacity would
  // not fit or memory runs out.
  bool Reserve(std::int64_t n, bool grow);

  // Indexes the sequences of every set for matching (SequenceMap). False
  // when one could not be built; that set matches without an index, with
  // the same outcome.
  bool IndexForMatching();
  // Exchanges the contents of two lists; no set moves in memory.
  void Swap(ControlSetList& other);

  bool Load(const char* path);        // storage/
  bool Save(const char* path) const;  // storage/
};

// What a load of the configuration file found.
enum class LoadOutcome : std::uint8_t {
  Complete,         // read whole
  Missing,          // no file there: the list is unchanged
  Partial,          // damaged or cut off: the list holds what could be read (maybe nothing)
  SettingsDamaged,  // every set and the process map read, the settings block after them
                    // damaged: the settings are at their defaults
  Unreadable,       // there, but it could not be opened or read (another program holds it,
                    // access is denied): the list is unchanged
};
// Loads `path` into `list` as ControlSetList::Load does and tells what it
// found: `reason` receives the system's reason (errno) when the file could
// not be opened or read, `setsRead` the number of sets read from it.
LoadOutcome LoadConfigurationFile(ControlSetList& list, const char* path, int& reason,
                                  std::int32_t& setsRead);  // storage/

// Copies the file at `path` byte for byte to a new file beside it, named
// after it with ".damaged" before its extension ("Tobrelfin.damaged.cfg",
// then "Tobrelfin.damaged-2.cfg", ...), so that a file the reader refused
// is kept before a save replaces it. Never replaces anything. `keptPath`
// (released with delete[]) receives the copy's path; false, with errno set
// (ENOENT when there is no file to keep) and nothing left behind, on failure.
bool KeepDamagedCopy(const char* path, char*& keptPath);  // storage/
