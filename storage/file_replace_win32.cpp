// The one Windows file in storage: opening, creating and moving the files of
// a load and a save. Paths arrive as UTF-8 and go to the system as wide
// characters, so that a folder the ANSI code page cannot name still works.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

#include "storage/file_replace.h"

namespace {

// The path as wide characters, released by the caller with delete[]; null
// (errno set) when memory runs out or the path is empty. Bytes that are not
// UTF-8 are read in the ANSI code page, as older callers pass them.
wchar_t* WidePath(const char* path) {
  if (path == nullptr || path[0] == '\0') {
    errno = ENOENT;
    return nullptr;
  }
  UINT codePage = CP_UTF8;
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (length == 0) {
    codePage = CP_ACP;
    length = MultiByteToWideChar(codePage, 0, path, -1, nullptr, 0);
  }
  if (length == 0) {
    errno = EINVAL;
    return nullptr;
  }
  wchar_t* wide = new (std::nothrow) wchar_t[length];
  if (wide == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  MultiByteToWideChar(codePage, 0, path, -1, wide, length);
  return wide;
}

// The errno value of the system error codes a file step meets.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    // Another program has the file open without sharing it (a backup, a
    // sync client, a virus scanner): in use, which the messages say apart.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    default:
      return EIO;
  }
}

// ErrnoOf for a step on `wide`: a path the system found nothing at because
// it is longer than MAX_PATH says so (ENAMETOOLONG) rather than "No such
// file or directory".
int ErrnoOfPath(DWORD error, const wchar_t* wide) {
  const int reason = ErrnoOf(error);
  if (reason != ENOENT && error != ERROR_INVALID_NAME) return reason;
  if (std::wcsncmp(wide, L"\\\\?\\", 4) == 0) return reason;
  const DWORD full = GetFullPathNameW(wide, 0, nullptr, nullptr);
  return (full > MAX_PATH || std::wcslen(wide) >= MAX_PATH) ? ENAMETOOLONG : reason;
}

