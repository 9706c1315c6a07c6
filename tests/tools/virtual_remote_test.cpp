// remote-host --remote, the virtual remote, as a user meets it: remote-host
// is started as its own process with Tobrelfin.dll and the example
// configuration, its buttons are pressed with real mouse input, and what it
// logged (on the console and in its log pane) is checked line by line.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "resources/resource.h"
#include "tests/support/action_builders.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/remote_host_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win32_support.h"
#include "tests/support/window_helper_process.h"
#include "text/key_names.h"
#include "tools/cfgtool/example_config.h"

namespace {

using namespace RemoteHostDriver;

std::string ReadFile(const std::string& path) {
  std::string text;
  ReadWholeFile(path, text);
  return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

template <typename Done>
bool WaitFor(Done done, DWORD wait = DefaultWait) {
  return Driver::WaitFor(done, wait);
}

// Every line of the output that says something, without its time: each
// event with what reached the window under it.
std::vector<std::string> LoggedLines(const std::string& output) {
  std::vector<std::string> logged;
  for (const std::string& line : Lines(output))
    if (!Untimed(line).empty()) logged.push_back(Untimed(line));
  return logged;
}

// What a click of 1 (the example types Shift+H) and then of 2 (it posts
// WM_APP+1) logs.
const std::vector<std::string> OneThenTwoLogged = {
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
};

// remote-host of this build, its output kept in the test's folder.
class RemoteHost : public RemoteHostProcess {
 public:
  explicit RemoteHost(const TempFolder& folder) : RemoteHostProcess(Folder(folder)) {}
  bool Start(const std::string& arguments) {
    return RemoteHostProcess::Start(WindowsPath(TOBRELFIN_REMOTE_HOST_PATH), arguments);
  }
  // The folder without a closing backslash, which would escape a quote after it.
  static std::string Folder(const TempFolder& folder) {
    std::string path = folder.File("");
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
  }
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
    return "--remote --plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + Folder() + "\" " + more;
  }

  std::string Folder() const { return RemoteHost::Folder(folder_); }

  TempFolder folder_;
};

TEST_F(VirtualRemoteTest, ClicksPushAndReleaseAndTheLogShowsWhatReachedTheWindow) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  // "Explain" is on from the start; off, the log holds what it always held.
  EXPECT_TRUE(host.Explaining());
  ASSERT_TRUE(host.ClickExplain());

  EXPECT_TRUE(host.Click("1", "Number 1 Released: passed on")) << host.Output();  // types Shift+H
  EXPECT_TRUE(host.Click("2", "Number 2 Released: passed on")) << host.Output();  // posts WM_APP+1
  EXPECT_TRUE(host.Click("5", "Number 5 Released: passed on")) << host.Output();  // not mapped
  EXPECT_TRUE(host.WaitForOutput("virtual remote: WM_APP+1"));
  EXPECT_EQ(GetForegroundWindow(), host.Window()) << "the virtual remote left the foreground";
  const std::string output = host.Output();

  // The events in order, each with what reached the window under it.
  std::vector<std::string> expected = OneThenTwoLogged;
  expected.insert(expected.end(), {"Number 5 Pushed: passed on", "Number 5 Released: passed on"});
  EXPECT_EQ(expected, LoggedLines(output)) << output;

