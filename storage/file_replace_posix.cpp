#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "storage/file_replace.h"

namespace {

// A regular file that its owner may write: the one kind a save replaces.
// Root may write anything, so the owner's write bit is read, not access().
bool IsReplaceable(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if ((info.st_mode & S_IWUSR) == 0) {
    errno = EROFS;
    return false;
  }
  return true;
}

// The folder part of `path` ("." for a bare name, "/" for the root).
char* FolderOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return CopyPath(".");
  if (slash == path) return CopyPath("/");
  const std::size_t length = static_cast<std::size_t>(slash - path);
  char* folder = new (std::nothrow) char[length + 1];
  if (folder == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(folder, path, length);
  folder[length] = '\0';
  return folder;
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
  if (!S_ISLNK(info.st_mode)) return IsReplaceable(info) && (target = CopyPath(path)) != nullptr;
  char* resolved = realpath(path, nullptr);  // follows every link; ENOENT for a link to nothing
  if (resolved == nullptr) return false;
  if (stat(resolved, &info) == 0 && IsReplaceable(info)) target = CopyPath(resolved);
  std::free(resolved);
  return target != nullptr;
}

std::uint32_t LinkCount(const char* path) {
  struct stat info {};
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint32_t>(info.st_nlink);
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

bool WriteAndFlush(std::FILE* stream, const void* data, std::size_t size) {
  errno = 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, stream) == size;
  return std::fflush(stream) == 0 && written;
}

bool FlushToDisk(std::FILE* stream) { return fsync(fileno(stream)) == 0; }

bool TruncateFile(std::FILE* stream, std::uint64_t size) {
  return std::fflush(stream) == 0 && ftruncate(fileno(stream), static_cast<off_t>(size)) == 0;
}

namespace {

// The lock is held until the stream closes (or the process ends, however it
// ends). A file system without locks still saves: only the sweep of
// leftovers could then take this file for one, and the save would fail,
// not damage anything.
// Besides its last bytes, the file bears the mark as an extended attribute
// from before it has a name until after it took the target's place: the
// last bytes must come off before the move, the attribute need not, so a
// file of this name never lacks both. A file system without such
// attributes has the last bytes alone.
constexpr char MarkAttribute[] = "user.tobrelfin";
constexpr char MarkAttributeValue[] = "unfinished save";

bool HoldAndMark(int descriptor, const char* mark, std::size_t markSize) {
  fsetxattr(descriptor, MarkAttribute, MarkAttributeValue, sizeof MarkAttributeValue - 1, 0);
  flock(descriptor, LOCK_EX);
  return write(descriptor, mark, markSize) == static_cast<ssize_t>(markSize);
}

bool HasMarkAttribute(int descriptor) {
  char value[sizeof MarkAttributeValue];
  const ssize_t length = fgetxattr(descriptor, MarkAttribute, value, sizeof value);
  return length == static_cast<ssize_t>(sizeof MarkAttributeValue - 1) &&
         std::memcmp(value, MarkAttributeValue, sizeof MarkAttributeValue - 1) == 0;
}

std::FILE* StreamOf(int descriptor, const char* path) {
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    // The file is ours and holds nothing but the mark.
    close(descriptor);
    unlink(path);
    errno = ENOMEM;
  }
  return stream;
}

}  // namespace

void ForgetMark(std::FILE* stream) { fremovexattr(fileno(stream), MarkAttribute); }

std::FILE* CreateMarkedFile(const char* path, const char* mark, std::size_t markSize) {
#ifdef O_TMPFILE
  // Made nameless in the folder, marked and locked, then named: a kill
  // never leaves an unmarked file of that name.
  if (char* folder = FolderOf(path)) {
    const int descriptor = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    delete[] folder;
    if (descriptor >= 0) {
      char self[48];
      std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
      if (HoldAndMark(descriptor, mark, markSize) && linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0)
        return StreamOf(descriptor, path);
      const int reason = errno;
      close(descriptor);
      errno = reason;
      // A name that is taken, or a disk that is full, is the answer; where
      // /proc is missing the file is made by name below.
      if (reason != ENOENT && reason != EPERM && reason != EXDEV) return nullptr;
    }
  }
#endif
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  if (!HoldAndMark(descriptor, mark, markSize)) {
    const int reason = errno;
    close(descriptor);
    unlink(path);
    errno = reason;
    return nullptr;
  }
  return StreamOf(descriptor, path);
}

bool RemoveLeftover(const char* path, const char* mark, std::size_t markSize) {
  // Not through a link, and never blocking on a FIFO of that name.
  const int descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info {};
  bool leftover = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  if (leftover && !HasMarkAttribute(descriptor)) {
    char tail[256];
    leftover = info.st_size >= static_cast<off_t>(markSize) && markSize <= sizeof tail &&
               pread(descriptor, tail, markSize, info.st_size - static_cast<off_t>(markSize)) ==
                   static_cast<ssize_t>(markSize) &&
               std::memcmp(tail, mark, markSize) == 0;
  }
  // The name must still be this file: another save may have swept it and
  // made a new one of that name meanwhile.
  struct stat now {};
  leftover = leftover && lstat(path, &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino;
  const bool removed = leftover && unlink(path) == 0;
  close(descriptor);
  return removed;
}

bool SyncFolderOf(const char* path) {
  char* folder = FolderOf(path);
  if (folder == nullptr) return false;
  const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  delete[] folder;
  if (descriptor < 0) return false;
  bool synced = fsync(descriptor) == 0;
  // Some file systems cannot sync a folder at all; nothing more can be done there.
  if (!synced && (errno == EINVAL || errno == ENOTSUP || errno == EROFS)) synced = true;
  const int reason = errno;
  close(descriptor);
  errno = reason;
  return synced;
}

bool MoveFileOver(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool MoveFileToNewName(const char* from, const char* to) {
  // link() refuses an existing name, rename() would replace it.
  if (link(from, to) != 0) return false;
  // The file is in place already; a left-over second name is no failure.
  unlink(from);
  return true;
}

bool RemoveFile(const char* path) { return unlink(path) == 0; }
