// The real system calls behind runtime/desktop.h: one or two lines each, no logic.
#include "runtime/desktop.h"

// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>

namespace {
SRWLOCK TheSetsLock = SRWLOCK_INIT;  // static: nothing to create at load or destroy at unload
// Longer titles are cut: the explanation of a press shows where keys went,
// not the whole title.
constexpr int WindowTitleCharacters = 128;
HWND ToHwnd(Desktop::Window window) { return reinterpret_cast<HWND>(window); }
Desktop::Window FromHwnd(HWND window) { return reinterpret_cast<Desktop::Window>(window); }
}  // namespace

namespace Desktop {

std::uint32_t TickCount() { return GetTickCount(); }

std::uint32_t EnvironmentVariable(const char* name, char* buffer, std::uint32_t size) {
  // Wide, then UTF-8: the ANSI call would turn what its code page cannot
  // hold into '?'. Room on the stack for any value that fits a path.
  wchar_t wideName[64];
  if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wideName, 64) == 0) return 0;
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(wideName, value, 1024);
  if (length == 0) {  // missing, or empty
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  if (length >= 1024) return 0xFFFFFFFFu;  // longer than any path: unreadable here
  const int needed = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return 0xFFFFFFFFu;
  if (static_cast<std::uint32_t>(needed) > size) return static_cast<std::uint32_t>(needed);
  WideCharToMultiByte(CP_UTF8, 0, value, -1, buffer, static_cast<int>(size), nullptr, nullptr);
  return static_cast<std::uint32_t>(needed - 1);
}

Process OpenProcessForQuery(std::uint32_t processId, ProcessAccess access) {
  const DWORD right =
      access == ProcessAccess::LimitedQuery ? PROCESS_QUERY_LIMITED_INFORMATION : PROCESS_QUERY_INFORMATION;
  return reinterpret_cast<Process>(OpenProcess(right, FALSE, processId));
}

std::uint32_t ProcessImagePath(Process process, char* buffer, std::uint32_t size) {
  return GetProcessImageFileNameA(reinterpret_cast<HANDLE>(process), buffer, size);
}

bool ProcessStartedBefore(Process process, std::uint32_t millisecondsAgo) {
  FILETIME created, exited, kernel, user, now;
  if (!GetProcessTimes(reinterpret_cast<HANDLE>(process), &created, &exited, &kernel, &user)) return false;
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  const std::uint64_t then = ticks(now) - static_cast<std::uint64_t>(millisecondsAgo) * 10000;  // 100 ns units
  return ticks(created) <= then;
}

void CloseProcess(Process process) { CloseHandle(reinterpret_cast<HANDLE>(process)); }

Window ForegroundWindow() { return FromHwnd(GetForegroundWindow()); }

Window WindowOwner(Window window) { return FromHwnd(GetWindow(ToHwnd(window), GW_OWNER)); }

std::uint32_t WindowProcessId(Window window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(ToHwnd(window), &processId);
  return processId;
}

bool IsWindowValid(Window window) { return IsWindow(ToHwnd(window)) != FALSE; }

namespace {
struct ChildSearch {
  DWORD ProcessId;
  HWND Found;
};
BOOL CALLBACK TakeChildOfOtherProcess(HWND child, LPARAM parameter) {
  auto* search = reinterpret_cast<ChildSearch*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(child, &processId);
  if (processId == 0 || processId == search->ProcessId) return TRUE;
  search->Found = child;
  return FALSE;
}
}  // namespace

bool ForegroundIsFullScreen() {
  HWND window = GetForegroundWindow();
  if (window == nullptr || window == GetShellWindow() || window == GetDesktopWindow()) return false;
  RECT area;
  HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONULL);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (monitor == nullptr || !GetWindowRect(window, &area) || !GetMonitorInfoW(monitor, &info)) return false;
  // A maximized window with its caption is no full-screen program, even
  // where no taskbar leaves it less than the monitor.
  const bool captioned = (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  return !captioned && area.left <= info.rcMonitor.left && area.top <= info.rcMonitor.top &&
         area.right >= info.rcMonitor.right && area.bottom >= info.rcMonitor.bottom;
}

