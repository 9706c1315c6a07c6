// Chooses a control set from the end of a process image path.
#pragma once

#include <cstdint>

class ConfigReader;
class ConfigWriter;

// Trivially copyable; a zeroed record is a cleared slot.
struct ProcessMapEntry {
  char* PathSuffix;  // owned or absent
  std::int32_t SetIndex;
};

class ProcessMap {
 public:
  std::int32_t Capacity = 0;
  std::int32_t Count = 0;
  ProcessMapEntry* Items = nullptr;

  ProcessMap() = default;
  ~ProcessMap();
  ProcessMap(const ProcessMap&) = delete;
  ProcessMap& operator=(const ProcessMap&) = delete;

  // Releases every suffix; Count becomes 0, Capacity and the array stay.
  void Clear();
  // The shared growth policy. False, with no change, when the capacity would
  // not fit or memory runs out.
  bool Reserve(std::int64_t n, bool grow);
  // A new entry at the end holding a copy of `suffix`; null, with no change,
  // for an absent suffix, a negative index, or when memory runs out.
  ProcessMapEntry* Add(const char* suffix, std::int32_t index);
  ProcessMapEntry* GetItem(std::int32_t index) { return (index >= 0 && index < Count) ? &Items[index] : nullptr; }
  const ProcessMapEntry* GetItem(std::int32_t index) const {
    return (index >= 0 && index < Count) ? &Items[index] : nullptr;
  }
  // The first entry whose suffix ends the path (an absent suffix ends every
  // one), else -1; Lookup gives its SetIndex.
  std::int32_t FindRow(const char* imagePath) const;
  std::int32_t Lookup(const char* imagePath) const;
  static bool SuffixMatches(const char* path, const char* suffix);
  void ReplaceReference(std::int32_t from, std::int32_t to);
  // Deep copy. False, with this map unchanged, when memory runs out.
  bool CopyFrom(const ProcessMap& other);
  // Exchanges the whole contents of two maps.
  void Swap(ProcessMap& other);

  bool Read(ConfigReader& file, std::uint8_t version);  // storage/
  bool Write(ConfigWriter& file) const;                 // storage/
};
