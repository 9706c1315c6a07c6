// The abstract map: what the key map and the sequence map of a control set
// have in common, so that storage/ reads and writes both alike.
#pragma once

#include <cstdint>

// The configuration file's reading cursor and writer (storage/config_stream.h).
class ConfigReader;
class ConfigWriter;

// Base of KeyMap and SequenceMap. Maps are members of a ControlSet and are
// never created or destroyed through this base.
class Map {
 public:
  virtual bool Read(ConfigReader& file, std::uint8_t version) = 0;
  virtual bool Write(ConfigWriter& file) const = 0;
  virtual void ReplaceReference(std::int32_t from, std::int32_t to) = 0;

 protected:
  Map() = default;
  ~Map() = default;
};
