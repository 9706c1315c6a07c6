// remote-host: loads a plug-in the way the remote-control host does and
// replays button events into it, logging what reaches its own test window.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "plugin/plugin_exports.h"
#include "tests/support/win32_support.h"
#include "tools/remote-host/host_log.h"
#include "tools/remote-host/host_plugin.h"
#include "tools/remote-host/host_script.h"
#include "tools/remote-host/virtual_remote_win32.h"
#include "ui/name_tables.h"

namespace {

constexpr char WindowTitle[] = "Remote host test window";
constexpr char WindowClass[] = "TobrelfinRemoteHostWindow";

HWND TestWindow = nullptr;

// Set just before remote-host destroys the test window itself.
bool ClosingTestWindow = false;
// The queued message being dispatched, so that the window procedure can tell
// it from one sent directly (as Alt+F4 makes the default handling send
// WM_SYSCOMMAND SC_CLOSE), which the queue never saw.
const MSG* Dispatching = nullptr;

// Closing messages are logged and dropped: a configuration may post them to
// the window with focus; the run goes on regardless, and only remote-host
// itself closes the window, at the end.
void LogMessage(const MSG& msg) {
  bool closing = false;
  const std::string text = DescribeQueuedMessage(msg, closing);
  if (text.empty()) return;
  PrintTimed("  test window: %s%s\n", text.c_str(), closing ? " (ignored: the test window stays open)" : "");
}

// Runs the thread's message loop for `milliseconds`, logging every queued
// message addressed to the test window.
void PumpMessages(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == TestWindow && TestWindow != nullptr) LogMessage(msg);
      TranslateMessage(&msg);
      Dispatching = &msg;
      DispatchMessageA(&msg);
      Dispatching = nullptr;
    }
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
  }
}

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ClosingTestWindow) {
    if (const char* closing = ClosingMessageName(message, wParam)) {
      const bool queued = Dispatching != nullptr && Dispatching->hwnd == window && Dispatching->message == message;
      if (!queued) PrintTimed("  test window: %s sent (ignored: the test window stays open)\n", closing);
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool CreateTestWindow() {
  SetLastError(0);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = WindowClass;
  if (RegisterClassA(&windowClass) == 0) return false;
  TestWindow = CreateWindowExA(0, WindowClass, WindowTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 480, 240,
                               nullptr, nullptr, windowClass.hInstance, nullptr);
  if (TestWindow == nullptr) return false;
  ShowWindow(TestWindow, SW_SHOW);
  UpdateWindow(TestWindow);
  SetForegroundWindow(TestWindow);
  SetFocus(TestWindow);
  return true;
}

// The system's text for `error`. Some texts name the file they are about as
// "%1" ("Bad EXE format for %1."): that becomes `subject`, or goes when
// there is none.
std::string ErrorText(DWORD error, const std::string& subject = std::string()) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, sizeof text, nullptr);
  std::string result = length > 0 ? std::string(text, length) : std::string();
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) result.pop_back();
  const std::string insert = subject.empty() ? std::string() : "\"" + subject + "\"";
  for (std::size_t at = result.find("%1"); at != std::string::npos; at = result.find("%1", at + insert.size())) {
    if (insert.empty() && at > 0 && result[at - 1] == ' ') {
      result.erase(at - 1, 3);  // "for %1." becomes "for."
      --at;
    } else {
      result.replace(at, 2, insert);
    }
  }
  return "error " + std::to_string(error) + (result.empty() ? "" : ": " + result);
}

std::string FullPath(const std::string& path) {
  char full[MAX_PATH * 2];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return (length > 0 && length < sizeof full) ? std::string(full) : path;
}

std::string DefaultPluginPath() {
  char self[MAX_PATH * 2];
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  if (length == 0 || length >= sizeof self) return "Tobrelfin.dll";
  std::string path(self, length);
  const std::size_t slash = path.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "Tobrelfin.dll";
}

template <typename Function>
void FindExport(HMODULE module, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (function == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
}

bool LoadPlugin(const std::string& path, Plugin& plugin) {
  plugin.Module = LoadLibraryA(path.c_str());
  if (plugin.Module == nullptr) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "remote-host: cannot load the plug-in \"%s\": %s\n", path.c_str(),
                 ErrorText(error, path).c_str());
    return false;
  }
  std::string missing;
  FindExport(plugin.Module, "HandleKey", plugin.HandleKey, missing);
  FindExport(plugin.Module, "Configure", plugin.Configure, missing);
  FindExport(plugin.Module, "WhatKeysDoYouWant", plugin.WhatKeysDoYouWant, missing);
  FindExport(plugin.Module, "AreYouInFocus", plugin.AreYouInFocus, missing);
  FindExport(plugin.Module, "UseWhenNotInFocus", plugin.UseWhenNotInFocus, missing);
  FindExport(plugin.Module, "EnumerateProgrammableFunction", plugin.EnumerateProgrammableFunction, missing);
  if (!missing.empty()) {
    std::fprintf(stderr, "remote-host: the plug-in \"%s\" lacks the export%s %s\n", path.c_str(),
                 missing.find(',') != std::string::npos ? "s" : "", missing.c_str());
    return false;
  }
  return true;
}

