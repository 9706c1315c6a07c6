// The file-system steps of a safe save that differ between systems. Paths
// are UTF-8 on every system. Each step that fails leaves the system's reason
// in errno.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "model/owned_string.h"

// What a path names, found without reading it (opening a FIFO to read can
// block): what both tools tell before they open or replace a path.
enum class PathKind : std::uint8_t { Missing, Regular, Folder, Fifo, Device, Other };
// What `path` names, through any symbolic links; `isLink`, when given, tells
// whether `path` itself is one. A link to nothing is Missing and a link. On
// Windows, where the attributes say nothing, the path is opened without any
// access right and its type read: under Wine a FIFO or a device has no
// attributes, and a Unix link to nothing is not listed; with `isLink` given,
// a name that is taken by nothing visible reads as such a link.
PathKind ExaminePath(const char* path, bool* isLink);

// How a message names what `kind` is when it is no file to read or write
// ("a folder", "a FIFO", ...); null for a regular file or nothing.
inline const char* SpecialPathKindName(PathKind kind) {
  switch (kind) {
    case PathKind::Missing:
    case PathKind::Regular:
      return nullptr;
    case PathKind::Folder:
      return "a folder";
    case PathKind::Fifo:
      return "a FIFO";
    case PathKind::Device:
    case PathKind::Other:
      break;
  }
  return "a device or other special file";
}

// Opens an existing file for reading in binary mode ("rb"); null when it
// cannot be opened.
std::FILE* OpenForReading(const char* path);

// Where a save that replaces `path` writes: `path` itself when it names a
// regular file or nothing; the regular file it names when it is a symbolic
// link, so that the link stays and the file is replaced in its own folder.
// False, with errno set (EISDIR for a folder, EINVAL for anything else, ENOENT
// for a link to nothing, EROFS for a read-only file), when `path` is, or
// links to, something that is not a regular file (a folder, a FIFO, a
// device) or a file the user made read-only (the read-only attribute on
// Windows, no write bit for its owner elsewhere): what the user protected is
// never replaced behind their back. `target` is released by the caller with
// delete[].
bool ResolveSaveTarget(const char* path, char*& target);

// How many names (hard links) the regular file at `path` has; 0 when it
// cannot be told. A save gives `path` a new file, so the other names keep
// the old one.
std::uint32_t LinkCount(const char* path);

// A copy of `path` that the caller releases with delete[]; null, with errno
// ENOMEM, when memory runs out, so that the save can say why it failed.
inline char* CopyPath(const char* path) {
  char* copy = nullptr;
  if (!DuplicateString(path, &copy)) errno = ENOMEM;
  return copy;
}

// Creates `path` as a new, empty file open for writing in binary mode, only
// if nothing of that name exists: an existing file is never opened, truncated
// or replaced. Null when the name is taken or the file cannot be created.
std::FILE* CreateNewFile(const char* path);

// Gives `stream`, a new file that is to replace `target`, the mode of
// `target` and, where the process may set them, its owner and group, so that
// a private file stays private. True, with the umask's mode left, when
// `target` does not exist.
bool MatchModeOf(std::FILE* stream, const char* target);

// Writes `size` bytes to `stream` and hands them to the system (fflush).
// False with the system's reason in errno (on Windows taken from the system
// error, which the C runtime does not always carry over: a full disk).
bool WriteAndFlush(std::FILE* stream, const void* data, std::size_t size);

// Pushes the written bytes of an open stream to the disk (after fflush).
bool FlushToDisk(std::FILE* stream);

// Cuts the file of `stream` (flushed) to its first `size` bytes.
bool TruncateFile(std::FILE* stream, std::uint64_t size);

// Creates `path` as CreateNewFile does, holding `mark` (its whole content
// for now) from the moment the name exists, and held as in use until the
// stream is closed, so that no other save takes it for an interrupted one's
// leftover: natively a lock, taken (with the mark written) before the file
// gets its name where the system allows it; on Windows the file is open
// without sharing its reading, which does the same. The stream is open for
// writing, positioned anywhere.
std::FILE* CreateMarkedFile(const char* path, const char* mark, std::size_t markSize);

// Takes the mark off a file CreateMarkedFile made, once it has been moved
// into place: natively an extended attribute that marks it besides its
// last bytes, which TruncateFile takes off before the move; nothing on
// Windows.
void ForgetMark(std::FILE* stream);

// Removes `path` when it is what an interrupted save left: a regular file
// (not a link) that no save holds open and that bears the mark of
// CreateMarkedFile: its last bytes are `mark`, or natively its extended
// attribute says so. True when it was removed; anything else is left
// exactly as it was.
bool RemoveLeftover(const char* path, const char* mark, std::size_t markSize);

// Pushes the names of the folder that holds `path` to the disk, so that a
// file just moved into it is there after a power cut. Natively fsync of the
// folder; on Windows a flush of the folder's handle (the move itself is
// written through). False with errno when the system reported a failure;
// a file system that cannot sync a folder is no failure.
bool SyncFolderOf(const char* path);

// Puts `from` in the place of `to` in one step, replacing an existing `to`.
// On failure both files are as they were.
bool MoveFileOver(const char* from, const char* to);

// Puts `from` at `to` only while nothing of the name `to` exists (a file, a
// folder, a link to nothing), decided by the file system in the same step.
// On failure both are as they were.
bool MoveFileToNewName(const char* from, const char* to);

// Removes a file this program created.
bool RemoveFile(const char* path);
