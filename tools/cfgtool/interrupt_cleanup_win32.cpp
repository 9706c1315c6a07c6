#include <windows.h>

#include "storage/config_save.h"
#include "tools/cfgtool/interrupt_cleanup.h"

namespace {

// Runs on a thread of its own while the save goes on. Returning FALSE lets
// the system's own handler end the process, with its exit status.
BOOL WINAPI RemoveAndEnd(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  const char* temporary = SaveTemporaryPath.load();
  if (temporary == nullptr) return FALSE;
  wchar_t wide[32768];
  if (MultiByteToWideChar(CP_UTF8, 0, temporary, -1, wide, sizeof wide / sizeof wide[0]) > 0) {
    // Possible only while the file is open for sharing its deletion; the
    // name then goes when the process has ended.
    DeleteFileW(wide);
  }
  return FALSE;
}

}  // namespace

void RemoveSaveTemporaryOnInterrupt() { SetConsoleCtrlHandler(RemoveAndEnd, TRUE); }
