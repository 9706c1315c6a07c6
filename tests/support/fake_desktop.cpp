#include "tests/support/fake_desktop.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace FakeDesktop {

namespace {
// Made before every other object with static storage of the program, so
// that any of them may call the desktop while it is made, and without the
// guard a local static costs at each call: the benchmarks count the
// instructions of the calls, which stand for system calls.
State TheState __attribute__((init_priority(101)));
inline State& Instance() { return TheState; }

// The sets lock is real: the native tests run presses and commits on
// threads of their own, under ThreadSanitizer too. One atomic exchange to
// take it and one store to give it back, as the system's lock costs when no
// other thread holds it, so that the benchmarks count what the DLL pays; a
// thread that finds it held yields until it is free.
std::atomic_flag SetsHeld = ATOMIC_FLAG_INIT;
std::atomic<std::uint32_t> ThreadsSeen{0};
std::uint32_t SetsLockTakenCount = 0;  // written while the lock is held

// Out of line: the lock's own road stays an exchange and a test.
[[gnu::noinline]] void WaitForSetsLock() {
  do std::this_thread::yield();
  while (SetsHeld.test_and_set(std::memory_order_acquire));
}

// `text` into `buffer` of `size` bytes (not 0), cut to fit and ended by
// '\0', as the system's calls copy a name or a path: the length copied.
std::size_t CopyCut(const std::string& text, char* buffer, std::size_t size) {
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return length;
}

// Process handles handed out are the process id plus this offset.
constexpr Desktop::Process HandleOffset = 0x10000;
}  // namespace

State& Get() { return Instance(); }

void Reset() {
  Instance() = State();
  SetsLockTakenCount = 0;
}

std::uint32_t SetsLockTaken() { return SetsLockTakenCount; }

std::vector<Desktop::KeyInput> AllSentKeys() {
  std::vector<Desktop::KeyInput> all;
  const State& s = Instance();
  // SendCalls can exceed the array: after 70 calls only the 64 recorded ones are joined.
  for (std::uint32_t c = 0; c < s.SendCalls && c < MaxRecorded; ++c)
    all.insert(all.end(), s.Sent[c].Records, s.Sent[c].Records + s.Sent[c].Count);
  return all;
}

}  // namespace FakeDesktop

