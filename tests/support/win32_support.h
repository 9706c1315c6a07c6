// What the Windows tests share: pumping messages until something happens and
// reading a whole file, with what they share with the tools (the Windows form
// of a path under Wine, the names of key messages).
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/common/key_messages_win32.h"
#include "tools/common/wine_path_win32.h"

// Dispatches every message waiting for this thread.
inline void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Pumps this thread's messages until `done()` holds or `milliseconds` have
// passed; whether it held.
template <typename Done>
bool PumpUntil(Done done, DWORD milliseconds = 15000) {
  const DWORD start = GetTickCount();
  for (;;) {
    PumpMessages();
    if (done()) return true;
    if (GetTickCount() - start >= milliseconds) return false;
    Sleep(5);
  }
}

// Pumps for a while, for messages that should not arrive to show up.
inline void PumpFor(DWORD milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

// Makes `window` the foreground window (with the keyboard focus when it is
// one of this thread's) and pumps this thread's messages until the system
// says so; whether it did within five seconds. Asked again while it is not:
// under Wine, the focus event of a window that came to the front just before
// (another process's) can arrive late and take the foreground back.
inline bool PumpToFront(HWND window) {
  const DWORD start = GetTickCount();
  do {
    SetForegroundWindow(window);
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) SetFocus(window);
    if (PumpUntil([window] { return GetForegroundWindow() == window; }, 250)) return true;
  } while (GetTickCount() - start < 5000);
  return false;
}

// The whole content of a file; false when it cannot be opened.
inline bool ReadWholeFile(const std::string& path, std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  content.clear();
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
  std::fclose(file);
  return true;
}
