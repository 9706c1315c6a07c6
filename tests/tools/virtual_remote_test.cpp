// remote-host --remote, the virtual remote, as a user meets it: remote-host
// is started as its own process with Tobrelfin.dll and the example
// configuration, its buttons are pressed with real mouse input, and what it
// logged (on the console and in its log pane) is checked line by line.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win32_support.h"
#include "tools/cfgtool/example_config.h"

namespace {

constexpr DWORD WaitMilliseconds = 10000;

std::string ReadFile(const std::string& path) {
  std::string text;
  ReadWholeFile(path, text);
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A line without its time column "[  1234 ms] ", or empty for a line without one.
std::string Untimed(const std::string& line) {
  if (line.empty() || line[0] != '[') return std::string();
  const std::size_t end = line.find("] ");
  return end == std::string::npos ? std::string() : line.substr(end + 2);
}

// The milliseconds of a line's time column, or -1.
long TimeOf(const std::string& line) {
  long ms = -1;
  return std::sscanf(line.c_str(), "[ %ld ms]", &ms) == 1 ? ms : -1;
}

// The button-event lines ("Number 1 Pushed: consumed"), times left out.
std::vector<std::string> EventLines(const std::string& output) {
  std::vector<std::string> events;
  for (const std::string& line : Lines(output)) {
    const std::string text = Untimed(line);
    if (text.empty() || text[0] == ' ') continue;
    if (text.find(": consumed") != std::string::npos || text.find(": passed on") != std::string::npos)
      events.push_back(text);
  }
  return events;
}

std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
    ++count;
  return count;
}

template <typename Done>
bool WaitFor(Done done, DWORD wait = WaitMilliseconds) {
  return Driver::WaitFor(done, wait);
}

// --- Real input at another process's windows ------------------------------

// Moves the mouse to the centre of `window` and waits until the pointer is
// there, over that window (and not, say, over one that is still going away).
bool MoveMouseTo(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const POINT target{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((target.x * 65535LL + (GetSystemMetrics(SM_CXSCREEN) - 2)) /
                                  (GetSystemMetrics(SM_CXSCREEN) - 1));
  input.mi.dy = static_cast<LONG>((target.y * 65535LL + (GetSystemMetrics(SM_CYSCREEN) - 2)) /
                                  (GetSystemMetrics(SM_CYSCREEN) - 1));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
  return WaitFor([&] {
    POINT at;
    return GetCursorPos(&at) && std::abs(at.x - target.x) <= 2 && std::abs(at.y - target.y) <= 2 &&
           WindowFromPoint(at) == window;
  }, 3000);
}

void LeftButton(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
}

void TypeKey(WORD key) {
  INPUT inputs[2] = {};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = key;
    inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0));
    inputs[i].ki.dwFlags = i == 1 ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(2, inputs, sizeof(INPUT));
}

struct ChildSearch {
  const char* Class;
  const char* Text;  // null: any
  HWND Found;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM parameter) {
  auto* search = reinterpret_cast<ChildSearch*>(parameter);
  char name[64] = {};
  char text[64] = {};
  GetClassNameA(child, name, sizeof name);
  GetWindowTextA(child, text, sizeof text);
  if (lstrcmpiA(name, search->Class) == 0 && (search->Text == nullptr || std::string(text) == search->Text)) {
    search->Found = child;
    return FALSE;
  }
  return TRUE;
}

