// Writing a configuration: the bytes in memory, then the file in one step.
#pragma once

class ConfigWriter;
class ControlSetList;

// Appends the whole list in the current format to `out`. False when memory
// runs out.
bool SerializeConfiguration(const ControlSetList& list, ConfigWriter& out);
// The temporary file a save of `path` writes first, beside it and of the same
// length; null for an empty path or when memory runs out. The caller releases
// it with delete[].
char* TemporaryPathFor(const char* path);
