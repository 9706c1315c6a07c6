// remote-host as a process of its own, driven as a user drives it: started
// with its arguments, its windows found across the process boundary, its
// buttons pressed with real mouse input, its console output read back.
// Used by the virtual remote's tests and by the main job's dialog tour.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace RemoteHostDriver {

constexpr DWORD DefaultWait = 10000;  // milliseconds

// --- Reading remote-host's output -------------------------------------------

std::vector<std::string> Lines(const std::string& text);
// A line without its time column "[  1234 ms] ", or empty for a line without one.
std::string Untimed(const std::string& line);
// The milliseconds of a line's time column, or -1.
long TimeOf(const std::string& line);
// The button-event lines ("Number 1 Pushed: consumed"), times left out.
std::vector<std::string> EventLines(const std::string& output);
std::size_t Count(const std::string& text, const std::string& needle);

// --- Windows of other processes ---------------------------------------------

// The first child of `parent` of the class (as GetClassName gives it) with the
// text `text` (null: any).
HWND FindChild(HWND parent, const char* windowClass, const char* text);
// A visible top-level window of process `process` of the class.
HWND FindProcessWindow(DWORD process, const char* windowClass);
// A visible dialog (#32770) owned by `owner` with the caption (null: any),
// of whatever process; waits until one appears. Null when none did.
HWND FindOwnedDialog(HWND owner, const char* caption, DWORD wait = DefaultWait);
// The whole text of a window of any process.
std::string TextOf(HWND window);

// --- Real mouse input ---------------------------------------------------------

// Moves the mouse to the centre of `window` and waits until the pointer is
// there, over that window (and not over one that is still going away).
bool MoveMouseTo(HWND window);
void LeftButton(bool down);

// --- The process --------------------------------------------------------------

class RemoteHostProcess {
 public:
  // Output files go into `folder` (Windows form).
  explicit RemoteHostProcess(std::string folder) : folder_(std::move(folder)) {}
  // Ends the process if it still runs.
  ~RemoteHostProcess();
  RemoteHostProcess(const RemoteHostProcess&) = delete;
  RemoteHostProcess& operator=(const RemoteHostProcess&) = delete;

  // Starts the program `program` (Windows path) with `arguments`; its output
  // and errors go to files of the folder.
  bool Start(const std::string& program, const std::string& arguments);
  // The virtual remote once it is open and says so, or null.
  HWND WaitForWindow();
  bool Exited() const;
  // The exit status, after waiting for the end (STILL_ACTIVE if it did not end).
  DWORD WaitForExit(DWORD wait = DefaultWait);
  // Ends remote-host as the user does, with the close box's command.
  DWORD Close();

  HWND Window() const { return window_; }
  DWORD ProcessId() const { return process_.dwProcessId; }
  std::string Output() const;
  std::string Errors() const;
  // Waits until `text` appears `times` times in the output.
  bool WaitForOutput(const std::string& text, std::size_t times = 1, DWORD wait = DefaultWait) const;

  // A button of the virtual remote by its label.
  HWND Button(const char* label) const { return FindChild(window_, "Button", label); }
  // A click as a user makes it: the mouse moves onto the button, goes down and
  // comes up; true once `releasedLine` is out one time more than before.
  bool Click(const char* label, const std::string& releasedLine);
  // The same with the mouse kept down for `milliseconds`, long enough for
  // the virtual remote to send Held events.
  bool Hold(const char* label, DWORD milliseconds, const std::string& releasedLine);
  // The same, as quick as a click can be: down and up in one input, so that
  // the release waits in the queue while the push is handled.
  bool QuickClick(const char* label, const std::string& releasedLine);

  // The "Explain" check box: whether it is checked, and a click on it that
  // is true once its state has changed.
  HWND ExplainBox() const { return FindChild(window_, "Button", "Explain"); }
  bool Explaining() const;
  bool ClickExplain();

 private:
  std::string folder_;
  PROCESS_INFORMATION process_{};
  std::string outputPath_;
  std::string errorPath_;
  HWND window_ = nullptr;
};

}  // namespace RemoteHostDriver