HWND FindChild(HWND parent, const char* windowClass, const char* text) {
  ChildSearch search{windowClass, text, nullptr};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

struct ProcessWindowSearch {
  DWORD Process;
  const char* Class;  // a window class, as GetClassName gives it
  HWND Found;
};

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<ProcessWindowSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (process == search->Process && IsWindowVisible(window) && lstrcmpiA(name, search->Class) == 0) {
    search->Found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindProcessWindow(DWORD process, const char* windowClass) {
  ProcessWindowSearch search{process, windowClass, nullptr};
  EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// --- remote-host as a process of its own -----------------------------------

class RemoteHost {
 public:
  explicit RemoteHost(const TempFolder& folder) : folder_(folder) {}
  ~RemoteHost() {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }
  RemoteHost(const RemoteHost&) = delete;
  RemoteHost& operator=(const RemoteHost&) = delete;

  // Starts remote-host with `arguments` after the program's name; its
  // output and errors go to files of the test's folder.
  bool Start(const std::string& arguments) {
    static int runs = 0;
    const std::string name = "run" + std::to_string(++runs);
    outputPath_ = folder_.File((name + ".out").c_str());
    errorPath_ = folder_.File((name + ".err").c_str());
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
    std::string commandLine = "\"" + WindowsPath(TOBRELFIN_REMOTE_HOST_PATH) + "\" " + arguments;
    const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process_);
    CloseHandle(output);
    CloseHandle(error);
    return started != FALSE;
  }

  // The virtual remote once it is open, or null.
  HWND WaitForWindow() {
    WaitFor([&] {
      window_ = FindProcessWindow(process_.dwProcessId, "TobrelfinVirtualRemote");
      return window_ != nullptr || Exited();
    });
    // The window is up once it says so on the console.
    if (window_ != nullptr && !WaitForOutput("press its buttons with the mouse")) window_ = nullptr;
    return window_;
  }

  bool Exited() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }
  HWND Window() const { return window_; }
  DWORD ProcessId() const { return process_.dwProcessId; }
  std::string Output() const { return ReadFile(outputPath_); }
  std::string Errors() const { return ReadFile(errorPath_); }
  bool WaitForOutput(const std::string& text, std::size_t times = 1) const {
    return WaitFor([&] { return Count(Output(), text) >= times; });
  }

  HWND Button(const char* label) const { return FindChild(window_, "Button", label); }

  // A click as a user makes it: the mouse moves onto the button, goes down
  // and comes up; waits until the Released line is out.
  void Click(const char* label, const char* releasedLine) {
    HWND button = Button(label);
    ASSERT_NE(nullptr, button) << label;
    const std::size_t before = Count(Output(), releasedLine);
    EXPECT_TRUE(MoveMouseTo(button)) << "the mouse did not get to " << label;
    LeftButton(true);
    Sleep(60);
    LeftButton(false);
    EXPECT_TRUE(WaitForOutput(releasedLine, before + 1))
        << "no \"" << releasedLine << "\" after " << label << ":\n" << Output() << Errors();
  }

  // Ends remote-host as the user does, with the close box's command, and
  // gives its exit status (or 259 while it still runs).
  DWORD Close() {
    if (window_ != nullptr) {
      DWORD_PTR ignored;
      SendMessageTimeoutA(window_, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, WaitMilliseconds, &ignored);
    }
    return WaitForExit();
  }

  DWORD WaitForExit() {
    WaitForSingleObject(process_.hProcess, WaitMilliseconds);
    DWORD status = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &status);
    return status;
  }

 private:
  const TempFolder& folder_;
  PROCESS_INFORMATION process_{};
  std::string outputPath_;
  std::string errorPath_;
  HWND window_ = nullptr;
};

class VirtualRemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    ControlSetList example;
    ASSERT_TRUE(BuildExampleConfiguration(example));
    ASSERT_TRUE(example.Save(folder_.File("Tobrelfin.cfg").c_str()));
  }

  // remote-host --remote with Tobrelfin.dll and the example configuration.
  std::string RemoteArguments(const std::string& more = std::string()) const {
    return "--remote --plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + Folder() + "\" " +
           more;
  }

  // The folder without a closing backslash, which would escape the quote after it.
  std::string Folder() const {
    std::string path = folder_.File("");
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
  }

  TempFolder folder_;
};

TEST_F(VirtualRemoteTest, ClicksPushAndReleaseAndTheLogShowsWhatReachedTheWindow) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();

  host.Click("1", "Number 1 Released: passed on");  // types Shift+H
  host.Click("2", "Number 2 Released: passed on");  // posts WM_APP+1
  host.Click("5", "Number 5 Released: passed on");  // not mapped
  EXPECT_TRUE(host.WaitForOutput("virtual remote: WM_APP+1"));
  EXPECT_EQ(GetForegroundWindow(), host.Window()) << "the virtual remote left the foreground";
  const std::string output = host.Output();

  // The events in order, each with what reached the window under it.
  std::vector<std::string> got;
  for (const std::string& line : Lines(output))
    if (!Untimed(line).empty()) got.push_back(Untimed(line));
  const std::vector<std::string> expected = {
      "Number 1 Pushed: consumed",
      "  virtual remote: WM_KEYDOWN Shift (0x10)",
      "  virtual remote: WM_KEYDOWN H (0x48)",
      "  virtual remote: WM_CHAR 'H'",
      "  virtual remote: WM_KEYUP H (0x48)",
      "  virtual remote: WM_KEYUP Shift (0x10)",
      "Number 1 Released: passed on",
      "Number 2 Pushed: consumed",
      "  virtual remote: WM_APP+1 (0x8001) wParam 2 lParam 42",
      "Number 2 Released: passed on",
      "Number 5 Pushed: passed on",
      "Number 5 Released: passed on",
  };
  EXPECT_EQ(expected, got) << output;

  // The log pane holds the console's lines from the window's opening on.
  HWND log = FindChild(host.Window(), "Edit", nullptr);
  ASSERT_NE(nullptr, log);
  char pane[16384] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutA(log, WM_GETTEXT, sizeof pane, reinterpret_cast<LPARAM>(pane), SMTO_NORMAL, WaitMilliseconds,
                      &length);
  std::vector<std::string> console = Lines(output);
  while (!console.empty() && console.front().find("press its buttons") == std::string::npos)
    console.erase(console.begin());
  std::vector<std::string> logged = Lines(pane);
  while (!logged.empty() && logged.back().empty()) logged.pop_back();
  EXPECT_EQ(console, logged);

  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