  // The log pane holds the console's lines from the window's opening on.
  HWND log = FindChild(host.Window(), "Edit", nullptr);
  ASSERT_NE(nullptr, log);
  char pane[16384] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutA(log, WM_GETTEXT, sizeof pane, reinterpret_cast<LPARAM>(pane), SMTO_NORMAL, DefaultWait, &length);
  std::vector<std::string> console = Lines(output);
  while (!console.empty() && console.front().find("press its buttons") == std::string::npos)
    console.erase(console.begin());
  std::vector<std::string> logged = Lines(pane);
  while (!logged.empty() && logged.back().empty()) logged.pop_back();
  EXPECT_EQ(console, logged);

  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

// However quick the click, what the push did is logged under the push: the
// keys it typed arrive behind the release already waiting in the queue.
TEST_F(VirtualRemoteTest, AQuickClickFilesWhatThePushDidUnderThePush) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  ASSERT_TRUE(host.ClickExplain());
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(host.QuickClick("1", "Number 1 Released: passed on")) << host.Output();  // types Shift+H
    ASSERT_TRUE(host.QuickClick("2", "Number 2 Released: passed on")) << host.Output();  // posts WM_APP+1
  }
  ASSERT_TRUE(host.WaitForOutput("Number 2 Released: passed on", 3)) << host.Output();
  const std::string output = host.Output();
  std::vector<std::string> got;
  for (const std::string& line : LoggedLines(output))
    if (line.find("is in the foreground") == std::string::npos) got.push_back(line);
  std::vector<std::string> expected;
  for (int round = 0; round < 3; ++round)
    expected.insert(expected.end(), OneThenTwoLogged.begin(), OneThenTwoLogged.end());
  EXPECT_EQ(expected, got) << output;
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

TEST_F(VirtualRemoteTest, AHeldButtonIsPushedThenHeldAgainAndAgainThenReleased) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments("--hold-delay 300 --hold-repeat 100")));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();

  // Web activates "Browser", where Down is Page Down, pushed and held alike.
  EXPECT_TRUE(host.Click("Web", "Web (RW1) Released: passed on")) << host.Output();
  ASSERT_TRUE(host.Hold("Down", 850, "Down Released: passed on")) << host.Output();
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

// The example's Number 4 is a tap or a hold: a click types T when the button
// comes up; held down through the repeats, it posts WM_APP+4 once, at its
// 2nd Held, and types nothing. The log shows each under its event.
TEST_F(VirtualRemoteTest, ATapTypesAtTheReleaseAndAHoldRunsOnlyItsOwnActionOnce) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments("--hold-delay 300 --hold-repeat 100")));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  ASSERT_TRUE(host.ClickExplain());  // the events and what reached the window only

  EXPECT_TRUE(host.Click("4", "Number 4 Released: consumed")) << host.Output();
  ASSERT_TRUE(host.WaitForOutput("virtual remote: WM_KEYUP T (0x54)")) << host.Output();
  ASSERT_TRUE(host.Hold("4", 850, "Number 4 Released: passed on")) << host.Output();
  const std::string output = host.Output();
  EXPECT_EQ(0u, host.Close()) << host.Errors();

  const std::vector<std::string> got = LoggedLines(output);
  const std::vector<std::string> tap = {
      "Number 4 Pushed: consumed",
      "Number 4 Released: consumed",
      "  virtual remote: WM_KEYDOWN T (0x54)",
      "  virtual remote: WM_CHAR 't'",
      "  virtual remote: WM_KEYUP T (0x54)",
      "Number 4 Pushed: consumed",
      "Number 4 Held: consumed",
      "Number 4 Held: consumed",
      "  virtual remote: WM_APP+4 (0x8004) wParam 4 lParam 0",
  };
  ASSERT_GE(got.size(), tap.size()) << output;
  EXPECT_EQ(tap, std::vector<std::string>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(tap.size())))
      << output;
  // Then only more Held, consumed and doing nothing, and the release.
  std::size_t held = 2;
  for (std::size_t i = tap.size(); i + 1 < got.size(); ++i) {
    EXPECT_EQ("Number 4 Held: consumed", got[i]) << output;
    ++held;
  }
  EXPECT_EQ("Number 4 Released: passed on", got.back()) << output;
  EXPECT_GE(held, 3u) << output;
  EXPECT_EQ(1u, Count(output, "WM_APP+4")) << output;
  EXPECT_EQ(1u, Count(output, "WM_KEYDOWN T (0x54)")) << output;
}

