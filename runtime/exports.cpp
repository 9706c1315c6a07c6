// The six functions the host calls. Each is a boundary: whatever happens
// below, the host gets a plain 32-bit answer and no exception.
#include "runtime/plugin_exports.h"

#include <windows.h>

#include "resources/resource.h"
#include "runtime/dispatch.h"
#include "runtime/plugin_state.h"

namespace {

// Stands in for the main dialog's procedure until that dialog exists; with
// no template 101 in the resources it is never called. The catch in
// PluginConfigure cannot guard a dialog procedure: an exception cannot unwind
// through the system's frames between them, so every dialog procedure must
// catch everything itself.
INT_PTR CALLBACK ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" {

std::uint32_t TOBRELFIN_EXPORT_CALL PluginHandleKey(std::uint32_t ignored, std::uint32_t button, std::uint32_t event) {
  try {
    return HandleKey(ignored, button, event);
  } catch (...) {
    return 0;  // not consumed: the host goes on as if the plug-in had no mapping
  }
}

std::int32_t TOBRELFIN_EXPORT_CALL PluginConfigure(std::uint32_t owner) {
  try {
    INT_PTR result =
        DialogBoxParamA(reinterpret_cast<HINSTANCE>(ModuleInstance), MAKEINTRESOURCEA(IDD_MAIN),
                        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner)), ConfigureDialogProc, 0);
    return static_cast<std::int32_t>(result);
  } catch (...) {
    return -1;  // what DialogBoxParamA reports for a dialog it could not run
  }
}

std::uint32_t TOBRELFIN_EXPORT_CALL PluginWhatKeysDoYouWant() { return WantedKeys; }

std::uint32_t TOBRELFIN_EXPORT_CALL PluginInFocus() { return 1; }

std::uint32_t TOBRELFIN_EXPORT_CALL PluginEnumerateProgrammableFunction() { return 0; }

}  // extern "C"