bool Moved(const char* from, const char* to, DWORD flags) {
  wchar_t* wideFrom = WidePath(from);
  wchar_t* wideTo = wideFrom != nullptr ? WidePath(to) : nullptr;
  bool moved = false;
  if (wideTo != nullptr) {
    moved = MoveFileExW(wideFrom, wideTo, flags) != 0;
    if (!moved) {
      errno = ErrnoOfPath(GetLastError(), wideTo);
      // A target another program holds open without sharing its deletion
      // refuses the move as access denied: say it is in use, as it is.
      if (errno == EACCES) {
        const HANDLE held = CreateFileW(wideTo, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (held != INVALID_HANDLE_VALUE)
          CloseHandle(held);
        else if (GetLastError() == ERROR_SHARING_VIOLATION)
          errno = EBUSY;
      }
    }
  }
  delete[] wideFrom;
  delete[] wideTo;
  return moved;
}

// The path as UTF-8, released by the caller with delete[]; null when memory
// runs out.
char* Utf8Path(const wchar_t* path) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
  char* narrow = length > 0 ? new (std::nothrow) char[length] : nullptr;
  if (narrow == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  WideCharToMultiByte(CP_UTF8, 0, path, -1, narrow, length, nullptr, nullptr);
  return narrow;
}

// The file a link (a reparse point) leads to, as UTF-8, from an open handle
// on it. Asked for by name: the call came with Windows Vista, and the DLL
// must still load where it is missing.
char* FinalPath(HANDLE file) {
  using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  const auto call = reinterpret_cast<FinalPathCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  if (call == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  const DWORD needed = call(file, nullptr, 0, 0);
  wchar_t* wide = needed > 0 ? new (std::nothrow) wchar_t[needed + 1] : nullptr;
  char* narrow = nullptr;
  if (wide != nullptr && call(file, wide, needed + 1, 0) - 1 < needed) {
    // "\\?\C:\..." reads as "C:\..." when it is a drive path.
    const wchar_t* shown = wide;
    if (std::wcsncmp(wide, L"\\\\?\\", 4) == 0 && wide[4] != L'\0' && wide[5] == L':') shown = wide + 4;
    narrow = Utf8Path(shown);
  } else {
    errno = wide == nullptr ? ENOMEM : EINVAL;
  }
  delete[] wide;
  return narrow;
}

// The path as the system spells it in full ("C:\\...", no "\\\\?\\"),
// released with delete[]; null when it cannot be told.
wchar_t* FullWidePath(const wchar_t* path) {
  const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
  wchar_t* full = needed > 0 ? new (std::nothrow) wchar_t[needed] : nullptr;
  if (full != nullptr && GetFullPathNameW(path, needed, full, nullptr) - 1 >= needed - 1) {
    delete[] full;
    full = nullptr;
  }
  return full;
}

// The file the open `file` is, as UTF-8, when that is not where `wide`
// leads by name alone (a link was followed); null otherwise, or with errno
// ENOMEM when memory ran out.
char* FinalPathElsewhere(HANDLE file, const wchar_t* wide) {
  errno = 0;
  char* final = FinalPath(file);
  if (final == nullptr) return nullptr;
  wchar_t* finalWide = WidePath(final);
  wchar_t* full = FullWidePath(wide);
  const bool same = finalWide != nullptr && full != nullptr && _wcsicmp(finalWide, full) == 0;
  delete[] finalWide;
  delete[] full;
  if (same) {
    delete[] final;
    return nullptr;
  }
  return final;
}

// Whether something unseen holds the name `wide`: creating it anew is
// refused. The probe, when it succeeds, is gone again as its handle closes.
bool NameIsTaken(const wchar_t* wide) {
  const HANDLE probe =
      CreateFileW(wide, DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// What `wide` is by the type of an opened handle: opening without any
// access right neither blocks on a FIFO nor changes anything.
PathKind KindOfHandle(const wchar_t* wide) {
  const HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return PathKind::Missing;
  const DWORD type = GetFileType(file);
  CloseHandle(file);
  switch (type) {
    case FILE_TYPE_DISK:
      return PathKind::Regular;
    case FILE_TYPE_PIPE:
      return PathKind::Fifo;
    case FILE_TYPE_CHAR:
      return PathKind::Device;
    default:
      return PathKind::Other;
  }
}

// The binary stream of a handle open for reading or for writing; null (the
// handle closed, errno ENOMEM) when the C runtime has no room for it.
std::FILE* StreamOfHandle(HANDLE file, bool writing) {
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file), (writing ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
    errno = ENOMEM;
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, writing ? "wb" : "rb");
  if (stream == nullptr) {
    _close(descriptor);
    errno = ENOMEM;
  }
  return stream;
}

}  // namespace

PathKind ExaminePath(const char* path, bool* isLink) {
  if (isLink != nullptr) *isLink = false;
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return PathKind::Missing;
  const DWORD attributes = GetFileAttributesW(wide);
  PathKind kind = PathKind::Missing;
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (isLink != nullptr) *isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder
           : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? PathKind::Device
                                                        : PathKind::Regular;
  } else {
    // Where the attributes say nothing, a closer look: under Wine a FIFO or
    // a device has none (yet opens, and a FIFO then blocks a read), and a
    // symbolic link to nothing is not listed at all, though a rename
    // replaces it. A disk file whose attributes could not be read is left
    // to the open.
    const PathKind opened = KindOfHandle(wide);
    if (opened != PathKind::Missing && opened != PathKind::Regular)
      kind = opened;
    else if (opened == PathKind::Missing && isLink != nullptr && NameIsTaken(wide))
      *isLink = true;
  }
  delete[] wide;
  return kind;
}

bool ResolveSaveTarget(const char* path, char*& target) {
  target = nullptr;
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return false;
  const DWORD attributes = GetFileAttributesW(wide);
  const DWORD attributesError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
  // Opening follows a link; the type tells a disk file from a device or pipe.
  // No access is asked, so a file another program holds still opens here.
  const HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION information{};
  bool resolved = false;
  if (file == INVALID_HANDLE_VALUE) {
    // A link to nothing is refused: a reparse point that does not open, or
    // under Wine, where a Unix link to nothing has no attributes, a name
    // that is taken though nothing opens. Anything else (nothing there, a
    // file that cannot be opened this way) is left to the save's own steps.
    const bool danglingLink = attributes != INVALID_FILE_ATTRIBUTES
                                  ? (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                                  : attributesError == ERROR_FILE_NOT_FOUND && NameIsTaken(wide);
    if (danglingLink) {
      errno = ENOENT;
    } else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      errno = EISDIR;
    } else {
      target = CopyPath(path);
      resolved = target != nullptr;
    }
  } else if (GetFileType(file) != FILE_TYPE_DISK) {
    errno = EINVAL;
  } else if (!GetFileInformationByHandle(file, &information)) {
    target = CopyPath(path);
    resolved = target != nullptr;
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    errno = EROFS;
  } else {
    // The file itself, where the path leads elsewhere: a reparse point on
    // Windows, and under Wine a Unix symbolic link, which shows as a plain
    // file. The link stays; the file it names is replaced in its own folder.
    target = FinalPathElsewhere(file, wide);
    if (target == nullptr && errno == ENOMEM) {
      // nothing was resolved
    } else if (target == nullptr && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      // A link that cannot be followed by name (no GetFinalPathNameByHandleW).
    } else if (target == nullptr) {
      target = CopyPath(path);
    }
    resolved = target != nullptr;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  delete[] wide;
  return resolved;
}

std::uint32_t LinkCount(const char* path) {
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return 0;
  const HANDLE file =
      CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  delete[] wide;
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool known = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
                     (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  return known ? information.nNumberOfLinks : 0;
}

std::FILE* OpenForReading(const char* path) {
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return nullptr;
  // Shared every way, as the C runtime opens it; a file another program
  // holds without sharing fails with EBUSY, which callers tell apart from a
  // denied access.
  const HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfPath(GetLastError(), wide);
    delete[] wide;
    return nullptr;
  }
  delete[] wide;
  return StreamOfHandle(file, false);
}

std::FILE* CreateNewFile(const char* path) {
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return nullptr;
  std::FILE* stream = nullptr;
  // Shared for deletion, so that a tool interrupted while it writes can
  // remove the file from its console handler's thread.
  HANDLE file =
      CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = ErrnoOfPath(GetLastError(), wide);
  } else {
    stream = StreamOfHandle(file, true);
    if (stream == nullptr) DeleteFileW(wide);  // ours and still empty
  }
  delete[] wide;
  return stream;
}

// The temporary file is created in the target's folder and inherits its ACL.
bool MatchModeOf(std::FILE*, const char*) { return true; }

bool WriteAndFlush(std::FILE* stream, const void* data, std::size_t size) {
  // Straight to the system, after what the stream holds: the C runtime
  // under Wine leaves EINVAL for a full disk, the system's own error says
  // what happened. The stream keeps no position of its own once flushed.
  if (std::fflush(stream) != 0) return false;
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (file == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, at, chunk, &written, nullptr) || written == 0) {
      const DWORD error = GetLastError();
      errno = written == 0 && error == ERROR_SUCCESS ? ENOSPC : ErrnoOf(error);
      return false;
    }
    at += written;
    size -= written;
  }
  return true;
}