TEST_F(VirtualRemoteTest, ADoubleClickIsTwoPresses) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  ASSERT_TRUE(MoveMouseTo(host.Button("2")));
  for (int i = 0; i < 2; ++i) {  // well within the double-click time
    LeftButton(true);
    Sleep(30);
    LeftButton(false);
    Sleep(30);
  }
  EXPECT_TRUE(host.WaitForOutput("Number 2 Released: passed on", 2)) << host.Output();
  EXPECT_EQ(2u, Count(host.Output(), "virtual remote: WM_APP+1 (0x8001) wParam 2 lParam 42")) << host.Output();
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

TEST_F(VirtualRemoteTest, KeysNeverPressItsButtons) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  // After the click the button "5" has the keyboard focus, where Space and
  // Enter would press an ordinary button.
  EXPECT_TRUE(host.Click("5", "Number 5 Released: passed on")) << host.Output();
  Driver::RealKey(VK_SPACE);
  Driver::RealKey(VK_RETURN);
  EXPECT_TRUE(host.WaitForOutput("virtual remote: WM_KEYUP Enter (0x0D)")) << host.Output();
  Sleep(300);
  const std::string output = host.Output();
  EXPECT_EQ(1u, Count(output, "Number 5 Pushed")) << output;
  EXPECT_EQ(1u, Count(output, "virtual remote: WM_KEYDOWN Spacebar (0x20)")) << output;
  EXPECT_EQ(2u, EventLines(output).size()) << output;
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

// A plug-in that does not describe its buttons (no DescribeButton export).
TEST_F(VirtualRemoteTest, TheTooltipOfAButtonIsItsLongName) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start("--remote --plugin \"" + WindowsPath(TOBRELFIN_CLOSING_PLUGIN_PATH) + "\""));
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
    EXPECT_TRUE(host.Click("A", "A Released: passed on")) << host.Output();
    EXPECT_TRUE(host.Click("B", "B Released: passed on")) << host.Output();
    EXPECT_TRUE(host.Click("C", "C Released: passed on")) << host.Output();
    EXPECT_TRUE(host.Click("Play", "Play Released: passed on")) << host.Output();
    EXPECT_TRUE(host.Click("Vol+", "Volume Up Released: passed on")) << host.Output();
    EXPECT_TRUE(host.Click("1", "Number 1 Released: passed on")) << host.Output();
    // Held long enough for a Held or two, which the script keeps as hold lines.
    EXPECT_TRUE(host.Hold("Mute", 850, "Mute Released: passed on")) << host.Output();
    EXPECT_TRUE(host.Click("FF", "Fast Forward Released: passed on")) << host.Output();
    Sleep(400);  // within the sequence's two seconds, and recorded as a wait
    EXPECT_TRUE(host.Click("FF", "Fast Forward Released: passed on")) << host.Output();
    Sleep(300);
    EXPECT_TRUE(host.Click("Power", "Power Released: passed on")) << host.Output();
    EXPECT_TRUE(host.Click("Vol+", "Volume Up Released: passed on")) << host.Output();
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
  EXPECT_GE(EventLines(output).size(), 23u) << output;
  EXPECT_NE(std::string::npos, script.find("push Mute\nwait ")) << script;
  EXPECT_NE(std::string::npos, script.find("hold Mute\n")) << script;
  EXPECT_EQ(EventLines(output), EventLines(replay.Output())) << script;
}

