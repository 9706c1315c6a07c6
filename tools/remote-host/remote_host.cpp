// remote-host: loads a plug-in the way the remote-control host does and
// replays button events into it, logging what reaches its own test window.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/plugin_exports.h"
#include "resources/version.h"
#include "runtime/config_path.h"
#include "text/name_tables.h"
#include "tools/common/plugin_library_win32.h"
#include "tools/common/tool_text_win32.h"
#include "tools/common/wine_path_win32.h"
#include "tools/remote-host/host_exit_status.h"
#include "tools/remote-host/host_log.h"
#include "tools/remote-host/host_script.h"
#include "tools/remote-host/virtual_remote_win32.h"

namespace {

constexpr char WindowTitle[] = "Remote host test window";
constexpr char WindowClass[] = "TobrelfinRemoteHostWindow";

HWND TestWindow = nullptr;

// Set while remote-host creates the test window and just before it destroys it.
bool ClosingTestWindow = false;
// The queued message being dispatched, so that the window procedure can tell
// it from one sent directly (as Alt+F4 makes the default handling send
// WM_SYSCOMMAND SC_CLOSE), which the queue never saw.
const MSG* Dispatching = nullptr;

// With --explain, the plug-in's ExplainLastEvent (null without either).
ExplainFunction Explain = nullptr;

// The plug-in of the run, for the test window's procedure.
const PluginLibrary* Plugin = nullptr;

// A button event, its line and its explanation are one piece of output:
// two threads may hand events over at once (thread EVENT, configure open).
// Recursive: an action may pump this thread's messages, and an event
// handed over meanwhile is handled inside the first.
std::recursive_mutex EventOutput;

// After "configure open" the rest of the script runs on a thread of its
// own while this thread, the host's, sits in the dialog's modal loop. Its
// button events for the host's thread are posted to the test window, whose
// procedure hands them to the plug-in here, as a host that takes its
// remote's input as messages does; a configure is posted the same way.
constexpr UINT HostPressMessage = WM_APP + 0x5F1;      // wParam the button, lParam the event
constexpr UINT HostConfigureMessage = WM_APP + 0x5F2;  // wParam 1 for configure open
HANDLE HostThreadDone = nullptr;                       // set when the host's thread took a posted event
HANDLE DialogClosed = nullptr;                         // set while no dialog is open
std::atomic<bool> DialogOpen{false};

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

void SendButtonHere(ButtonCode button, ButtonEvent event, bool otherThread);
void OpenDialog();

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == HostPressMessage) {
    SendButtonHere(static_cast<ButtonCode>(wParam), static_cast<ButtonEvent>(lParam), false);
    SetEvent(HostThreadDone);
    return 0;
  }
  if (message == HostConfigureMessage) {
    // For configure open, the script goes on as soon as the dialog opens.
    if (wParam == 1) {
      DialogOpen = true;
      ResetEvent(DialogClosed);
      SetEvent(HostThreadDone);
      OpenDialog();
    } else {
      OpenDialog();
      SetEvent(HostThreadDone);
    }
    return 0;
  }
  // What the plug-in posts while a dialog's loop dispatches (ours logs what
  // it dispatches itself).
  if (Dispatching == nullptr && DialogOpen && message >= WM_USER && message <= 0xBFFF && !InSendMessage()) {
    MSG posted = {};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    LogMessage(posted);
    return 0;
  }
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
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = WindowClass;
  if (RegisterClassA(&windowClass) == 0) return false;
  // A window that fails to be created is torn down at once: nothing to log.
  ClosingTestWindow = true;
  TestWindow = CreateWindowExA(0, WindowClass, WindowTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 480, 240,
                               nullptr, nullptr, windowClass.hInstance, nullptr);
  ClosingTestWindow = false;
  return TestWindow != nullptr;
}

void BringToForeground() {
  ShowWindow(TestWindow, SW_SHOW);
  UpdateWindow(TestWindow);
  SetForegroundWindow(TestWindow);
  SetFocus(TestWindow);
}

// The system's text for `error`, in UTF-8. Some texts name the file they are
// about as "%1" ("Bad EXE format for %1."): that becomes `subject`, or goes
// when there is none.
std::string ErrorText(DWORD error, const std::string& subject = std::string()) {
  wchar_t text[512] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, sizeof text / sizeof text[0], nullptr);
  std::string result = length > 0 ? Utf8Text(text) : std::string();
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
  const std::wstring wide = WideText(path);
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(wide.c_str(), sizeof full / sizeof full[0], full, nullptr);
  return (length > 0 && length < sizeof full / sizeof full[0]) ? Utf8Text(full) : path;
}

