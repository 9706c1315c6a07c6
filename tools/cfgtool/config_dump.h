// The readable form of a configuration file.
#pragma once

#include <cstdio>

struct CfgToolCall;

// Writes the version, every set (name, timeout, suppress mode, the key-map
// entries in use, the sequences), the current index and the process map of
// the file at `path` to `out`. What went wrong goes to `err`: a file that
// cannot be opened or read with the system's reason, one that does not load
// with what went wrong and its byte offset, after whatever could be read
// was shown. Anything but a regular file (a directory, a FIFO) is refused
// without being opened. Returns true when the file loaded completely.
bool DumpConfiguration(const char* path, std::FILE* out, std::FILE* err);

// What the path names when it is there but is not a regular file ("a
// directory", "a FIFO"): opening a FIFO blocks until someone writes, and a
// directory has no size to read. Null for a regular file, and for a path
// that cannot be examined (opening it then says what is wrong).
const char* NotARegularFile(const char* path);

// `cfgtool dump FILE`.
int RunDumpCommand(const CfgToolCall& call);