void SendButton(const Plugin& plugin, ButtonCode button, ButtonEvent event) {
  const std::uint32_t result = plugin.HandleKey(0, button, event);
  PrintTimed("%s\n", DescribeButtonEvent(button, event, result).c_str());
  PumpMessages(EventSettleMilliseconds);
}

void RunEvent(const Plugin& plugin, const HostEvent& event) {
  switch (event.Kind) {
    case HostEventKind::Push:
      SendButton(plugin, event.Button, EventPushed);
      break;
    case HostEventKind::Release:
      SendButton(plugin, event.Button, EventReleased);
      break;
    case HostEventKind::Hold:
      SendButton(plugin, event.Button, EventHeld);
      break;
    case HostEventKind::Press:
      SendButton(plugin, event.Button, EventPushed);
      SendButton(plugin, event.Button, EventReleased);
      break;
    case HostEventKind::Wait:
      PrintTimed("wait %lu ms\n", static_cast<unsigned long>(event.Milliseconds));
      PumpMessages(event.Milliseconds);
      break;
    case HostEventKind::Configure: {
      PrintTimed("Configure: the dialog is open\n");
      const std::int32_t result =
          plugin.Configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(TestWindow)));
      PrintTimed("Configure returned %ld\n", static_cast<long>(result));
      PumpMessages(EventSettleMilliseconds);
      break;
    }
    case HostEventKind::Echo:
      Print("%s\n", event.Text.c_str());
      break;
  }
}

int Run(int argc, char** argv) {
  // Paths given the Unix way under Wine become Windows paths before anything reads them.
  HostOptions options;
  std::string error;
  if (!ParseHostCommandLine(argc, argv, options, error, WindowsPath)) {
    std::fprintf(stderr, "remote-host: %s\nNothing was run.\n%s", error.c_str(), HostUsage());
    return 2;
  }
  if (options.Help) {
    Print("%s", HostUsage());
    return 0;
  }

  if (!options.AppData.empty()) {
    const std::string appData = FullPath(options.AppData);
    SetEnvironmentVariableA("AppData", appData.c_str());
    Print("AppData: %s\n", appData.c_str());
    const DWORD attributes = GetFileAttributesA(appData.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      Print("Warning: that folder does not exist; the plug-in will find no configuration there.\n");
  }
  const std::string pluginPath = options.Plugin.empty() ? DefaultPluginPath() : FullPath(options.Plugin);
  Print("Plug-in: %s\n", pluginPath.c_str());
  Plugin plugin;
  if (!LoadPlugin(pluginPath, plugin)) return 3;

  Print("WhatKeysDoYouWant: 0x%08lX\n", static_cast<unsigned long>(plugin.WhatKeysDoYouWant()));
  Print("AreYouInFocus: %lu\n", static_cast<unsigned long>(plugin.AreYouInFocus()));
  Print("UseWhenNotInFocus: %lu\n", static_cast<unsigned long>(plugin.UseWhenNotInFocus()));
  Print("EnumerateProgrammableFunction: %lu\n", static_cast<unsigned long>(plugin.EnumerateProgrammableFunction()));
  if (options.Remote) return RunVirtualRemote(plugin, options);

  if (!CreateTestWindow()) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "remote-host: cannot create the test window%s%s%s; under Wine it needs an X display\n",
                 error != 0 ? " (" : "", error != 0 ? ErrorText(error).c_str() : "", error != 0 ? ")" : "");
    return 4;
  }
  StartRunClock();
  PumpMessages(EventSettleMilliseconds);
  if (GetForegroundWindow() == TestWindow)
    Print("\"%s\" is in the foreground.\n", WindowTitle);
  else
    Print("Warning: \"%s\" could not be brought to the foreground; keys may go elsewhere.\n", WindowTitle);

  StartRunClock();
  for (const HostEvent& event : options.Events) RunEvent(plugin, event);
  if (!IsWindow(TestWindow)) {
    std::fprintf(stderr, "remote-host: the test window was destroyed during the run\n");
    return 5;
  }
  ClosingTestWindow = true;
  DestroyWindow(TestWindow);
  TestWindow = nullptr;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "remote-host: %s\n", failure.what());
    return 1;
  }
}