std::string DefaultPluginPath() {
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
  if (length == 0 || length >= sizeof self / sizeof self[0]) return "Tobrelfin.dll";
  std::string path = Utf8Text(self);
  const std::size_t slash = path.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "Tobrelfin.dll";
}

// Points "AppData" at the folder and says what the plug-in will find there.
void SetAppData(const std::string& folder) {
  const std::string appData = FullPath(folder);
  SetEnvironmentVariableW(L"AppData", WideText(appData).c_str());
  Print("AppData: %s\n", appData.c_str());
  const DWORD attributes = GetFileAttributesW(WideText(appData).c_str());
  const DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
  // Under Wine a FIFO or device has no attributes either, for another reason.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    Print("Warning: that folder does not exist; the plug-in will find no configuration there.\n");
  else if (attributes == INVALID_FILE_ATTRIBUTES)
    Print("Warning: that is not a folder; the plug-in will find no configuration there.\n");
  else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    Print("Warning: that is a file, not a folder; the plug-in will find no configuration there.\n");
  const std::uint32_t characters = SystemCharacterCount(appData.c_str());
  if (characters > MaxAppDataCharacters)
    Print(
        "Warning: that path has %lu characters; with \"%s\" it would pass the plug-in's limit of %lu, so the "
        "plug-in will run without a configuration file.\n",
        static_cast<unsigned long>(characters), ConfigFileName, static_cast<unsigned long>(ConfigPathCharacters));
}

bool LoadPlugin(const std::string& path, PluginLibrary& plugin) {
  DWORD error = 0;
  std::string missing;
  if (LoadPluginLibrary(path, plugin, &error, &missing)) return true;
  if (missing.empty())
    std::fprintf(stderr, "remote-host: cannot load the plug-in \"%s\": %s\n", path.c_str(),
                 ErrorText(error, path).c_str());
  else
    std::fprintf(stderr, "remote-host: the plug-in \"%s\" lacks the export%s %s\n", path.c_str(),
                 missing.find(',') != std::string::npos ? "s" : "", missing.c_str());
  return false;
}

// HandleKey on the calling thread, with its line and explanation.
void SendButtonHere(ButtonCode button, ButtonEvent event, bool otherThread) {
  std::lock_guard<std::recursive_mutex> output(EventOutput);
  const std::uint32_t result = Plugin->HandleKey(0, button, event);
  PrintTimed("%s%s\n", DescribeButtonEvent(button, event, result).c_str(), otherThread ? " (from another thread)" : "");
  // Asked before the messages are pumped: nothing else reaches the plug-in meanwhile.
  PrintExplanation(Explain);
}

struct OtherThreadPress {
  ButtonCode Button;
  ButtonEvent Event;
};

DWORD WINAPI PressOnOtherThread(LPVOID parameter) {
  const OtherThreadPress& press = *static_cast<const OtherThreadPress*>(parameter);
  SendButtonHere(press.Button, press.Event, true);
  return 0;
}

// A button event from a second thread while this one, the host's, goes on
// pumping its messages (the plug-in may post to them).
void SendButtonFromOtherThread(ButtonCode button, ButtonEvent event) {
  OtherThreadPress press{button, event};
  HANDLE thread = CreateThread(nullptr, 0, PressOnOtherThread, &press, 0, nullptr);
  if (thread == nullptr) {
    std::fprintf(stderr, "remote-host: no second thread for the event: %lu\n", GetLastError());
    return;
  }
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) PumpMessages(0);
  CloseHandle(thread);
}

void SendButton(const HostEvent& how, ButtonEvent event) {
  if (how.OtherThread)
    SendButtonFromOtherThread(how.Button, event);
  else
    SendButtonHere(how.Button, event, false);
  PumpMessages(EventSettleMilliseconds);
}

// Configure with the test window as its owner, on this thread.
void OpenDialog() {
  DialogOpen = true;
  ResetEvent(DialogClosed);
  PrintTimed("Configure: the dialog is open\n");
  const std::int32_t result =
      Plugin->Configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(TestWindow)));
  PrintTimed("Configure returned %ld\n", static_cast<long>(result));
  DialogOpen = false;
  SetEvent(DialogClosed);
}

