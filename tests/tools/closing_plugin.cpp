// A plug-in whose configuration, as it were, tries to close the window with
// focus: each Pushed does the next step below, to the window with focus.
// remote-host must log each attempt and keep its test window open, so that
// the last step still reaches it.
#include <windows.h>

#include <cstdint>

namespace {

int Step = 0;

void PressAltF4() {
  INPUT keys[4] = {};
  const WORD codes[4] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
  for (int i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = codes[i];
    keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
  }
  SendInput(4, keys, sizeof(INPUT));
}

}  // namespace

extern "C" __declspec(dllexport) std::uint32_t __cdecl HandleKey(std::uint32_t, std::uint32_t, std::uint32_t event) {
  if (event != 1) return 0;  // Pushed only
  HWND focus = GetFocus() != nullptr ? GetFocus() : GetForegroundWindow();
  switch (Step++) {
    case 0:
      PostMessageA(focus, WM_CLOSE, 0, 0);
      break;
    case 1:
      PostMessageA(focus, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case 2:
      PostMessageA(focus, WM_DESTROY, 0, 0);
      break;
    case 3:
      PressAltF4();
      break;
    default:
      PostMessageA(focus, WM_APP + 7, 7, 0);
      break;
  }
  return 1;
}

extern "C" __declspec(dllexport) std::int32_t __cdecl Configure(std::uint32_t) { return 0; }
extern "C" __declspec(dllexport) std::uint32_t __cdecl WhatKeysDoYouWant() { return 0x1FFFFD; }
extern "C" __declspec(dllexport) std::uint32_t __cdecl AreYouInFocus() { return 1; }
extern "C" __declspec(dllexport) std::uint32_t __cdecl UseWhenNotInFocus() { return 1; }
extern "C" __declspec(dllexport) std::uint32_t __cdecl EnumerateProgrammableFunction() { return 0; }