TEST_F(VirtualRemoteTest, ConfigureOpensTheDialogOverItAndItsChangeIsLiveForTheNextClick) {
  constexpr int Row = 5 * 3 + 1;  // Number 5 Pushed, on the first page of the Buttons view
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  EXPECT_TRUE(host.Click("5", "Number 5 Released: passed on")) << host.Output();
  EXPECT_NE(std::string::npos, host.Output().find("Number 5 Pushed: passed on")) << host.Output();

  HWND configure = host.Button("Configure...");
  ASSERT_NE(nullptr, configure);
  ASSERT_TRUE(Driver::RealClickAt(configure, -1, -1));
  HWND dialog = FindOwnedDialog(host.Window(), "Tobrelfin");
  ASSERT_NE(nullptr, dialog) << host.Output();
  EXPECT_TRUE(host.WaitForOutput("Configure: the dialog is open"));
  Driver::SetCheck(dialog, IDC_MAIN_ROW_ENABLED + Row, true);
  Driver::Choose(dialog, IDC_MAIN_ROW_ACTION_TYPE + Row, 2);  // Use Keyboard
  HWND editor = FindOwnedDialog(dialog, "Simulate a keyboard event");
  ASSERT_NE(nullptr, editor);
  Driver::Choose(editor, IDC_KEYBOARD_KEY, KeyListIndexFromCode('T'));
  Driver::Click(editor, IDOK);
  ASSERT_TRUE(Driver::WaitUntilGone(editor));
  Driver::Click(dialog, IDOK);
  ASSERT_TRUE(Driver::WaitUntilGone(dialog));
  ASSERT_TRUE(host.WaitForOutput("Configure returned 1")) << host.Output();

  // The next click already has the new mapping, and the remote is in front again.
  EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == host.Window(); }));
  EXPECT_TRUE(host.Click("5", "Number 5 Released: passed on")) << host.Output();
  EXPECT_TRUE(host.WaitForOutput("virtual remote: WM_KEYUP T (0x54)")) << host.Output();
  EXPECT_NE(std::string::npos, host.Output().find("Number 5 Pushed: consumed")) << host.Output();
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

// The main dialog's Pages tab shows `page` and the action list of row `row`
// has the focus: the row a learned press shows.
bool ShowsLearnedRow(HWND dialog, int page, int row) {
  return WaitFor([&] {
    return Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB) == page &&
           Driver::FocusOf(dialog) == GetDlgItem(dialog, IDC_MAIN_ROW_ACTION_TYPE + row);
  });
}

TEST_F(VirtualRemoteTest, BesideTheDialogItOpenedItsButtonsShowTheirRowsThereAndRunNothing) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments("--hold-delay 300 --hold-repeat 200")));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  HWND configure = host.Button("Configure...");
  ASSERT_NE(nullptr, configure);
  ASSERT_TRUE(Driver::RealClickAt(configure, -1, -1));
  HWND dialog = FindOwnedDialog(host.Window(), "Tobrelfin");
  ASSERT_NE(nullptr, dialog) << host.Output();
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(host.Window()) && GetForegroundWindow() == dialog; }))
      << "the remote is disabled, or the dialog is not in front";
  EXPECT_FALSE(IsWindowEnabled(configure)) << "one dialog at a time";
  RECT box{};
  GetWindowRect(dialog, &box);
  EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= GetSystemMetrics(SM_CXSCREEN) &&
              box.bottom <= GetSystemMetrics(SM_CYSCREEN))
      << "the dialog leaves the screen";
  Driver::Screenshot(GetDesktopWindow(), "virtual_remote_learning");

  // Guide (button 59): its Pushed row is on page 9, row 10; held, its Held row.
  EXPECT_TRUE(host.Click("Guide", "Guide (RW2+) Released: consumed")) << host.Output();
  EXPECT_TRUE(ShowsLearnedRow(dialog, 8, 10)) << Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB);
  EXPECT_EQ(GetForegroundWindow(), dialog) << "the remote took the front";
  ASSERT_TRUE(MoveMouseTo(host.Button("Guide")));
  LeftButton(true);
  EXPECT_TRUE(host.WaitForOutput("Guide (RW2+) Held: consumed", 2)) << host.Output();
  LeftButton(false);
  EXPECT_TRUE(host.WaitForOutput("Guide (RW2+) Released: consumed", 2)) << host.Output();
  EXPECT_TRUE(ShowsLearnedRow(dialog, 8, 11));
  const std::string output = host.Output();
  EXPECT_NE(std::string::npos, output.find("plug-in: learning: shown in the configuration dialog, nothing run"))
      << output;
  EXPECT_EQ(std::string::npos, output.find("plug-in: Key map")) << "a press ran\n" << output;

  // Its close box waits for the dialog, which it owns.
  PostMessageA(host.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(host.WaitForOutput("WM_CLOSE (ignored: the configuration dialog is open)")) << host.Output();
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(Driver::Close(dialog));
  ASSERT_TRUE(host.WaitForOutput("Configure returned 0")) << host.Output();
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(configure); }));
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

