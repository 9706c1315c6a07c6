#include <windows.h>

#include <string>

#include "tools/common/tool_path_kind.h"
#include "tools/common/tool_text_win32.h"

namespace {

// What an opened handle is, by its type: opening without any access right
// neither blocks on a FIFO nor changes anything.
PathKind KindOfHandle(const std::wstring& wide) {
  const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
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

// Whether something unseen holds the name: creating it anew is refused. The
// probe, when it succeeds, is gone again as its handle closes.
bool NameIsTaken(const std::wstring& wide) {
  const HANDLE probe = CreateFileW(wide.c_str(), DELETE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

}  // namespace

PathKind ExamineToolPath(const char* path, bool* isLink) {
  const PathKind kind = ExaminePath(path, isLink);
  if (kind != PathKind::Missing || (isLink != nullptr && *isLink)) return kind;
  const std::wstring wide = WideText(path);
  if (wide.empty()) return kind;
  const PathKind opened = KindOfHandle(wide);
  // A disk file whose attributes could not be read is left to the open.
  if (opened != PathKind::Missing && opened != PathKind::Regular) return opened;
  if (opened == PathKind::Missing && isLink != nullptr && NameIsTaken(wide)) *isLink = true;
  return kind;
}
