// Writing a configuration: the bytes in memory, then the file in one step.
#pragma once

class ConfigWriter;
class ControlSetList;

// Appends the whole list in the current format to `out`. False when memory
// runs out.
bool SerializeConfiguration(const ControlSetList& list, ConfigWriter& out);
