#include <unistd.h>

#include <cstdio>

#include "storage/file_replace.h"

bool FlushToDisk(std::FILE* stream) { return fsync(fileno(stream)) == 0; }

bool MoveFileOver(const char* from, const char* to) { return std::rename(from, to) == 0; }