TEST_F(VirtualRemoteTest, AScriptHandsOverEventsWhileConfigureRunsFromTheHostsThreadAndAnother) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start("--plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + Folder() +
                         "\" --explain configure open wait 1000 push chan+ thread hold chan+ wait closed push 2"));
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (window = FindProcessWindow(host.ProcessId(), "TobrelfinRemoteHostWindow")); }))
      << host.Errors();
  HWND dialog = FindOwnedDialog(window, "Tobrelfin");
  ASSERT_NE(nullptr, dialog) << host.Output();
  ASSERT_TRUE(host.WaitForOutput("learning: shown in the configuration dialog, nothing run", 2)) << host.Output();
  EXPECT_TRUE(ShowsLearnedRow(dialog, 3, 8)) << "Chan+ Held is row 8 of page 4";
  ASSERT_TRUE(host.WaitForOutput("wait closed: until the configuration dialog is closed")) << host.Output();
  EXPECT_TRUE(Driver::Close(dialog));
  EXPECT_EQ(0u, host.WaitForExit(20000)) << host.Errors();

  const std::string output = host.Output();
  const char* expected[] = {
      "Configure: the dialog is open",
      "Channel Up Pushed: consumed",
      "  plug-in: learning: shown in the configuration dialog, nothing run",
      "Channel Up Held: consumed (from another thread)",
      "  plug-in: learning: shown in the configuration dialog, nothing run",
      "Configure returned 0",
      "Number 2 Pushed: consumed",  // after the dialog, run on the sets as they are
      "  test window: WM_APP+1 (0x8001) wParam 2 lParam 42",
  };
  std::size_t from = 0;
  for (const char* line : expected) {
    const std::size_t at = output.find(line, from);
    ASSERT_NE(std::string::npos, at) << "no \"" << line << "\" in order in:\n" << output;
    from = at;
  }
}

TEST_F(VirtualRemoteTest, APlugInCannotCloseIt) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start("--remote --plugin \"" + WindowsPath(TOBRELFIN_CLOSING_PLUGIN_PATH) + "\""));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  // It explains nothing: "Explain" is off and cannot be turned on, and the log says why once.
  ASSERT_NE(nullptr, host.ExplainBox());
  EXPECT_FALSE(host.Explaining());
  EXPECT_FALSE(IsWindowEnabled(host.ExplainBox()));
  EXPECT_TRUE(host.WaitForOutput("The plug-in has no ExplainLastEvent export")) << host.Output();
  // Each push tries the next way to close the window with focus.
  for (const char* label : {"1", "2", "3", "4", "5"})
    EXPECT_TRUE(host.Click(label, std::string("Number ") + label + " Released: passed on")) << host.Output();
  EXPECT_TRUE(host.WaitForOutput("virtual remote: WM_APP+7 (0x8007) wParam 7 lParam 0")) << host.Output();
  const std::string output = host.Output();
  for (const char* logged :
       {"WM_CLOSE wParam 0 lParam 0 (ignored: the virtual remote stays open)",
        "WM_SYSCOMMAND SC_CLOSE wParam 61536 lParam 0 (ignored: the virtual remote stays open)",
        "WM_DESTROY wParam 0 lParam 0 (ignored: the virtual remote stays open)", "WM_SYSKEYDOWN F4 (0x73)"})
    EXPECT_NE(std::string::npos, output.find(std::string("  virtual remote: ") + logged)) << logged << "\n" << output;
  EXPECT_TRUE(IsWindow(host.Window()));
  EXPECT_EQ(1u, Count(output, "no ExplainLastEvent export")) << output;
  EXPECT_EQ(0u, Count(output, "plug-in: ")) << output;
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

// The lines under one event, times left out, from `event` up to the next
// event's line.
std::vector<std::string> LinesOfEvent(const std::string& output, const std::string& event) {
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string& timed : Lines(output)) {
    std::string line = Untimed(timed);
    if (line.empty()) continue;
    if (line[0] != ' ') {
      if (in) break;
      in = line == event;
    }
    if (!in) continue;
    lines.push_back(line);
  }
  return lines;
}

