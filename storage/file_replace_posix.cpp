#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "storage/file_replace.h"

std::FILE* OpenForReading(const char* path) { return std::fopen(path, "rb"); }

std::FILE* CreateNewFile(const char* path) {
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    // The file is ours and still empty.
    close(descriptor);
    unlink(path);
  }
  return stream;
}

bool FlushToDisk(std::FILE* stream) { return fsync(fileno(stream)) == 0; }

bool MoveFileOver(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool MoveFileToNewName(const char* from, const char* to) {
  // link() refuses an existing name, rename() would replace it.
  if (link(from, to) != 0) return false;
  // The file is in place already; a left-over second name is no failure.
  unlink(from);
  return true;
}

bool RemoveFile(const char* path) { return unlink(path) == 0; }
