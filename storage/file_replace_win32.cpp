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
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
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
    default:
      return EIO;
  }
}

bool Moved(const char* from, const char* to, DWORD flags) {
  wchar_t* wideFrom = WidePath(from);
  wchar_t* wideTo = wideFrom != nullptr ? WidePath(to) : nullptr;
  bool moved = false;
  if (wideTo != nullptr) {
    moved = MoveFileExW(wideFrom, wideTo, flags) != 0;
    if (!moved) errno = ErrnoOf(GetLastError());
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

}  // namespace

PathKind ExaminePath(const char* path, bool* isLink) {
  if (isLink != nullptr) *isLink = false;
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return PathKind::Missing;
  const DWORD attributes = GetFileAttributesW(wide);
  delete[] wide;
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if (isLink != nullptr) *isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::Folder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? PathKind::Device : PathKind::Regular;
}

bool ResolveSaveTarget(const char* path, char*& target) {
  target = nullptr;
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return false;
  const DWORD attributes = GetFileAttributesW(wide);
  bool resolved = false;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Nothing there (or nothing reachable): the save's own steps say why.
    target = CopyPath(path);
    resolved = target != nullptr;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
  } else {
    // Opening follows a link; the type tells a disk file from a device or pipe.
    const HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    if (file == INVALID_HANDLE_VALUE) {
      // A link to nothing is refused; a file that cannot be opened this way
      // is left to the save's own steps.
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        errno = ENOENT;
      } else {
        target = CopyPath(path);
        resolved = target != nullptr;
      }
    } else if (GetFileType(file) != FILE_TYPE_DISK) {
      errno = EINVAL;
    } else if (GetFileInformationByHandle(file, &information) &&
               (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      errno = EISDIR;
    } else {
      target = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? FinalPath(file) : CopyPath(path);
      resolved = target != nullptr;
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  delete[] wide;
  return resolved;
}

std::FILE* OpenForReading(const char* path) {
  wchar_t* wide = WidePath(path);
  if (wide == nullptr) return nullptr;
  std::FILE* stream = _wfopen(wide, L"rb");
  delete[] wide;
  return stream;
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
    errno = ErrnoOf(GetLastError());
  } else {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
      CloseHandle(file);
    } else {
      stream = _fdopen(descriptor, "wb");
      if (stream == nullptr) _close(descriptor);
    }
    // The file is ours and still empty.
    if (stream == nullptr) {
      DeleteFileW(wide);
      errno = ENOMEM;
    }
  }
  delete[] wide;
  return stream;
}

// The temporary file is created in the target's folder and inherits its ACL.
bool MatchModeOf(std::FILE*, const char*) { return true; }

bool FlushToDisk(std::FILE* stream) { return _commit(_fileno(stream)) == 0; }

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
