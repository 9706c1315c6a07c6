// Reading a configuration file with an account of what went wrong, for the
// tools; ControlSetList::Load is the same reader without the account.
#pragma once

#include <cstddef>
#include <cstdint>

class ControlSetList;

// Files above this size are refused before anything is allocated for them. A
// real configuration of 300 sets with 300 sequences each is a few MB.
constexpr std::size_t MaxConfigFileSize = 64u * 1024u * 1024u;

struct LoadReport {
  // True when the load succeeded (the same result as the function returns).
  bool Complete;
  // Byte offset in the file of the field where reading went wrong; 0 when
  // Message is empty.
  std::uint64_t Offset;
  // Plain English, e.g. "the set count is 0", or with the system's reason,
  // "cannot open the file: No such file or directory". On success it may
  // still hold a remark about the file (bytes after the end); otherwise empty.
  char Message[160];
  // The system's reason (errno) when the file could not be opened or read
  // (ENOENT when it is not there); 0 otherwise.
  int ReadError;
  // True when every set and the process map were read: on success, and on
  // a failure that lies only in the settings block after them (the
  // settings then take their defaults).
  bool SetsWhole;
};

// Loads `path` (UTF-8) into `list` with the outcomes of ControlSetList::Load:
// the list is unchanged when the file cannot be used at all or holds not even
// the name of its first set, and keeps what was read when reading stops
// part-way. Only a file read whole, with no read past its end, loads
// successfully. `report` may be null.
bool LoadConfiguration(ControlSetList& list, const char* path, LoadReport* report);

// The same from bytes in memory (the fuzzer, the tests and cfgtool use it).
bool LoadConfigurationBytes(ControlSetList& list, const std::uint8_t* data, std::size_t size, LoadReport* report);

// The whole file in one new block the caller releases with delete[], its
// length in `*size`. Null, with a report, when the file cannot be opened or
// read or is larger than MaxConfigFileSize. `report` may be null.
std::uint8_t* ReadConfigurationFile(const char* path, std::size_t* size, LoadReport* report);