Window ChildOfOtherProcess(Window window, std::uint32_t processId) {
  ChildSearch search = {processId, nullptr};
  EnumChildWindows(ToHwnd(window), TakeChildOfOtherProcess, reinterpret_cast<LPARAM>(&search));
  return FromHwnd(search.Found);
}

bool PostWindowMessage(Window window, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
  return PostMessageA(ToHwnd(window), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != FALSE;
}

std::uint32_t WindowTitle(Window window, char* buffer, std::uint32_t size) {
  if (size == 0) return 0;
  wchar_t title[WindowTitleCharacters];
  const int characters = InternalGetWindowText(ToHwnd(window), title, WindowTitleCharacters);
  // Room for any code page's bytes, then cut to the caller's buffer.
  char converted[4 * WindowTitleCharacters];
  int length = characters > 0
                   ? WideCharToMultiByte(CP_ACP, 0, title, characters, converted, sizeof converted, nullptr, nullptr)
                   : 0;
  if (length < 0) length = 0;
  if (static_cast<std::uint32_t>(length) > size - 1) length = static_cast<int>(size - 1);
  CopyMemory(buffer, converted, static_cast<SIZE_T>(length));
  buffer[length] = '\0';
  return static_cast<std::uint32_t>(length);
}

std::uint32_t SendKeyInputs(const KeyInput* inputs, std::uint32_t count) {
  INPUT records[8];  // an action sends at most three modifiers and its key, down and up
  if (count > 8) count = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    records[i] = INPUT{};
    records[i].type = INPUT_KEYBOARD;
    records[i].ki.wVk = inputs[i].VirtualKey;
    records[i].ki.wScan = 0;
    records[i].ki.dwFlags = inputs[i].KeyUp ? KEYEVENTF_KEYUP : 0;
    records[i].ki.time = 0;
    records[i].ki.dwExtraInfo = 0;
  }
  return SendInput(count, records, sizeof(INPUT));
}

std::int16_t AsyncKeyState(std::uint8_t virtualKey) { return GetAsyncKeyState(virtualKey); }

std::uint32_t VirtualKeyToScanCode(std::uint8_t virtualKey) { return MapVirtualKeyA(virtualKey, 0); }

int KeyNameText(std::int32_t keyParameter, char* buffer, int size) {
  return GetKeyNameTextA(keyParameter, buffer, size);
}

std::uint32_t ShellOpen(const char* file, const char* parameters, const char* directory, int showCommand) {
  const auto result =
      reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, "open", file, parameters, directory, showCommand));
  return result > 0xFFFFFFFFu ? 33 : static_cast<std::uint32_t>(result);  // beyond 32 bits only on success
}

std::uint32_t DriveDevice(char letter, char* buffer, std::uint32_t size) {
  const char drive[3] = {letter, ':', '\0'};
  if (size == 0 || QueryDosDeviceA(drive, buffer, size) == 0) return 0;
  buffer[size - 1] = '\0';
  return static_cast<std::uint32_t>(lstrlenA(buffer));  // the first of the names it gives
}

void Pause(std::uint32_t milliseconds) { Sleep(milliseconds); }

void RegisterCommonControls(std::uint32_t classes) {
  INITCOMMONCONTROLSEX controls;
  controls.dwSize = sizeof(controls);
  controls.dwICC = classes;
  InitCommonControlsEx(&controls);
}

// Tried first: Wine's try is about half the cost of its acquire, the same
// when no other thread holds the lock (Windows' acquire tries first itself).
void AcquireSetsLock() {
  if (!TryAcquireSRWLockExclusive(&TheSetsLock)) AcquireSRWLockExclusive(&TheSetsLock);
}

void ReleaseSetsLock() { ReleaseSRWLockExclusive(&TheSetsLock); }

std::uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

}  // namespace Desktop
