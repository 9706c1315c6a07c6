// The two file-system steps of a safe save that differ between systems.
#pragma once

#include <cstdio>

// Pushes the written bytes of an open stream to the disk (after fflush).
bool FlushToDisk(std::FILE* stream);

// Puts `from` in the place of `to` in one step, replacing an existing `to`.
// On failure both files are as they were.
bool MoveFileOver(const char* from, const char* to);