TEST_F(VirtualRemoteTest, AHeldButtonIsPushedThenHeldAgainAndAgainThenReleased) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments("--hold-delay 300 --hold-repeat 100")));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();

  // Web activates "Browser", where Down is Page Down, pushed and held alike.
  host.Click("Web", "Web (RW1) Released: passed on");
  HWND down = host.Button("Down");
  ASSERT_NE(nullptr, down);
  ASSERT_TRUE(MoveMouseTo(down));
  LeftButton(true);
  Sleep(850);
  LeftButton(false);
  ASSERT_TRUE(host.WaitForOutput("Down Released: passed on")) << host.Output();
  const std::string output = host.Output();
  EXPECT_EQ(0u, host.Close()) << host.Errors();

  std::vector<std::string> events = EventLines(output);
  ASSERT_GE(events.size(), 5u) << output;
  EXPECT_EQ("Down Pushed: consumed", events[2]) << output;
  EXPECT_EQ("Down Released: passed on", events.back()) << output;
  std::size_t held = 0;
  for (std::size_t i = 3; i + 1 < events.size(); ++i) {
    EXPECT_EQ("Down Held: consumed", events[i]) << output;
    ++held;
  }
  // 300 ms, then every 100 ms, within 850 ms: five or so, never one alone.
  EXPECT_GE(held, 3u) << output;
  EXPECT_LE(held, 7u) << output;
  // Each Held typed its Page Down into the virtual remote.
  EXPECT_EQ(held + 1, Count(output, "virtual remote: WM_KEYDOWN Page Down (0x22)")) << output;

  // The first Held waits for the hold delay.
  long pushedAt = -1;
  long firstHeldAt = -1;
  for (const std::string& line : Lines(output)) {
    if (Untimed(line) == "Down Pushed: consumed") pushedAt = TimeOf(line);
    if (Untimed(line) == "Down Held: consumed" && firstHeldAt < 0) firstHeldAt = TimeOf(line);
  }
  EXPECT_GE(firstHeldAt - pushedAt, 280) << output;
}

TEST_F(VirtualRemoteTest, KeysNeverPressItsButtons) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  // After the click the button "5" has the keyboard focus, where Space and
  // Enter would press an ordinary button.
  host.Click("5", "Number 5 Released: passed on");
  TypeKey(VK_SPACE);
  TypeKey(VK_RETURN);
  EXPECT_TRUE(host.WaitForOutput("virtual remote: WM_KEYUP Enter (0x0D)")) << host.Output();
  Sleep(300);
  const std::string output = host.Output();
  EXPECT_EQ(1u, Count(output, "Number 5 Pushed")) << output;
  EXPECT_EQ(1u, Count(output, "virtual remote: WM_KEYDOWN Spacebar (0x20)")) << output;
  EXPECT_EQ(2u, EventLines(output).size()) << output;
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

TEST_F(VirtualRemoteTest, TheTooltipOfAButtonIsItsLongName) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  for (const char* label : {"Chan+", "LDClk"}) {
    HWND button = host.Button(label);
    ASSERT_NE(nullptr, button) << label;
    ASSERT_TRUE(MoveMouseTo(button)) << label;
    std::string tip;
    WaitFor([&] {
      HWND tooltip = FindProcessWindow(host.ProcessId(), "tooltips_class32");
      char text[64] = {};
      if (tooltip != nullptr) {
        DWORD_PTR ignored;
        SendMessageTimeoutA(tooltip, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 1000,
                            &ignored);
      }
      tip = text;
      return tip == (label[0] == 'C' ? "Channel Up" : "Left D. Click");
    });
    EXPECT_EQ(label[0] == 'C' ? "Channel Up" : "Left D. Click", tip) << label;
  }
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

