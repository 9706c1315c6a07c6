// What the Windows tests and the host simulator share: pumping messages until
// something happens, the Windows form of a path under Wine, the names of key
// messages, and reading a whole file. Header only, so a tool can use it
// without linking the tests' libraries.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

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
// says so; whether it did within five seconds.
inline bool PumpToFront(HWND window) {
  SetForegroundWindow(window);
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) SetFocus(window);
  return PumpUntil([window] { return GetForegroundWindow() == window; }, 5000);
}

// A Unix path (/tmp/x) in the Windows form that names the same file inside a
// Wine process, asked of Wine itself, in UTF-8 (as the tools and the storage
// calls take paths); any other path is left alone, and so is every path on
// Windows.
inline std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  using DosNameFunction = WCHAR*(CDECL*)(const char*);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto toDos = reinterpret_cast<DosNameFunction>(
      reinterpret_cast<void*>(kernel != nullptr ? GetProcAddress(kernel, "wine_get_dos_file_name") : nullptr));
  if (toDos == nullptr) return path;
  WCHAR* wide = toDos(path.c_str());
  if (wide == nullptr) return path;
  char narrow[MAX_PATH * 4] = {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  HeapFree(GetProcessHeap(), 0, wide);
  return length > 0 ? std::string(narrow) : path;
}

// The name of a keyboard message, or null for any other message.
inline const char* KeyMessageName(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
      return "WM_KEYDOWN";
    case WM_KEYUP:
      return "WM_KEYUP";
    case WM_SYSKEYDOWN:
      return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
      return "WM_SYSKEYUP";
    case WM_CHAR:
      return "WM_CHAR";
    case WM_SYSCHAR:
      return "WM_SYSCHAR";
    case WM_DEADCHAR:
      return "WM_DEADCHAR";
    case WM_SYSDEADCHAR:
      return "WM_SYSDEADCHAR";
    default:
      return nullptr;
  }
}

inline bool IsKeyDownOrUp(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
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