bool FlushToDisk(std::FILE* stream) { return _commit(_fileno(stream)) == 0; }

bool TruncateFile(std::FILE* stream, std::uint64_t size) {
  if (std::fflush(stream) != 0) return false;
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  if (file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file))
    return true;
  errno = ErrnoOf(GetLastError());
  return false;
}

void ForgetMark(std::FILE*) {}

namespace {

enum class Staged { Made, Taken, NotHere };

// Makes `wide` a file that holds `mark` from the moment it has that name:
// the file is made under a staging name (`staging`) that goes when its
// handle closes, however the process ends, marked, and then given `wide` as
// a second name. The stream writes through the staging handle, which shares
// only deletion (so no other save opens the file to look at it). NotHere
// where the file system has no hard links or the staging name is in use.
Staged CreateThroughStaging(const wchar_t* wide, const wchar_t* staging, const char* mark, std::size_t markSize,
                            std::FILE*& stream) {
  stream = nullptr;
  const HANDLE file = CreateFileW(staging, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Staged::NotHere;
  DWORD written = 0;
  if (!WriteFile(file, mark, static_cast<DWORD>(markSize), &written, nullptr) || written != markSize) {
    errno = ErrnoOf(GetLastError());
    CloseHandle(file);
    return Staged::NotHere;
  }
  if (!CreateHardLinkW(wide, staging, nullptr)) {
    const DWORD error = GetLastError();
    CloseHandle(file);  // the staging name goes with it
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      errno = EEXIST;
      return Staged::Taken;
    }
    return Staged::NotHere;
  }
  stream = StreamOfHandle(file, true);
  if (stream == nullptr) DeleteFileW(wide);  // ours, holding the mark alone
  return Staged::Made;
}

}  // namespace

