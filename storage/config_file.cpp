// Placeholder until the configuration file lands.
#include "model/control_set_list.h"

// Reading and writing the configuration both answer false at once, leaving the object, the reader
// and the writer untouched.
bool KeyMap::Read(ConfigReader&, std::uint8_t) { return false; }
bool KeyMap::Write(ConfigWriter&) const { return false; }
bool SequenceMap::Read(ConfigReader&, std::uint8_t) { return false; }
bool SequenceMap::Write(ConfigWriter&) const { return false; }
bool ControlSet::Read(ConfigReader&, std::uint8_t) { return false; }
bool ControlSet::Write(ConfigWriter&) const { return false; }
bool ProcessMap::Read(ConfigReader&, std::uint8_t) { return false; }
bool ProcessMap::Write(ConfigWriter&) const { return false; }
// On false, StartPlugin adds the "Default" set itself and, when ConfigPath is not empty, sets
// ConfigKeptAsidePending.
bool ControlSetList::Load(const char*) { return false; }
bool ControlSetList::Save(const char*) const { return false; }
