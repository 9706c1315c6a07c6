// The one Windows file in storage: creating and moving the files of a save.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>

#include "storage/file_replace.h"

std::FILE* CreateNewFile(const char* path) {
  const int descriptor = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = _fdopen(descriptor, "wb");
  if (stream == nullptr) {
    // The file is ours and still empty.
    _close(descriptor);
    DeleteFileA(path);
  }
  return stream;
}

bool FlushToDisk(std::FILE* stream) { return _commit(_fileno(stream)) == 0; }

bool MoveFileOver(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool MoveFileToNewName(const char* from, const char* to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
  return MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH) != 0;
}