// Through a staging name where the file system has hard links, so that a
// kill never leaves a file of this name without the mark; else made by its
// name, the mark following at once. Either way open without sharing its
// reading: no other save opens it to look at it until it is closed.
std::FILE* CreateMarkedFile(const char* path, const char* mark, std::size_t markSize) {
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return nullptr;
  // The staging name: the last character "!", which no temporary name has.
  const std::size_t length = std::wcslen(wide);
  wchar_t* staging = new (std::nothrow) wchar_t[length + 1];
  std::FILE* stream = nullptr;
  Staged staged = Staged::NotHere;
  if (staging != nullptr && length > 0 && wide[length - 1] != L'!') {
    std::wmemcpy(staging, wide, length + 1);
    staging[length - 1] = L'!';
    staged = CreateThroughStaging(wide, staging, mark, markSize, stream);
  }
  delete[] staging;
  delete[] wide;
  if (staged == Staged::Made) return stream;
  if (staged == Staged::Taken) return nullptr;
  stream = CreateNewFile(path);
  if (stream == nullptr || WriteAndFlush(stream, mark, markSize)) return stream;
  const int reason = errno;
  std::fclose(stream);
  RemoveFile(path);
  errno = reason;
  return nullptr;
}

bool RemoveLeftover(const char* path, const char* mark, std::size_t markSize) {
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return false;
  // Without sharing: a save that still writes it has it open, so this fails;
  // and nobody opens it while it is looked at. Not through a link.
  const HANDLE file = CreateFileW(wide, GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    delete[] wide;
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  bool leftover = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
                  (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  const std::uint64_t size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  if (leftover && size >= markSize && markSize <= 256) {
    char tail[256];
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size - markSize);
    DWORD read = 0;
    leftover = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
               ReadFile(file, tail, static_cast<DWORD>(markSize), &read, nullptr) && read == markSize &&
               std::memcmp(tail, mark, markSize) == 0;
  } else {
    leftover = false;
  }
  bool removed = false;
  if (leftover) {
    // Removed through this handle where the system can (Vista on), so that
    // no other file of that name can be hit; else by name, once it is closed.
    using SetInformationCall = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
    const auto setInformation = reinterpret_cast<SetInformationCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetFileInformationByHandle")));
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    removed = setInformation != nullptr && setInformation(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
    if (!removed) removed = DeleteFileW(wide) != 0;
  } else {
    CloseHandle(file);
  }
  delete[] wide;
  return removed;
}

bool SyncFolderOf(const char* path) {
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return false;
  // The folder: everything before the last separator ("C:\\" for a file at
  // a drive's root, "." for a bare name).
  std::size_t cut = 0;
  for (std::size_t i = 0; wide[i] != L'\0'; ++i)
    if (wide[i] == L'\\' || wide[i] == L'/') cut = i + 1;
  if (cut == 0) {
    wide[0] = L'.';
    wide[1] = L'\0';
  } else {
    wide[cut > 1 && wide[cut - 2] != L':' ? cut - 1 : cut] = L'\0';
  }
  // MOVEFILE_WRITE_THROUGH has written the move; a flush of the folder's
  // handle asks for its names as well. Systems and file systems that refuse
  // to flush a folder leave it at the move's own promise.
  const HANDLE folder =
      CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  delete[] wide;
  if (folder == INVALID_HANDLE_VALUE) return true;
  FlushFileBuffers(folder);
  CloseHandle(folder);
  return true;
}

bool MoveFileOver(const char* from, const char* to) {
  return Moved(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool MoveFileToNewName(const char* from, const char* to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
  return Moved(from, to, MOVEFILE_WRITE_THROUGH);
}

bool RemoveFile(const char* path) {
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return false;
  const bool removed = _wremove(wide) == 0;
  delete[] wide;
  return removed;
}
