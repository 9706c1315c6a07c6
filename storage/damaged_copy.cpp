// Keeping a configuration file the reader refused: a byte-for-byte copy
// beside it under a name nothing there has, before a save replaces it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/control_set_list.h"
#include "storage/file_replace.h"

namespace {
// Enough for every copy anyone keeps; beyond it the folder is full of them.
constexpr int MostCopies = 9999;
constexpr std::size_t CopyBlock = 64 * 1024;

// Where the extension of the file name in `path` starts: its last dot, when
// that is not the name's first character; else the end.
std::size_t ExtensionStart(const char* path, std::size_t length) {
  std::size_t name = 0;
  for (std::size_t i = 0; i < length; ++i)
    if (path[i] == '/' || path[i] == '\\') name = i + 1;
  for (std::size_t i = length; i > name + 1; --i)
    if (path[i - 1] == '.') return i - 1;
  return length;
}

// "stem.damaged.ext" for the first copy, "stem.damaged-N.ext" after it.
void CopyName(char* out, const char* path, std::size_t length, std::size_t extension, int number) {
  std::memcpy(out, path, extension);
  char* at = out + extension;
  at += number == 1 ? std::sprintf(at, ".damaged") : std::sprintf(at, ".damaged-%d", number);
  std::memcpy(at, path + extension, length - extension + 1);
}

// Copies every byte of `from` to `to`, then pushes them to the disk. False
// with errno at the first step that fails.
bool CopyBytes(std::FILE* from, std::FILE* to) {
  std::uint8_t* block = new (std::nothrow) std::uint8_t[CopyBlock];
  if (block == nullptr) {
    errno = ENOMEM;
    return false;
  }
  bool copied = true;
  for (;;) {
    errno = 0;
    const std::size_t read = std::fread(block, 1, CopyBlock, from);
    if (read > 0 && !WriteAndFlush(to, block, read)) {
      copied = false;
      break;
    }
    if (read < CopyBlock) {
      if (std::ferror(from)) {
        if (errno == 0) errno = EIO;
        copied = false;
      }
      break;
    }
  }
  delete[] block;
  return copied && std::fflush(to) == 0 && FlushToDisk(to);
}
}  // namespace

bool KeepDamagedCopy(const char* path, char*& keptPath) {
  keptPath = nullptr;
  if (path == nullptr || path[0] == '\0') {
    errno = ENOENT;
    return false;
  }
  std::FILE* source = OpenForReading(path);
  if (source == nullptr) {
    if (errno == 0) errno = ENOENT;
    return false;
  }
  const std::size_t length = std::strlen(path);
  const std::size_t extension = ExtensionStart(path, length);
  char* name = new (std::nothrow) char[length + sizeof ".damaged-9999"];
  if (name == nullptr) {
    std::fclose(source);
    errno = ENOMEM;
    return false;
  }
  // A name that is taken is passed over, never opened; any other reason
  // ends the search.
  std::FILE* copy = nullptr;
  for (int number = 1; copy == nullptr && number <= MostCopies; ++number) {
    CopyName(name, path, length, extension, number);
    copy = CreateNewFile(name);
    if (copy == nullptr && errno != EEXIST) break;
  }
  if (copy == nullptr) {
    const int reason = errno;
    std::fclose(source);
    delete[] name;
    errno = reason;
    return false;
  }

  // The copy is as private as the file it keeps.
  bool kept = MatchModeOf(copy, path) && CopyBytes(source, copy);
  int reason = kept ? 0 : errno;
  kept = std::fclose(copy) == 0 && kept;
  if (!kept && reason == 0) reason = errno;
  std::fclose(source);
  if (!kept) {
    // The copy is the one made here, so it may go.
    RemoveFile(name);
    delete[] name;
    errno = reason;
    return false;
  }
  keptPath = name;
  return true;
}