void RunEvent(const HostEvent& event) {
  switch (event.Kind) {
    case HostEventKind::Push:
      SendButton(event, EventPushed);
      break;
    case HostEventKind::Release:
      SendButton(event, EventReleased);
      break;
    case HostEventKind::Hold:
      SendButton(event, EventHeld);
      break;
    case HostEventKind::Press:
      SendButton(event, EventPushed);
      SendButton(event, EventReleased);
      break;
    case HostEventKind::Wait:
      PrintTimed("wait %lu ms\n", static_cast<unsigned long>(event.Milliseconds));
      PumpMessages(event.Milliseconds);
      break;
    case HostEventKind::WaitClosed:
      // Only configure open leaves a dialog open, and then the script runs
      // on its own thread (RunScriptEvent).
      PrintTimed("wait closed: no configuration dialog is open\n");
      break;
    case HostEventKind::Configure:
    case HostEventKind::ConfigureOpen:  // handed to RunScriptWhileOpen before it gets here
      OpenDialog();
      PumpMessages(EventSettleMilliseconds);
      break;
    case HostEventKind::Echo:
      Print("%s\n", event.Text.c_str());
      break;
  }
}

// The host's thread takes `message` from the script's thread and is done
// with it (for configure open: has opened the dialog).
void OnHostThread(UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessageA(TestWindow, message, wParam, lParam);
  WaitForSingleObject(HostThreadDone, INFINITE);
}

// One event on the script's thread, after configure open.
void RunScriptEvent(const HostEvent& event) {
  const auto press = [&](ButtonEvent kind) {
    if (event.OtherThread)
      SendButtonHere(event.Button, kind, true);  // this thread is not the host's
    else
      OnHostThread(HostPressMessage, event.Button, kind);
    Sleep(EventSettleMilliseconds);  // the host's thread shows what reached the window meanwhile
  };
  switch (event.Kind) {
    case HostEventKind::Push:
      press(EventPushed);
      break;
    case HostEventKind::Release:
      press(EventReleased);
      break;
    case HostEventKind::Hold:
      press(EventHeld);
      break;
    case HostEventKind::Press:
      press(EventPushed);
      press(EventReleased);
      break;
    case HostEventKind::Wait:
      PrintTimed("wait %lu ms\n", static_cast<unsigned long>(event.Milliseconds));
      Sleep(event.Milliseconds);
      break;
    case HostEventKind::WaitClosed:
      if (DialogOpen) PrintTimed("wait closed: until the configuration dialog is closed\n");
      WaitForSingleObject(DialogClosed, INFINITE);
      break;
    case HostEventKind::Configure:
    case HostEventKind::ConfigureOpen:
      if (DialogOpen) {
        PrintTimed("configure: the configuration dialog is open already\n");
        break;
      }
      OnHostThread(HostConfigureMessage, event.Kind == HostEventKind::ConfigureOpen ? 1 : 0, 0);
      if (event.Kind == HostEventKind::Configure) Sleep(EventSettleMilliseconds);
      break;
    case HostEventKind::Echo:
      Print("%s\n", event.Text.c_str());
      break;
  }
}

struct ScriptRest {
  const std::vector<HostEvent>* Events;
  std::size_t From;
};

DWORD WINAPI RunScriptRest(LPVOID parameter) {
  const ScriptRest& rest = *static_cast<const ScriptRest*>(parameter);
  for (std::size_t i = rest.From; i < rest.Events->size(); ++i) RunScriptEvent((*rest.Events)[i]);
  return 0;
}

