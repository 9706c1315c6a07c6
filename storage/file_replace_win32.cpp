// The one Windows file in storage: the replacement step of a save.
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "storage/file_replace.h"

bool FlushToDisk(std::FILE* stream) { return _commit(_fileno(stream)) == 0; }

bool MoveFileOver(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
