// The names of the keyboard messages, as remote-host logs them and the tests
// expect them.
#pragma once

#include <windows.h>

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