TEST_F(VirtualRemoteTest, WithExplainTheLogTellsWhichProgramInFrontChoseTheSet) {
  // The example, where Hand Pushed chooses the set by the program in front
  // (remote-host.exe: "Browser"), and here Hand Released too, for which the
  // window helper chooses "Media".
  ControlSetList configuration;
  ASSERT_TRUE(BuildExampleConfiguration(configuration));
  Action& released = configuration.GetItem(0)->Keys.GetEntry(10, EventReleased)->Action;
  MakeSetAction(released, 0, ControlSetMode::ActivateByFocus);
  released.Flags |= ActionEnabled;
  ASSERT_NE(nullptr, configuration.Processes.Add("tobrelfin_window_helper.exe", 1));
  ASSERT_TRUE(configuration.Save(folder_.File("Tobrelfin.cfg").c_str()));

  RemoteHost host(folder_);
  // No Held while the button is down.
  ASSERT_TRUE(host.Start(RemoteArguments("--hold-delay 60000")));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  ASSERT_TRUE(host.Explaining()) << "\"Explain\" is on from the start";

  // Hand goes down with the virtual remote in front, and comes up with the
  // helper there (losing the mouse to it, or let go over it).
  ASSERT_TRUE(MoveMouseTo(host.Button("Hand")));
  LeftButton(true);
  ASSERT_TRUE(host.WaitForOutput("Hand Pushed: consumed")) << host.Output();
  WindowHelper helper(TOBRELFIN_WINDOW_HELPER_PATH, folder_.File("helper"));
  ASSERT_NE(nullptr, helper.Window()) << "the window helper did not start";
  ASSERT_TRUE(PumpToFront(helper.Window()));
  LeftButton(false);
  ASSERT_TRUE(host.WaitForOutput("Hand Released: consumed")) << host.Output();
  // Media's Vol+ is the Volume Up key: the set the explanation names is the one in force.
  EXPECT_TRUE(host.Click("Vol+", "Volume Up Released: passed on")) << host.Output();
  EXPECT_TRUE(host.WaitForOutput("virtual remote: WM_KEYUP Volume Up (0xAF)")) << host.Output();
  Driver::Screenshot(host.Window(), "virtual_remote_explained");
  const std::string output = host.Output();

  // The time since the last push is the system's uptime here: only its start is compared.
  std::vector<std::string> gotPushed = LinesOfEvent(output, "Hand Pushed: consumed");
  ASSERT_GE(gotPushed.size(), 3u) << output;
  EXPECT_EQ(0u, gotPushed[2].find("  plug-in: Sequences of set 0 \"Default\": ")) << output;
  gotPushed.erase(gotPushed.begin() + 2);
  const std::vector<std::string> expectedPushed = {
      "Hand Pushed: consumed",
      "  plug-in: \"Hand\" \"Pushed\": consumed",
      "  plug-in:   no sequence holds this button",
      "  plug-in: Suppress \"When part of a sequence is matched\": the key map is asked",
      "  plug-in: Key map of set 0 \"Default\": \"Hand\" \"Pushed\" runs: Activate control set based on window focus.",
      // The program by its name and path, with its drive letter; the row as
      // the process map dialog counts it.
      "  plug-in:     the program in front is remote-host.exe (" + WindowsPath(TOBRELFIN_REMOTE_HOST_PATH) + ")",
      "  plug-in:     row 3 of the process map (\"remote-host.exe\") matches it: set 2 \"Browser\" is chosen",
      "  plug-in: No note: notes are off",
  };
  EXPECT_EQ(expectedPushed, gotPushed) << output;

  const std::vector<std::string> expectedReleased = {
      "Hand Released: consumed",
      "  plug-in: \"Hand\" \"Released\": consumed",
      "  plug-in: Key map of set 2 \"Browser\": \"Hand\" \"Released\" has no action",
      "  plug-in: not handled in \"Browser\", so the default set \"Default\" is asked",
      "  plug-in: Key map of set 0 \"Default\": \"Hand\" \"Released\" runs: Activate control set based on window "
      "focus.",
      "  plug-in:     the program in front is tobrelfin_window_helper.exe (" +
          WindowsPath(TOBRELFIN_WINDOW_HELPER_PATH) + ")",
      "  plug-in:     row 4 of the process map (\"tobrelfin_window_helper.exe\") matches it: set 1 \"Media\" is chosen",
      "  plug-in: No note: notes are off",
  };
  EXPECT_EQ(expectedReleased, LinesOfEvent(output, "Hand Released: consumed")) << output;
  EXPECT_NE(std::string::npos,
            output.find("  plug-in: Key map of set 1 \"Media\": \"Volume Up\" \"Pushed\" runs: Press Volume Up."))
      << output;

  // The log pane shows the console's lines, explanations and all.
  std::vector<std::string> console = Lines(output);
  while (!console.empty() && console.front().find("press its buttons") == std::string::npos)
    console.erase(console.begin());
  std::vector<std::string> logged = Lines(TextOf(FindChild(host.Window(), "Edit", nullptr)));
  while (!logged.empty() && logged.back().empty()) logged.pop_back();
  while (!console.empty() && console.back().empty()) console.pop_back();
  EXPECT_EQ(console, logged);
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
      {RemoteArguments("--record \"" + folder_.File("earlier.script") + "\""), 2,
       "exists already; it was left alone (give --force to replace it)"},
      {"--force --remote", 2, "--force is for --record"},
      {RemoteArguments("--explain"), 2, "--explain is for a run of events"},
      // The configuration the plug-in reads, by any spelling, even with --force.
      {RemoteArguments("--force --record \"" + folder_.File("Tobrelfin.cfg") + "\""), 2,
       "would replace the plug-in's configuration file"},
      {RemoteArguments("--force --record \"" + folder_.File("TOBRELFIN.CFG") + "\""), 2,
       "would replace the plug-in's configuration file"},
      {RemoteArguments("--record \"" + folder_.File("none\\..\\tobrelfin.cfg") + "\" --force"), 2,
       "would replace the plug-in's configuration file"},
  };
  ASSERT_TRUE(WriteFile(folder_.File("earlier.script"), "push 1\n"));
  const std::string configuration = ReadFile(folder_.File("Tobrelfin.cfg"));
  for (const Case& c : cases) {
    RemoteHost host(folder_);
    ASSERT_TRUE(host.Start(c.Arguments));
    EXPECT_EQ(c.Status, host.WaitForExit()) << c.Arguments;
    EXPECT_NE(std::string::npos, host.Errors().find(c.Error)) << c.Arguments << ": " << host.Errors();
    EXPECT_EQ(std::string::npos, host.Output().find("virtual remote")) << c.Arguments;
  }
  EXPECT_EQ(configuration, ReadFile(folder_.File("Tobrelfin.cfg")));
  EXPECT_EQ("push 1\n", ReadFile(folder_.File("earlier.script")));
}

