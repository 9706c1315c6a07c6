#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "storage/file_replace.h"

namespace {

bool IsRegular(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return true;
  errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  return false;
}

}  // namespace

PathKind ExaminePath(const char* path, bool* isLink) {
  struct stat info {};
  const bool there = lstat(path, &info) == 0;
  const bool link = there && S_ISLNK(info.st_mode);
  if (isLink != nullptr) *isLink = link;
  if (!there || (link && stat(path, &info) != 0)) return PathKind::Missing;
  if (S_ISREG(info.st_mode)) return PathKind::Regular;
  if (S_ISDIR(info.st_mode)) return PathKind::Folder;
  if (S_ISFIFO(info.st_mode)) return PathKind::Fifo;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return PathKind::Device;
  return PathKind::Other;
}

bool ResolveSaveTarget(const char* path, char*& target) {
  target = nullptr;
  struct stat info {};
  // Nothing there (or nothing reachable): the save's own steps say why.
  if (lstat(path, &info) != 0) return (target = CopyPath(path)) != nullptr;
  if (!S_ISLNK(info.st_mode)) return IsRegular(info) && (target = CopyPath(path)) != nullptr;
  char* resolved = realpath(path, nullptr);  // follows every link; ENOENT for a link to nothing
  if (resolved == nullptr) return false;
  if (stat(resolved, &info) == 0 && IsRegular(info)) target = CopyPath(resolved);
  std::free(resolved);
  return target != nullptr;
}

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

bool MatchModeOf(std::FILE* stream, const char* target) {
  struct stat info {};
  if (stat(target, &info) != 0) return errno == ENOENT;
  const int descriptor = fileno(stream);
  // Owner first: a change of owner may clear the set-id bits the mode then
  // restores. Only a privileged process may give a file away; the group may
  // still be one the user is in.
  if (fchown(descriptor, info.st_uid, info.st_gid) != 0) {
    if (errno != EPERM) return false;
    if (fchown(descriptor, static_cast<uid_t>(-1), info.st_gid) != 0 && errno != EPERM) return false;
  }
  return fchmod(descriptor, info.st_mode & 07777) == 0;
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
