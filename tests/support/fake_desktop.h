// A recording stand-in for runtime/desktop.h, linked into native tests and
// benchmarks. Tests arrange what the desktop answers and read back what the
// code under test asked of it. Recording the hot calls (key input, posted
// messages, tick reads) allocates nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runtime/desktop.h"

namespace FakeDesktop {

constexpr std::uint32_t MaxRecorded = 64;
constexpr std::uint32_t MaxKeysPerCall = 32;  // an action sends at most 8; letting keys up, more

struct SentKeys {
  std::uint32_t Count;
  Desktop::KeyInput Records[MaxKeysPerCall];
};

struct PostedMessage {
  Desktop::Window Window;
  std::uint32_t Message;
  std::uint32_t WParam;
  std::int32_t LParam;
};

struct ShellCall {
  std::string File;
  bool HasParameters;
  std::string Parameters;
  bool HasDirectory;
  std::string Directory;
  int ShowCommand;
};

struct FakeProcess {
  bool CanOpen = true;  // with the full query right
  bool HasPath = true;
  std::string ImagePath;                   // device form, as the system reports it
  bool CanOpenLimited = true;              // with the limited query right
  std::uint32_t StartedAgo = 0xFFFFFFFFu;  // milliseconds since it started, as the clock tells it
};

struct State {
  // Arranged answers.
  std::uint32_t Tick = 0;
  std::map<std::string, std::string> Environment;
  Desktop::Window Foreground = 0;
  std::map<Desktop::Window, Desktop::Window> Owners;
  std::map<Desktop::Window, std::uint32_t> WindowProcesses;
  std::map<std::uint32_t, FakeProcess> Processes;
  std::vector<Desktop::Window> ValidWindows;                         // IsWindow accepts these
  std::map<Desktop::Window, std::vector<Desktop::Window>> Children;  // in the order EnumChildWindows gives them
  std::int16_t KeyStates[256] = {};
  std::map<std::uint8_t, std::uint32_t> ScanCodes;     // MapVirtualKeyA answers, 0 otherwise
  std::map<std::uint32_t, std::string> ScanCodeNames;  // GetKeyNameTextA answers by scan code
  std::uint32_t SendInputTakes = 0xFFFFFFFFu;          // SendInput inserts at most this many records
  std::uint32_t ShellResult = 42;                      // what ShellExecuteA returns: above 32 is success
  std::map<Desktop::Window, std::string> Titles;       // InternalGetWindowText answers
  std::map<char, std::string> DriveDevices;            // QueryDosDeviceA answers, by drive letter
  bool FullScreen = false;                             // a program in front runs full screen
  // Runs inside ShellExecuteA, as the host's messages the shell may pump.
  std::function<void()> DuringShell;

  // Recorded calls.
  std::uint32_t TickReads = 0;
  std::uint32_t SendCalls = 0;  // every SendInput call; the first MaxRecorded are kept
  SentKeys Sent[MaxRecorded] = {};
  std::uint32_t PostCalls = 0;
  PostedMessage Posted[MaxRecorded] = {};
  std::uint32_t KeyStateQueries = 0;
  std::vector<ShellCall> ShellCalls;
  std::vector<std::uint32_t> OpenedProcessIds;              // one per OpenProcess call
  std::vector<Desktop::ProcessAccess> OpenedProcessAccess;  // the right each call asked for
  std::uint32_t OpenHandles = 0;                            // opened and not yet closed
  std::uint32_t ForegroundCalls = 0;
  std::uint32_t TitleReads = 0;
  std::uint32_t DriveQueries = 0;
  std::vector<std::int32_t> KeyNameQueries;
  std::vector<std::uint32_t> RegisteredControlClasses;
  std::vector<std::string> Notes;  // the text of each note handed over
  std::uint32_t NoteDuration = 0;  // of the last one
  // The milliseconds of each Sleep, which returns at once; fixed storage, as
  // start-up may pause while a test makes allocations fail.
  std::uint32_t PauseCount = 0;
  std::uint32_t Pauses[MaxRecorded] = {};
  // Called at each Pause, for a test that changes the world while the code waits.
  void (*OnPause)() = nullptr;
};

// The one fake desktop of the test process.
State& Get();
// Back to a desktop with nothing arranged and nothing recorded.
void Reset();

// How often the sets lock was taken (AcquireSetsLock) since the last Reset.
std::uint32_t SetsLockTaken();

// Every key record sent, all SendInput calls joined in order.
std::vector<Desktop::KeyInput> AllSentKeys();

}  // namespace FakeDesktop