TEST_F(VirtualRemoteTest, ARecordedSessionReplaysWithTheSameAnswers) {
  const std::string record = folder_.File("session.script");
  std::string output;
  {
    RemoteHost host(folder_);
    ASSERT_TRUE(host.Start(RemoteArguments("--record \"" + record + "\"")));
    ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
    // A sequence, a switch of sets with a media key, a deferral, and back.
    host.Click("A", "A Released: passed on");
    host.Click("B", "B Released: passed on");
    host.Click("C", "C Released: passed on");
    host.Click("Play", "Play Released: passed on");
    host.Click("Vol+", "Volume Up Released: passed on");
    host.Click("1", "Number 1 Released: passed on");
    host.Click("FF", "Fast Forward Released: passed on");
    Sleep(400);  // within the sequence's two seconds, and recorded as a wait
    host.Click("FF", "Fast Forward Released: passed on");
    Sleep(300);
    host.Click("Power", "Power Released: passed on");
    host.Click("Vol+", "Volume Up Released: passed on");
    output = host.Output();
    // The remote with a session in its log, for people to look at.
    Driver::Screenshot(host.Window(), "virtual_remote");
    EXPECT_EQ(0u, host.Close()) << host.Errors();
  }
  const std::string script = ReadFile(record);
  EXPECT_NE(std::string::npos, script.find("push A\nrelease A\n")) << script;
  EXPECT_NE(std::string::npos, script.find("wait ")) << script;

  RemoteHost replay(folder_);
  ASSERT_TRUE(replay.Start("--plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + Folder() +
                           "\" --script \"" + record + "\""));
  EXPECT_EQ(0u, replay.WaitForExit()) << replay.Errors();
  EXPECT_EQ(20u, EventLines(output).size()) << output;
  EXPECT_EQ(EventLines(output), EventLines(replay.Output())) << script;
}

TEST_F(VirtualRemoteTest, APlugInCannotCloseIt) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start("--remote --plugin \"" + WindowsPath(TOBRELFIN_CLOSING_PLUGIN_PATH) + "\""));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  // Each push tries the next way to close the window with focus.
  for (const char* label : {"1", "2", "3", "4", "5"})
    host.Click(label, (std::string("Number ") + label + " Released: passed on").c_str());
  EXPECT_TRUE(host.WaitForOutput("virtual remote: WM_APP+7 (0x8007) wParam 7 lParam 0")) << host.Output();
  const std::string output = host.Output();
  for (const char* logged :
       {"WM_CLOSE wParam 0 lParam 0 (ignored: the virtual remote stays open)",
        "WM_SYSCOMMAND SC_CLOSE wParam 61536 lParam 0 (ignored: the virtual remote stays open)",
        "WM_DESTROY wParam 0 lParam 0 (ignored: the virtual remote stays open)", "WM_SYSKEYDOWN F4 (0x73)"})
    EXPECT_NE(std::string::npos, output.find(std::string("  virtual remote: ") + logged)) << logged << "\n" << output;
  EXPECT_TRUE(IsWindow(host.Window()));
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

TEST_F(VirtualRemoteTest, WrongArgumentsAreRefusedBeforeTheWindowOpens) {
  struct Case {
    std::string Arguments;
    DWORD Status;
    const char* Error;
  } const cases[] = {
      {RemoteArguments("--bogus"), 2, "unknown option \"--bogus\""},
      {RemoteArguments("press 1"), 2, "--remote opens the virtual remote and runs no events"},
      {RemoteArguments("--hold-delay 5"), 2, "--hold-delay needs a number of milliseconds from 10 to 60000"},
      {RemoteArguments("--hold-repeat"), 2, "--hold-repeat needs a number of milliseconds"},
      {"--record x.script press 1", 2, "--record is for the virtual remote: add --remote"},
      {"--remote --plugin \"" + folder_.File("missing.dll") + "\"", 3, "cannot load the plug-in"},
      {RemoteArguments("--record \"" + folder_.File("no-folder\\x.script") + "\""), 2, "cannot write the recording"},
  };
  for (const Case& c : cases) {
    RemoteHost host(folder_);
    ASSERT_TRUE(host.Start(c.Arguments));
    EXPECT_EQ(c.Status, host.WaitForExit()) << c.Arguments;
    EXPECT_NE(std::string::npos, host.Errors().find(c.Error)) << c.Arguments << ": " << host.Errors();
    EXPECT_EQ(std::string::npos, host.Output().find("virtual remote")) << c.Arguments;
  }
}

}  // namespace
