/*
 * Starts a program with its output caught in two files and drives its window with real mouse
 * input. Start comes first, since the other methods need its process handle and file paths;
 * WaitForWindow follows, as Close only sends its message to a window found there. The click
 * methods count a line in the output, act, and wait until it appears once more. The free functions
 * take the output apart and find windows by class, text, process or owner. The mouse is the
 * desktop's own, so other input during a run can disturb it.
 */
#include "tests/support/remote_host_process.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tests/support/dialog_driver.h"
#include "tests/support/win32_support.h"
#include "tools/common/text_lines.h"

namespace RemoteHostDriver {

std::vector<std::string> Lines(const std::string& text) { return TextLines(text); }

// "[ 120 ms] Up: consumed" gives "Up: consumed". A line without a stamp gives an empty string,
// which EventLines skips.
std::string Untimed(const std::string& line) {
  if (line.empty() || line[0] != '[') return std::string();
  const std::size_t end = line.find("] ");
  return end == std::string::npos ? std::string() : line.substr(end + 2);
}

// The space in the format matches any run of blanks, so padded stamps read alike: "[   15 ms]"
// gives 15. Without a number after the bracket the result is -1.
long TimeOf(const std::string& line) {
  long ms = -1;
  return std::sscanf(line.c_str(), "[ %ld ms]", &ms) == 1 ? ms : -1;
}

std::vector<std::string> EventLines(const std::string& output) {
  std::vector<std::string> events;
  for (const std::string& line : Lines(output)) {
    const std::string text = Untimed(line);
    // A text that is indented after its stamp is left out even if it contains one of the phrases
    // below.
    if (text.empty() || text[0] == ' ') continue;
    if (text.find(": consumed") != std::string::npos || text.find(": passed on") != std::string::npos)
      events.push_back(text);
  }
  return events;
}

// Matches do not overlap: "aa" is found twice in "aaaa". The needle must not be empty, because the
// search moves on by its length.
std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

namespace {

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

struct ChildSearch {
  const char* Class;
  const char* Text;
  HWND Found;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM parameter) {
  auto* search = reinterpret_cast<ChildSearch*>(parameter);
  // The class is compared first, so only controls of the right class are sent messages for their
  // text. Case is ignored in the class but counts in the text.
  if (lstrcmpiA(ClassOf(child).c_str(), search->Class) == 0 &&
      (search->Text == nullptr || TextOf(child) == search->Text)) {
    search->Found = child;
    // FALSE ends the enumeration, so the first match wins.
    return FALSE;
  }
  return TRUE;
}

struct TopSearch {
  DWORD Process;  // 0: any
  HWND Owner;     // with Dialog
  const char* Class;
  const char* Caption;  // null: any
  HWND Found;
};

BOOL CALLBACK MatchTop(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<TopSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Each test that fails returns TRUE to go on to the next window. The caption comes last because
  // reading it sends messages and may have to wait.
  if (!IsWindowVisible(window) || lstrcmpiA(ClassOf(window).c_str(), search->Class) != 0) return TRUE;
  if (search->Process != 0 && process != search->Process) return TRUE;
  if (search->Owner != nullptr && GetWindow(window, GW_OWNER) != search->Owner) return TRUE;
  if (search->Caption != nullptr && TextOf(window) != search->Caption) return TRUE;
  search->Found = window;
  return FALSE;
}

std::string ReadFile(const std::string& path) {
  std::string text;
  ReadWholeFile(path, text);
  return text;
}

}  // namespace

std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, DefaultWait, &length)) return std::string();
  // One more than the length, for the null that WM_GETTEXT writes. If the second message times
  // out, `got` is still 0 and the result is empty.
  std::string text(length + 1, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_NORMAL, DefaultWait,
                      &got);
  text.resize(got);
  return text;
}

HWND FindChild(HWND parent, const char* windowClass, const char* text) {
  ChildSearch search{windowClass, text, nullptr};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

HWND FindProcessWindow(DWORD process, const char* windowClass) {
  TopSearch search{process, nullptr, windowClass, nullptr, nullptr};
  EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

HWND FindOwnedDialog(HWND owner, const char* caption, DWORD wait) {
  // "#32770" is the system's class for dialog boxes. The process is left open because the owner
  // already narrows the search.
  TopSearch search{0, owner, "#32770", caption, nullptr};
  Driver::WaitFor(
      [&] {
        EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&search));
        return search.Found != nullptr;
      },
      wait);
  return search.Found;
}

bool MoveMouseTo(HWND window) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  const POINT target{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Rounded up, so that the absolute position maps back to the pixel itself.
  input.mi.dx = static_cast<LONG>((target.x * 65535LL + (GetSystemMetrics(SM_CXSCREEN) - 2)) /
                                  (GetSystemMetrics(SM_CXSCREEN) - 1));
  // On a screen 1080 high, y = 540 gives (35388900 + 1078) / 1079 = 32798, which maps back to 540.
  // Rounded down it would be 32797, which maps back to 539.
  input.mi.dy = static_cast<LONG>((target.y * 65535LL + (GetSystemMetrics(SM_CYSCREEN) - 2)) /
                                  (GetSystemMetrics(SM_CYSCREEN) - 1));
  // Without the virtual desktop flag, absolute positions span the primary screen only, so the
  // window has to be there.
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
  // SendInput only queues the move, so the cursor is polled until it arrives. The window itself
  // must lie under it: one covered by another window fails after three seconds.
  return Driver::WaitFor(
      [&] {
        POINT at;
        return GetCursorPos(&at) && std::abs(at.x - target.x) <= 2 && std::abs(at.y - target.y) <= 2 &&
               WindowFromPoint(at) == window;
      },
      3000);
}

