// The window helper (tests/wine/window_helper.cpp) as a process of its own:
// another program with a top-level window, for a foreground window that is
// not the test's. It reports what its window receives in files of the
// folder it is given. Windows only.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/support/win32_support.h"

class WindowHelper {
 public:
  // Starts `program` (a path the build gives) with `folder`, which it makes,
  // and waits for its window.
  // With `parent`, the helper's window is a child of that window.
  WindowHelper(const std::string& program, const std::string& folder, HWND parent = nullptr) : folder_(folder) {
    CreateDirectoryA(folder_.c_str(), nullptr);
    std::string command = "\"" + WindowsPath(program) + "\" \"" + folder_ + "\"";
    if (parent != nullptr)
      command += " " + std::to_string(static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(parent)));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    std::string ready;
    if (PumpUntil([&] { return ReadWholeFile(folder_ + "\\ready.txt", ready); }))
      window_ = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(ready.c_str(), nullptr, 10)));
  }
  ~WindowHelper() {
    if (process_ == nullptr) return;
    if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_, 5000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }
  WindowHelper(const WindowHelper&) = delete;
  WindowHelper& operator=(const WindowHelper&) = delete;

  HWND Window() const { return window_; }
  // Lines "message wParam lParam" of every message from WM_APP up so far.
  std::string Messages() const {
    std::string text;
    ReadWholeFile(folder_ + "\\messages.txt", text);
    return text;
  }

 private:
  std::string folder_;
  HANDLE process_ = nullptr;
  HWND window_ = nullptr;
};