namespace Desktop {

using FakeDesktop::Instance;
using FakeDesktop::State;

std::uint32_t TickCount() {
  ++Instance().TickReads;
  return Instance().Tick;
}

std::uint32_t EnvironmentVariable(const char* name, char* buffer, std::uint32_t size) {
  auto found = Instance().Environment.find(name);
  if (found == Instance().Environment.end()) return 0;
  const std::string& value = found->second;
  // A buffer too small gets the needed size with the terminator, a successful copy the length
  // without it. For "abc", size 3 returns 4 and copies nothing; size 4 returns 3. An empty value
  // returns 0, just as a missing one does.
  if (value.size() + 1 > size) return static_cast<std::uint32_t>(value.size() + 1);
  std::memcpy(buffer, value.c_str(), value.size() + 1);
  return static_cast<std::uint32_t>(value.size());
}

Process OpenProcessForQuery(std::uint32_t processId, ProcessAccess access) {
  State& s = Instance();
  // Recorded before the lookup, so attempts that are then refused show up too.
  s.OpenedProcessIds.push_back(processId);
  s.OpenedProcessAccess.push_back(access);
  auto found = s.Processes.find(processId);
  if (found == s.Processes.end()) return 0;
  if (!(access == ProcessAccess::LimitedQuery ? found->second.CanOpenLimited : found->second.CanOpen)) return 0;
  ++s.OpenHandles;
  // The offset keeps a handle different from its process id: id 7 becomes 0x10007, and
  // ProcessImagePath subtracts the offset again.
  return processId + FakeDesktop::HandleOffset;
}

std::uint32_t ProcessImagePath(Process process, char* buffer, std::uint32_t size) {
  auto found = Instance().Processes.find(static_cast<std::uint32_t>(process - FakeDesktop::HandleOffset));
  if (process == 0 || found == Instance().Processes.end() || !found->second.HasPath || size == 0) return 0;
  return static_cast<std::uint32_t>(FakeDesktop::CopyCut(found->second.ImagePath, buffer, size));
}

bool ProcessStartedBefore(Process process, std::uint32_t millisecondsAgo) {
  auto found = Instance().Processes.find(static_cast<std::uint32_t>(process - FakeDesktop::HandleOffset));
  return process != 0 && found != Instance().Processes.end() && found->second.StartedAgo >= millisecondsAgo;
}

void CloseProcess(Process process) {
  // Stops at zero, so a surplus close cannot wrap the unsigned count.
  if (process != 0 && Instance().OpenHandles > 0) --Instance().OpenHandles;
}

Window ForegroundWindow() {
  ++Instance().ForegroundCalls;
  return Instance().Foreground;
}

void ShowNote(const char* text, std::uint32_t durationMs) {
  Instance().Notes.push_back(text);
  Instance().NoteDuration = durationMs;
}

bool ForegroundIsFullScreen() { return Instance().FullScreen; }

Window ChildOfOtherProcess(Window window, std::uint32_t processId) {
  const auto found = Instance().Children.find(window);
  if (found == Instance().Children.end()) return 0;
  for (const Window child : found->second) {
    const std::uint32_t owner = WindowProcessId(child);
    if (owner != 0 && owner != processId) return child;
  }
  return 0;
}

Window WindowOwner(Window window) {
  auto found = Instance().Owners.find(window);
  return found == Instance().Owners.end() ? 0 : found->second;
}

std::uint32_t WindowProcessId(Window window) {
  auto found = Instance().WindowProcesses.find(window);
  return found == Instance().WindowProcesses.end() ? 0 : found->second;
}

bool IsWindowValid(Window window) {
  const auto& valid = Instance().ValidWindows;
  return window != 0 && std::find(valid.begin(), valid.end(), window) != valid.end();
}

bool PostWindowMessage(Window window, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
  State& s = Instance();
  if (s.PostCalls < FakeDesktop::MaxRecorded) s.Posted[s.PostCalls] = {window, message, wParam, lParam};
  ++s.PostCalls;
  // Success depends only on the window being non-zero; ValidWindows is not consulted.
  return window != 0;
}

std::uint32_t WindowTitle(Window window, char* buffer, std::uint32_t size) {
  State& s = Instance();
  ++s.TitleReads;
  auto found = s.Titles.find(window);
  if (found == s.Titles.end() || size == 0) {
    if (size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<std::uint32_t>(FakeDesktop::CopyCut(found->second, buffer, size));
}

std::uint32_t SendKeyInputs(const KeyInput* inputs, std::uint32_t count) {
  State& s = Instance();
  if (s.SendCalls < FakeDesktop::MaxRecorded) {
    FakeDesktop::SentKeys& call = s.Sent[s.SendCalls];
    call.Count = count > FakeDesktop::MaxKeysPerCall ? FakeDesktop::MaxKeysPerCall : count;
    for (std::uint32_t i = 0; i < call.Count; ++i) call.Records[i] = inputs[i];
  }
  ++s.SendCalls;
  return count < s.SendInputTakes ? count : s.SendInputTakes;
}

std::int16_t AsyncKeyState(std::uint8_t virtualKey) {
  ++Instance().KeyStateQueries;
  return Instance().KeyStates[virtualKey];
}

std::uint32_t VirtualKeyToScanCode(std::uint8_t virtualKey) {
  auto found = Instance().ScanCodes.find(virtualKey);
  return found == Instance().ScanCodes.end() ? 0 : found->second;
}

int KeyNameText(std::int32_t keyParameter, char* buffer, int size) {
  State& s = Instance();
  s.KeyNameQueries.push_back(keyParameter);
  auto found = s.ScanCodeNames.find((static_cast<std::uint32_t>(keyParameter) >> 16) & 0xFF);
  if (found == s.ScanCodeNames.end() || size <= 0) return 0;
  return static_cast<int>(FakeDesktop::CopyCut(found->second, buffer, static_cast<std::size_t>(size)));
}

std::uint32_t ShellOpen(const char* file, const char* parameters, const char* directory, int showCommand) {
  Instance().ShellCalls.push_back({file ? file : "", parameters != nullptr, parameters ? parameters : "",
                                   directory != nullptr, directory ? directory : "", showCommand});
  if (Instance().DuringShell) Instance().DuringShell();
  return Instance().ShellResult;
}

std::uint32_t DriveDevice(char letter, char* buffer, std::uint32_t size) {
  State& s = Instance();
  ++s.DriveQueries;
  auto found = s.DriveDevices.find(letter);
  if (found == s.DriveDevices.end() || size == 0) return 0;
  return static_cast<std::uint32_t>(FakeDesktop::CopyCut(found->second, buffer, size));
}

void Pause(std::uint32_t milliseconds) {
  State& state = Instance();
  if (state.PauseCount < FakeDesktop::MaxRecorded) state.Pauses[state.PauseCount] = milliseconds;
  ++state.PauseCount;
  if (Instance().OnPause != nullptr) Instance().OnPause();
}

void RegisterCommonControls(std::uint32_t classes) { Instance().RegisteredControlClasses.push_back(classes); }

void AcquireSetsLock() {
  if (FakeDesktop::SetsHeld.test_and_set(std::memory_order_acquire)) [[unlikely]]
    FakeDesktop::WaitForSetsLock();
  ++FakeDesktop::SetsLockTakenCount;
}

void ReleaseSetsLock() { FakeDesktop::SetsHeld.clear(std::memory_order_release); }

std::uint32_t CurrentThreadId() {
  static thread_local std::uint32_t id = 0;  // zero-initialised: no guard on each call
  if (id == 0) id = ++FakeDesktop::ThreadsSeen;
  return id;
}

}  // namespace Desktop