// Acts wherever the cursor is, so MoveMouseTo comes first. Each press needs its release, or the
// button stays down for the whole desktop.
void LeftButton(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
}

RemoteHostProcess::~RemoteHostProcess() {
  if (process_.hProcess == nullptr) return;
  // A program still running is ended here, so a failed test leaves no window behind. Status 99
  // marks that end.
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
  CloseHandle(process_.hProcess);
  CloseHandle(process_.hThread);
}

bool RemoteHostProcess::Start(const std::string& program, const std::string& arguments) {
  // The process id keeps parallel test processes apart, the counter the runs within one.
  static int runs = 0;
  const std::string name =
      folder_ + "\\remote-host-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
  outputPath_ = name + ".out";
  errorPath_ = name + ".err";
  // TRUE makes the file handles inheritable, which the child needs to write to them. Shared
  // reading lets Output read the file while the child still has it open.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(outputPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE error = CreateFileA(errorPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = error;
  // The quotes keep a program path with spaces in one piece.
  std::string commandLine = "\"" + program + "\" " + arguments;
  const BOOL started =
      CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_);
  // The child has its own copies, so these are closed whether or not it started.
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  if (error != INVALID_HANDLE_VALUE) CloseHandle(error);
  return started != FALSE;
}

HWND RemoteHostProcess::WaitForWindow() {
  Driver::WaitFor(
      [&] {
        window_ = FindProcessWindow(process_.dwProcessId, "TobrelfinVirtualRemote");
        // An early exit ends the wait at once instead of using up the whole time.
        return window_ != nullptr || Exited();
      },
      DefaultWait);
  // The window is handed out only after this line is in the output; without it the result is null,
  // even though a window was found.
  if (window_ != nullptr && !WaitForOutput("press its buttons with the mouse")) window_ = nullptr;
  return window_;
}

bool RemoteHostProcess::Exited() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }

DWORD RemoteHostProcess::WaitForExit(DWORD wait) {
  WaitForSingleObject(process_.hProcess, wait);
  // If the wait runs out first, the caller gets STILL_ACTIVE (259) instead of an exit status.
  DWORD status = STILL_ACTIVE;
  GetExitCodeProcess(process_.hProcess, &status);
  return status;
}

DWORD RemoteHostProcess::Close() {
  if (window_ != nullptr) {
    DWORD_PTR ignored;
    // The same command the window's close box sends. With no window found, Close just waits for
    // the program to end.
    SendMessageTimeoutA(window_, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, DefaultWait, &ignored);
  }
  return WaitForExit();
}

std::string RemoteHostProcess::Output() const { return ReadFile(outputPath_); }

std::string RemoteHostProcess::Errors() const { return ReadFile(errorPath_); }

bool RemoteHostProcess::WaitForOutput(const std::string& text, std::size_t times, DWORD wait) const {
  // Counts over the whole output since the start, so a caller waiting for a new line passes the
  // earlier count plus one.
  return Driver::WaitFor([&] { return Count(Output(), text) >= times; }, wait);
}

bool RemoteHostProcess::Click(const char* label, const std::string& releasedLine) {
  return Hold(label, 60, releasedLine);
}

bool RemoteHostProcess::Hold(const char* label, DWORD milliseconds, const std::string& releasedLine) {
  HWND button = Button(label);
  if (button == nullptr) return false;
  // Counted before the press: if the line is there twice already, the wait is for a third. Counted
  // afterwards, a fast answer would be included and the wait would fail.
  const std::size_t before = Count(Output(), releasedLine);
  if (!MoveMouseTo(button)) return false;
  LeftButton(true);
  Sleep(milliseconds);
  LeftButton(false);
  return WaitForOutput(releasedLine, before + 1);
}

bool RemoteHostProcess::QuickClick(const char* label, const std::string& releasedLine) {
  HWND button = Button(label);
  if (button == nullptr) return false;
  const std::size_t before = Count(Output(), releasedLine);
  if (!MoveMouseTo(button)) return false;
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // Both events go in one call, so there is no pause between press and release and no other input
  // can come between them.
  SendInput(2, inputs, sizeof(INPUT));
  return WaitForOutput(releasedLine, before + 1);
}

bool RemoteHostProcess::Explaining() const {
  // Stays unchecked if the box is missing or does not answer.
  DWORD_PTR state = BST_UNCHECKED;
  SendMessageTimeoutA(ExplainBox(), BM_GETCHECK, 0, 0, SMTO_NORMAL, DefaultWait, &state);
  return state == BST_CHECKED;
}

bool RemoteHostProcess::ClickExplain() {
  HWND box = ExplainBox();
  if (box == nullptr) return false;
  const bool before = Explaining();
  if (!MoveMouseTo(box)) return false;
  LeftButton(true);
  Sleep(60);
  LeftButton(false);
  // Success is the check mark changing, whichever way it stood before.
  return Driver::WaitFor([&] { return Explaining() != before; }, DefaultWait);
}

}  // namespace RemoteHostDriver
