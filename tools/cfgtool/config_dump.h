// The readable form of a configuration file.
#pragma once

#include <cstdio>

// Writes the version, every set (name, timeout, suppress mode, the key-map
// entries in use, the sequences), the current index and the process map of
// the file at `path` to `out`. A file that does not load is reported at the
// end with what went wrong and its byte offset, after whatever could be
// read. Anything but a regular file (a directory, a FIFO) is refused
// without being opened. Returns true when the file loaded completely.
bool DumpConfiguration(const char* path, std::FILE* out);
