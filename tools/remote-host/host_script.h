// What remote-host is asked to do: its options and the button events to
// replay, from the command line and from a script file. Portable, so that
// the parsing is tested without Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/buttons.h"

enum class HostEventKind : std::uint8_t {
  Push,           // HandleKey with Pushed
  Release,        // HandleKey with Released
  Hold,           // HandleKey with Held
  Press,          // Push, then Release
  Wait,           // pump the test window's messages for Milliseconds
  Configure,      // Configure with the test window as owner, until the dialog closes
  ConfigureOpen,  // "configure open": the same, while the rest of the script runs
  WaitClosed,     // "wait closed": until the dialog of configure open has closed
  Echo,           // print Text, so that a script can explain itself
};

struct HostEvent {
  HostEventKind Kind;
  ButtonCode Button;           // Push, Release, Hold, Press
  std::uint32_t Milliseconds;  // Wait
  std::string Text;            // Echo
  // "thread push NAME" and the like: HandleKey on a second thread of
  // remote-host, as a host that reads its remote on a thread of its own.
  bool OtherThread = false;
};

struct HostOptions {
  bool Help = false;     // --help: print the usage and run nothing
  bool Version = false;  // --version: print the version and run nothing
  bool Buttons = false;  // --buttons: list the buttons and run nothing
  std::string Plugin;    // empty: Tobrelfin.dll beside remote-host
  std::string AppData;   // empty: leave "AppData" as it is
  // Each --script in the order given; their events run in that order,
  // then those of the command line.
  std::vector<std::string> Scripts;
  // --remote: the virtual remote window instead of a run of events.
  bool Remote = false;
  std::uint32_t HoldDelay = 500;   // --hold-delay: first Held after this long
  std::uint32_t HoldRepeat = 250;  // --hold-repeat: then a Held this often
  std::string Record;              // --record: the virtual remote's session as a script
  bool Force = false;              // --force: --record may replace an existing file
  // --explain: under each event of a run, the plug-in's own account of it
  // (its ExplainLastEvent export). The virtual remote has a check box instead.
  bool Explain = false;
  std::vector<HostEvent> Events;
};

// The longest line of a script, and the largest script file: what lies
// beyond is never read, so that a file without an end (or without a line
// break) cannot fill the memory.
constexpr std::size_t MaxScriptLineBytes = 4096;
constexpr std::size_t MaxScriptBytes = 16u * 1024u * 1024u;

// The longest wait a script may ask for: ten minutes.
constexpr std::uint32_t MaxWaitMilliseconds = 600000;

// After each button event remote-host pumps its window's messages this long,
// so that posted messages and typed keys show up under the event that caused
// them. A replayed event thus takes this long before the next line runs.
constexpr std::uint32_t EventSettleMilliseconds = 150;

// The range of --hold-delay and --hold-repeat: no faster than the system's
// timers, no slower than a minute.
constexpr std::uint32_t MinHoldMilliseconds = 10;
constexpr std::uint32_t MaxHoldMilliseconds = 60000;

// A button's short name in any letter case ("vol+", "LClk") or its number
// 0 to 59. False for anything else.
bool ParseButtonName(const char* name, ButtonCode& button);

// Parses a whole script: one event a line, blank lines and lines whose first
// non-blank character is '#' ignored, a '#' after a blank ending the line
// (except in the text of echo). A line longer than MaxScriptLineBytes or
// holding a NUL byte is wrong. On failure `error` reads "LINE: what is
// wrong" with the 1-based line number, and `events` is left as it was.
bool ParseHostScript(const std::string& text, std::vector<HostEvent>& events, std::string& error);

// Reads and parses a script file (a UTF-8 byte-order mark at its start is
// skipped); errors read "PATH:LINE: what is wrong", "PATH: cannot be read:
// the system's reason", or say that PATH is no regular file (a folder, a
// FIFO, a device) or is larger than MaxScriptBytes.
bool LoadHostScript(const char* path, std::vector<HostEvent>& events, std::string& error);

// Turns a path as typed into the one to use (remote-host makes Unix paths
// Windows ones under Wine).
using PathMapping = std::string (*)(const std::string& path);

// Parses argv (argv[0] is the program; paths in UTF-8): options first or
// anywhere, events as words ("press" "Vol+" "wait" "200"). The values of the
// options that name paths go through `mapPath` when given, before the scripts
// are loaded. Loads every script named. On failure `error` says what is wrong
// and nothing is to run.
bool ParseHostCommandLine(int argc, const char* const* argv, HostOptions& options, std::string& error,
                          PathMapping mapPath = nullptr);

// The usage text, one line per form.
const char* HostUsage();

// The list --buttons prints: every button's number, short name and long name.
std::string ButtonList();
