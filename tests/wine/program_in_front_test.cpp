// The set follows the program in front, with the real DLL in remote-host and
// real programs: while remote-host presses a button again and again, the
// test brings one program after the other to the front, and each press runs
// in the set of the program in front, as the message it posts to that
// program and remote-host's explanation tell. One of them is a Store app's
// frame: a window of "ApplicationFrameHost.exe" holding a child window of
// another process, whose set applies.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "tests/support/action_builders.h"
#include "tests/support/remote_host_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win32_support.h"
#include "tests/support/window_helper_process.h"

namespace {

// The window helper under another name, so that it is another program.
std::string CopyOfHelper(const std::string& folder, const char* name) {
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string copy = folder + "\\" + name;
  return CopyFileA(WindowsPath(TOBRELFIN_WINDOW_HELPER_PATH).c_str(), copy.c_str(), FALSE) ? copy : std::string();
}

// Number 1 Pushed of set `set` posts WM_APP + `set` to the window in front.
void PostFromSet(ControlSetList& list, int set) {
  Action& action = list.GetItem(set)->Keys.GetEntry(1, EventPushed)->Action;
  action.Reset(ActionType::WindowMessage);
  action.Flags |= ActionEnabled;
  action.Window.Target = WindowTarget::FocusWindow;
  action.Window.Message = WM_APP + static_cast<UINT>(set);
}

std::string Posted(int set) { return std::to_string(WM_APP + set) + " 0 0\n"; }

std::string KeyMapOf(const char* set) { return std::string("Key map of ") + set + ": \"Number 1\" \"Pushed\""; }

TEST(ProgramInFront, EachPressRunsInTheSetOfTheProgramBroughtToTheFront) {
  TempFolder work;
  ASSERT_TRUE(work.Made());
  const std::string folder = work.Path();
  const std::string first = CopyOfHelper(folder + "\\first", "first_program.exe");
  const std::string second = CopyOfHelper(folder + "\\second", "second_program.exe");
  const std::string frameHost = CopyOfHelper(folder + "\\frame", "ApplicationFrameHost.exe");
  const std::string storeApp = CopyOfHelper(folder + "\\app", "store_app.exe");
  ASSERT_FALSE(first.empty() || second.empty() || frameHost.empty() || storeApp.empty());

  ControlSetList list;
  for (const char* name : {"Default", "First", "Second", "Store App"}) ASSERT_NE(list.AddNamed(name), nullptr);
  for (int set = 0; set < list.Count; ++set) PostFromSet(list, set);
  ASSERT_NE(list.Processes.Add("\\first_program.exe", 1), nullptr);
  ASSERT_NE(list.Processes.Add("\\second_program.exe", 2), nullptr);
  ASSERT_NE(list.Processes.Add("\\store_app.exe", 3), nullptr);
  list.Settings.FollowForeground = true;
  ASSERT_TRUE(list.Save((folder + "\\Tobrelfin.cfg").c_str()));

  WindowHelper firstProgram(first, folder + "\\first-out");
  WindowHelper secondProgram(second, folder + "\\second-out");
  WindowHelper frame(frameHost, folder + "\\frame-out");
  ASSERT_NE(firstProgram.Window(), nullptr);
  ASSERT_NE(secondProgram.Window(), nullptr);
  ASSERT_NE(frame.Window(), nullptr);
  WindowHelper app(storeApp, folder + "\\app-out", frame.Window());
  ASSERT_NE(app.Window(), nullptr);
  ASSERT_EQ(GetAncestor(app.Window(), GA_PARENT), frame.Window()) << "the app's window lies in the frame";

  // Each press waits long enough for the test to bring the next program to
  // the front after the press before it was told.
  const std::string script = folder + "\\presses.txt";
  std::string presses;
  for (int i = 0; i < 5; ++i) presses += "press 1\nwait 2500\n";
  ASSERT_TRUE(WriteText(script, presses));
  RemoteHostDriver::RemoteHostProcess remote(folder);
  ASSERT_TRUE(remote.Start(WindowsPath(TOBRELFIN_REMOTE_HOST_PATH),
                           "--explain --plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + folder +
                               "\" --script \"" + script + "\""));
  // The first press has remote-host's own window in front, which no row names.
  const HWND inTurn[] = {firstProgram.Window(), secondProgram.Window(), frame.Window(), firstProgram.Window()};
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(remote.WaitForOutput("Number 1 Released", i + 1, 15000)) << remote.Output() << remote.Errors();
    ASSERT_TRUE(PumpToFront(inTurn[i])) << "program " << i;
  }
  EXPECT_EQ(remote.WaitForExit(30000), 0u) << remote.Errors();
  const std::string output = remote.Output();

  // The message of each press reached the program of its set.
  EXPECT_NE(output.find("test window: WM_APP+0 (0x8000)"), std::string::npos) << output;
  EXPECT_EQ(firstProgram.Messages(), Posted(1) + Posted(1));
  EXPECT_EQ(secondProgram.Messages(), Posted(2));
  EXPECT_EQ(frame.Messages(), Posted(3)) << "the Store app's set, posted to its frame in front";
  EXPECT_EQ(app.Messages(), "");

  // And the explanation says why, press by press.
  const char* const told[] = {
      "The program in front changed to remote-host.exe (",  // remote-host itself
      "\\first\\first_program.exe): row 1 of the process map (\"\\first_program.exe\") matches it: set 1 \"First\" is "
      "chosen",
      "\\second\\second_program.exe): row 2 of the process map (\"\\second_program.exe\") matches it: set 2 "
      "\"Second\" is chosen",
      "\\app\\store_app.exe), a Store app in its frame window: row 3 of the process map (\"\\store_app.exe\") matches "
      "it: set 3 \"Store App\" is chosen",
  };
  std::size_t at = 0;
  for (const char* line : told) {
    at = output.find(line, at);
    EXPECT_NE(at, std::string::npos) << "missing, in order: " << line << "\n" << output;
    if (at == std::string::npos) break;
  }
  EXPECT_NE(output.find("no row of the process map matches it: the default set \"Default\" is chosen"),
            std::string::npos)
      << output;
  EXPECT_EQ(RemoteHostDriver::Count(output, KeyMapOf("set 0 \"Default\"")), 1u) << output;
  EXPECT_EQ(RemoteHostDriver::Count(output, KeyMapOf("set 1 \"First\"")), 2u) << output;
  EXPECT_EQ(RemoteHostDriver::Count(output, KeyMapOf("set 2 \"Second\"")), 1u) << output;
  EXPECT_EQ(RemoteHostDriver::Count(output, KeyMapOf("set 3 \"Store App\"")), 1u) << output;
}

}  // namespace