TEST_F(VirtualRemoteTest, WithForceARecordingReplacesAnEarlierOneWhenItEnds) {
  const std::string record = folder_.File("earlier.script");
  ASSERT_TRUE(WriteFile(record, "push 1\n"));
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments("--hold-delay 300 --hold-repeat 100 --force --record \"" + record + "\"")));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  // The status line tells the times the hold timer is set to.
  EXPECT_EQ("Held after 300 ms, then every 100 ms. Recording to " + record,
            TextOf(FindChild(host.Window(), "Static", nullptr)));
  EXPECT_TRUE(host.Click("2", "Number 2 Released: passed on")) << host.Output();
  EXPECT_EQ("push 1\n", ReadFile(record)) << "replaced before the session ended";
  EXPECT_EQ(0u, host.Close()) << host.Errors();
  const std::string script = ReadFile(record);
  EXPECT_EQ(0u, script.find("# A session of the Tobrelfin virtual remote.")) << script;
  EXPECT_NE(std::string::npos, script.find("push 2\nrelease 2\n")) << script;
}

// The tooltip that shows while the pointer rests on `button`, once it
// names that button (`longName`); "" when none did.
std::string TooltipOf(const RemoteHost& host, const char* button, const std::string& longName) {
  // Away first, so that the tooltip of the button before goes.
  MoveMouseTo(host.Button("Clear log"));
  if (!MoveMouseTo(host.Button(button))) return "";
  std::string text;
  const bool shown = WaitFor([&] {
    HWND tip = FindProcessWindow(host.ProcessId(), "tooltips_class32");
    text = tip != nullptr ? TextOf(tip) : "";
    return text.rfind(longName + ",", 0) == 0;
  });
  return shown ? text : "";
}

