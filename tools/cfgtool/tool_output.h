// Where cfgtool's writers put what they write: a file through the safe save,
// or standard output for the name "-".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class ControlSetList;

// "-" names standard output (and, for import's TEXT, standard input).
bool IsStandardStream(const char* path);

// Writes the bytes to `out` unchanged (binary mode on Windows, where text
// mode would end every line with CR LF) and flushes. False with errno set
// when they were not all written.
bool WriteBinary(std::FILE* out, const void* data, std::size_t size);

// Says why a safe save of `path` (errno `reason`) wrote nothing: a folder is
// never replaced, an existing file only with --force, else the system's reason.
void ReportSaveFailure(std::FILE* err, const char* path, bool force, int reason);

// Writes `size` bytes to `path` with the plug-in's safe save (WriteFileSafely)
// and never in place of anything but a regular file, or to `out` unchanged
// for "-" (a failed write there is told by FinishOutput). Returns CfgToolOk,
// or CfgToolRefused after saying why on `err`.
int WriteToolOutput(const char* path, const void* data, std::size_t size, bool force, std::FILE* out, std::FILE* err);

// Writes `list` as a configuration file to `path`, or to `out` for "-".
// Refuses, writing nothing, what the readers would refuse: a file larger than
// MaxConfigFileSize (CfgToolBadText). Returns CfgToolOk, or CfgToolRefused
// when the file was not written, after saying why on `err`.
int WriteConfiguration(const ControlSetList& list, const char* path, bool force, std::FILE* out, std::FILE* err);

// The end of every command: output that could not be written (a full disk, a
// closed pipe) is said on `err` and turns a status of CfgToolOk into
// CfgToolRefused, so that a redirected dump never passes for done.
int FinishOutput(int status, std::FILE* out, std::FILE* err);