// configure open at events[at]: the events after it run on the script's
// thread while this thread runs the dialog, and afterwards takes what that
// thread hands over until it is through. False when no thread could be made
// (the rest then runs after the dialog, on this thread).
bool RunScriptWhileOpen(const std::vector<HostEvent>& events, std::size_t at) {
  ScriptRest rest{&events, at + 1};
  HANDLE script = CreateThread(nullptr, 0, RunScriptRest, &rest, CREATE_SUSPENDED, nullptr);
  if (script == nullptr) return false;
  DialogOpen = true;  // before the script's first event, which may ask
  ResetEvent(DialogClosed);
  ResumeThread(script);
  OpenDialog();
  while (MsgWaitForMultipleObjects(1, &script, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) PumpMessages(0);
  CloseHandle(script);
  PumpMessages(EventSettleMilliseconds);
  return true;
}

void RunEvents(const std::vector<HostEvent>& events) {
  HostThreadDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DialogClosed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].Kind == HostEventKind::ConfigureOpen && HostThreadDone != nullptr && DialogClosed != nullptr &&
        RunScriptWhileOpen(events, i))
      break;
    RunEvent(events[i]);
  }
  if (HostThreadDone != nullptr) CloseHandle(HostThreadDone);
  if (DialogClosed != nullptr) CloseHandle(DialogClosed);
}

int Run(int argc, const char* const* argv) {
  if (argc < 2) {
    std::fprintf(stderr, "%s", HostUsage());
    return RemoteHostBadInput;
  }
  // Paths given the Unix way under Wine become Windows paths before anything reads them.
  HostOptions options;
  std::string error;
  if (!ParseHostCommandLine(argc, argv, options, error, WindowsPath)) {
    std::fprintf(stderr, "remote-host: %s\nNothing was run (remote-host --help shows the usage).\n", error.c_str());
    return RemoteHostBadInput;
  }
  if (options.Help || options.Version || options.Buttons) {
    if (options.Help) Print("%s", HostUsage());
    if (options.Version) Print("remote-host (Tobrelfin) " TOBRELFIN_VERSION_TEXT "\n");
    if (options.Buttons) Print("%s", ButtonList().c_str());
    return RemoteHostOk;
  }

  // The test window of a run first: without a display nothing else is worth
  // starting. (The virtual remote makes windows of its own.)
  if (!options.Remote && !CreateTestWindow()) {
    std::fprintf(stderr,
                 "remote-host: no display for the test window; under Wine it needs an X display "
                 "(set DISPLAY to one, or start one with Xvfb)\n");
    return RemoteHostNoDisplay;
  }
  if (!options.AppData.empty()) SetAppData(options.AppData);
  const std::string pluginPath = options.Plugin.empty() ? DefaultPluginPath() : FullPath(options.Plugin);
  Print("Plug-in: %s\n", pluginPath.c_str());
  PluginLibrary plugin;
  if (!LoadPlugin(pluginPath, plugin)) return RemoteHostNoPlugin;

  Print("WhatKeysDoYouWant: 0x%08lX\n", static_cast<unsigned long>(plugin.WhatKeysDoYouWant()));
  Print("AreYouInFocus: %lu\n", static_cast<unsigned long>(plugin.AreYouInFocus()));
  Print("UseWhenNotInFocus: %lu\n", static_cast<unsigned long>(plugin.UseWhenNotInFocus()));
  Print("EnumerateProgrammableFunction: %lu\n", static_cast<unsigned long>(plugin.EnumerateProgrammableFunction()));
  if (options.Remote) return RunVirtualRemote(plugin, options);
  if (options.Explain) {
    Explain = plugin.ExplainLastEvent;
    if (Explain == nullptr)
      Print("--explain: the plug-in has no ExplainLastEvent export; its events are not explained.\n");
  }

  StartRunClock();
  BringToForeground();
  PumpMessages(EventSettleMilliseconds);
  if (GetForegroundWindow() == TestWindow)
    Print("\"%s\" is in the foreground.\n", WindowTitle);
  else
    Print("Warning: \"%s\" could not be brought to the foreground; keys may go elsewhere.\n", WindowTitle);

  StartRunClock();
  Plugin = &plugin;
  RunEvents(options.Events);
  if (!IsWindow(TestWindow)) {
    std::fprintf(stderr, "remote-host: the test window was destroyed during the run\n");
    return RemoteHostWindowLost;
  }
  ClosingTestWindow = true;
  DestroyWindow(TestWindow);
  TestWindow = nullptr;
  return RemoteHostOk;
}

}  // namespace

// The command line is taken as wide characters, so that any path arrives
// whole; inside, paths are UTF-8.
int main() {
  try {
    UseUtf8Console();
    const std::vector<std::string> arguments = Utf8CommandLine();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    if (argv.empty()) argv.push_back("remote-host");
    return Run(static_cast<int>(argv.size()), argv.data());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "remote-host: %s\n", failure.what());
    return RemoteHostFailed;
  }
}
