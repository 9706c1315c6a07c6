// The six functions the host calls, and two for tools. Each is a boundary:
// whatever happens below, the caller gets a plain answer and no exception.
#include "plugin/plugin_exports.h"

#include <windows.h>

#include "plugin/button_description.h"
#include "plugin/press_explanation.h"
#include "plugin/recent_presses.h"
#include "runtime/desktop.h"
#include "runtime/dispatch.h"
#include "runtime/plugin_state.h"
#include "ui/main_dialog_win32.h"
#include "ui/visual_styles_win32.h"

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
    // Everything the dialogs show uses the plug-in's own common controls
    // (version 6), whatever the host's manifest says; the host's context
    // comes back before it gets the answer.
    VisualStylesScope styles;
    // "Recent presses..." shows the presses before the dialog opened, as
    // they were then, with the time of each by the clock of now.
    SYSTEMTIME now;
    GetLocalTime(&now);
    KeepRecentPresses(Desktop::TickCount(), ClockTime{now.wHour, now.wMinute, now.wSecond, now.wMilliseconds});
    // The dialog's procedures catch for themselves (ui/dialog_frame_win32.h):
    // nothing thrown in them could unwind to here.
    return OpenMainDialog(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(owner)), ConfigPath, WordRecentPresses);
  } catch (...) {
    return -1;  // what the dialog manager reports for a dialog it could not run
  }
}

std::uint32_t TOBRELFIN_EXPORT_CALL PluginWhatKeysDoYouWant() { return WantedKeys; }

std::uint32_t TOBRELFIN_EXPORT_CALL PluginInFocus() { return 1; }

std::uint32_t TOBRELFIN_EXPORT_CALL PluginEnumerateProgrammableFunction() { return 0; }

std::uint32_t TOBRELFIN_EXPORT_CALL PluginExplainLastEvent(char* buffer, std::uint32_t size) {
  try {
    return ExplainLastPress(buffer, size);
  } catch (...) {
    return 0;
  }
}

std::uint32_t TOBRELFIN_EXPORT_CALL PluginDescribeButton(std::uint32_t button, char* buffer, std::uint32_t size) {
  try {
    return DescribeActiveButton(button, buffer, size);
  } catch (...) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return 0;
  }
}

}  // extern "C"
