// The one seam between Tobrelfin and the operating system.
//
// Dispatch, keyboard synthesis, start-up and key naming make every system
// call through these functions. runtime/desktop_win32.cpp implements them
// with the real calls; tests/support/fake_desktop.cpp records them and
// answers what a test arranged. Handles cross the seam as opaque integers,
// 0 meaning none.
#pragma once

#include <cstdint>

namespace Desktop {

using Window = std::uintptr_t;
using Process = std::uintptr_t;
using Module = std::uintptr_t;

// One keyboard input record: a virtual key going down or up.
struct KeyInput {
  std::uint8_t VirtualKey;
  bool KeyUp;
};

// Kernel and process services.
std::uint32_t TickCount();               // GetTickCount
void Pause(std::uint32_t milliseconds);  // Sleep
// GetEnvironmentVariableW, as UTF-8: the length in bytes copied, or the size
// needed (terminator included) when the buffer is too small or the value
// cannot be read, or 0 when the variable is missing.
std::uint32_t EnvironmentVariable(const char* name, char* buffer, std::uint32_t size);
// The right a process is opened with: the limited one (enough for the image
// path, and granted for an elevated process to a host without administrator
// rights) or the full query right, which older systems need instead.
enum class ProcessAccess : std::uint8_t { LimitedQuery, Query };
// OpenProcess with PROCESS_QUERY_LIMITED_INFORMATION or
// PROCESS_QUERY_INFORMATION, not inheritable; 0 when refused.
Process OpenProcessForQuery(std::uint32_t processId, ProcessAccess access);
// GetProcessImageFileNameA (device form); the length, 0 on failure.
std::uint32_t ProcessImagePath(Process process, char* buffer, std::uint32_t size);
// GetProcessTimes against the clock: true when the process was started at
// least `millisecondsAgo` ago (it is the process a window had then, not a
// later one given the same id); false when that cannot be told.
bool ProcessStartedBefore(Process process, std::uint32_t millisecondsAgo);
void CloseProcess(Process process);

// Window services.
Window ForegroundWindow();
Window WindowOwner(Window window);             // GetWindow(window, GW_OWNER)
std::uint32_t WindowProcessId(Window window);  // GetWindowThreadProcessId, 0 when none
bool IsWindowValid(Window window);             // IsWindow
// The first child window of `window`, at any depth, that belongs to another
// process than `processId` (EnumChildWindows); 0 when there is none.
Window ChildOfOtherProcess(Window window, std::uint32_t processId);
bool PostWindowMessage(Window window, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
// InternalGetWindowText, in the ANSI code page and cut to fit: the window's
// title as the system keeps it, read without sending the window a message
// (a hung window cannot hang the caller). The length, 0 when it has none.
std::uint32_t WindowTitle(Window window, char* buffer, std::uint32_t size);

// Keyboard input.
// Injects the records in one SendInput call; returns how many were inserted.
std::uint32_t SendKeyInputs(const KeyInput* inputs, std::uint32_t count);
std::int16_t AsyncKeyState(std::uint8_t virtualKey);          // GetAsyncKeyState
std::uint32_t VirtualKeyToScanCode(std::uint8_t virtualKey);  // MapVirtualKeyA, mapping type 0
// GetKeyNameTextA: the length written, 0 when the key has no name.
int KeyNameText(std::int32_t keyParameter, char* buffer, int size);

// The note of a set change (runtime/note_thread_win32.cpp): hands `text`
// (the system code page) over to the note's own thread, started at the
// first note, which shows it near the bottom centre of the monitor of the
// foreground window for `durationMs`, then fades it out. Never waits and,
// after the first note, allocates nothing.
void ShowNote(const char* text, std::uint32_t durationMs);
// Whether the foreground window covers its whole monitor without a caption:
// a game or a video player in full screen, which a note must not cover.
bool ForegroundIsFullScreen();

// Shell. ShellExecuteA with no owner and the verb "open"; null strings are
// passed as no value. Its result: above 32 when it started the program,
// else the shell's error (SE_ERR_NOASSOC, ERROR_FILE_NOT_FOUND, ...).
std::uint32_t ShellOpen(const char* file, const char* parameters, const char* directory, int showCommand);

// Volumes. QueryDosDeviceA for drive `letter` ("C:"): the device it names
// ("\Device\HarddiskVolume2"), the length of that first name, 0 for none.
std::uint32_t DriveDevice(char letter, char* buffer, std::uint32_t size);

// Common controls. InitCommonControlsEx with the given class bits.
void RegisterCommonControls(std::uint32_t classes);

// Threads. The one lock of the sets (runtime/sets_lock.h builds on it): a
// plain exclusive lock, which a thread that holds it must not take again
// (AcquireSRWLockExclusive, ReleaseSRWLockExclusive on one static lock).
void AcquireSetsLock();
void ReleaseSetsLock();
std::uint32_t CurrentThreadId();  // GetCurrentThreadId: never 0

}  // namespace Desktop