TEST_F(VirtualRemoteTest, EachButtonsTooltipTellsWhatItDoesInTheActiveSet) {
  RemoteHost host(folder_);
  ASSERT_TRUE(host.Start(RemoteArguments()));
  ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
  // The console says where to look, and how to print every set.
  EXPECT_TRUE(host.WaitForOutput("Point at a button to see what it does in the active set.")) << host.Output();
  EXPECT_NE(std::string::npos, host.Output().find("cfgtool sheet \"")) << host.Output();

  EXPECT_EQ("Play, in set 0 \"Default\":\r\nPushed: Activate control set \"Media\".", TooltipOf(host, "Play", "Play"));
  EXPECT_EQ("Number 5, in set 0 \"Default\": nothing mapped", TooltipOf(host, "5", "Number 5"));
  // Play switched to "Media": the words follow the active set.
  EXPECT_TRUE(host.Click("Play", "Play Released: passed on")) << host.Output();
  EXPECT_EQ("Volume Up, in set 1 \"Media\":\r\nPushed: Press Volume Up.", TooltipOf(host, "Vol+", "Volume Up"));
  const std::string fallback = TooltipOf(host, "3", "Number 3");
  EXPECT_EQ("Number 3, in set 1 \"Media\":\r\nPushed: Default: Execute \"cmd.exe\".", fallback);
  // Resting on it for people to look at.
  Driver::Screenshot(host.Window(), "virtual_remote_tooltip");
  EXPECT_EQ(0u, host.Close()) << host.Errors();
}

// Under a window manager the close box is a posted SC_CLOSE with lParam 0
// (Wine's X11 driver makes it of the manager's close request), and Alt+F4
// typed on the remote is the user's too: both close it, as a mapping that
// does the same cannot (APlugInCannotCloseIt), and a recording with --force
// then replaces the old file.
TEST_F(VirtualRemoteTest, TheCloseBoxAndAltF4CloseItAndTheRecordingReplacesTheOldFile) {
  for (const bool altF4 : {false, true}) {
    SCOPED_TRACE(altF4 ? "Alt+F4" : "the close box");
    const std::string record = folder_.File(altF4 ? "alt.script" : "box.script");
    ASSERT_TRUE(WriteFile(record, "push 1\n"));
    RemoteHost host(folder_);
    ASSERT_TRUE(host.Start(RemoteArguments("--force --record \"" + record + "\"")));
    ASSERT_NE(nullptr, host.WaitForWindow()) << host.Errors();
    EXPECT_TRUE(host.Click("2", "Number 2 Released: passed on")) << host.Output();
    if (altF4) {
      ASSERT_TRUE(Driver::WaitFor([&] { return GetForegroundWindow() == host.Window(); }));
      EXPECT_TRUE(Driver::RealKeyWith(VK_MENU, VK_F4));
    } else {
      PostMessageA(host.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    EXPECT_EQ(0u, host.WaitForExit()) << host.Output() << host.Errors();
    const std::string script = ReadFile(record);
    EXPECT_EQ(0u, script.find("# A session of the Tobrelfin virtual remote.")) << script;
    EXPECT_NE(std::string::npos, script.find("push 2\nrelease 2\n")) << script;
  }
}

}  // namespace
