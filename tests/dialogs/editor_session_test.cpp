// The action editors as a user reaches them: through the real Tobrelfin.dll,
// its Configure and the main dialog's action lists and Edit buttons. The
// test is the host (it loads the DLL and calls Configure on its main thread);
// a script on a second thread works the dialogs. What OK saved is read back
// with the project's own reader, and the last case runs what it mapped, in a
// new load of the DLL and in remote-host.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "model/entry_timing.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/dialogs/editor_keys.h"
#include "tests/support/action_builders.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/remote_host_process.h"
#include "tests/support/win32_support.h"

namespace {

constexpr char ProgramCaption[] = "Open a program";
constexpr char KeyboardCaption[] = "Simulate a keyboard event";
constexpr char ControlSetCaption[] = "Control set functionality";
constexpr char MessageCaption[] = "Send a message to a window";
constexpr char ConfirmCaption[] = "Ignore this button?";

// Positions in a row's action list, which are the ActionType values.
constexpr int NoActionItem = 0;
constexpr int RunProgramItem = 1;
constexpr int UseKeyboardItem = 2;
constexpr int UseMouseItem = 3;
constexpr int ControlSetItem = 4;
constexpr int WindowMessageItem = 5;

// Row r of page 1 in the Buttons view shows button r / 3 with event r % 3.
Action& EntryOfRow(ControlSetList& list, int set, int row) {
  return list.GetItem(set)
      ->Keys.GetEntry(static_cast<std::uint8_t>(row / 3), static_cast<std::uint8_t>(row % 3))
      ->Action;
}

// A window of the test that records the posted messages and keys it gets.
std::vector<MSG> received;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_APP || IsKeyDownOrUp(message)) {
    MSG seen = {};
    seen.hwnd = window;
    seen.message = message;
    seen.wParam = wParam;
    seen.lParam = lParam;
    received.push_back(seen);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class EditorSessionTest : public PluginDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PluginDialogTest::SetUp());
    folder_ = appData_->Path();
  }

  // Writes `list` as the configuration, then loads the DLL, which reads it.
  void Start(const ControlSetList& list) {
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
    ASSERT_TRUE(ReadWholeFile(ConfigFile(), before_));
    ASSERT_NO_FATAL_FAILURE(Load());
  }

  // Chooses `item` in row `row`'s action list; the editor it opens, owned by
  // the main dialog, or null.
  HWND OpenFromList(HWND dialog, int row, int item, const char* caption) {
    Driver::Choose(dialog, TypeList(row), item);
    return Driver::FindDialog(dialog, caption);
  }
  HWND OpenFromEdit(HWND dialog, int row, const char* caption) {
    Driver::Click(dialog, EditButton(row));
    return Driver::FindDialog(dialog, caption);
  }
  // Shows set `set` of the list in the main dialog.
  void ShowSet(HWND dialog, int set) {
    Driver::Choose(dialog, IDC_MAIN_SET_LIST, set);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), set);
  }
  // Ends an editor with its OK (Enter, its default button) and waits until
  // the main dialog has taken the change.
  void ConfirmEditor(HWND editor) {
    ASSERT_TRUE(Driver::BringToFront(editor));
    ASSERT_TRUE(Driver::RealKey(VK_RETURN));
    ASSERT_TRUE(Driver::WaitUntilGone(editor));
    ASSERT_TRUE(Settle());
  }

  std::uint32_t Push(std::uint32_t button) { return handleKey_(0, button, 1); }

  std::string folder_;
  std::string before_;
};

// "Default", "One", "Two" and "Three", "Default" current. In "Default", row 0
// (Number 0 Released) runs a program and row 1 defers to set 3; in "Two",
// row 0 activates set 1. All enabled.
void BuildFourSets(ControlSetList& list) {
  for (const char* name : {"Default", "One", "Two", "Three"}) ASSERT_NE(list.AddNamed(name), nullptr);
  Action& program = EntryOfRow(list, 0, 0);
  MakeProgramAction(program, "old.exe", "-v", "C:\\old", 3);
  program.Flags = ActionEnabled;
  Action& defer = EntryOfRow(list, 0, 1);
  MakeSetAction(defer, 3, ControlSetMode::DeferTo);
  defer.Flags = ActionEnabled;
  Action& activate = EntryOfRow(list, 2, 0);
  MakeSetAction(activate, 1, ControlSetMode::Activate);
  activate.Flags = ActionEnabled;
}

TEST_F(EditorSessionTest, EachActionListOpensItsEditorAndOkSavesTheAction) {
  ControlSetList start;
  ASSERT_NO_FATAL_FAILURE(BuildFourSets(start));
  ASSERT_NO_FATAL_FAILURE(Start(start));
  std::string programDescription;
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    // Row 2 (Number 0 Held) does nothing: a program from the defaults.
    HWND editor = OpenFromList(dialog, 2, RunProgramItem, ProgramCaption);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Driver::Text(editor, IDC_PROGRAM_PATH), "");
    EXPECT_EQ(Driver::ComboSelection(editor, IDC_PROGRAM_SHOW_STATE), 1);
    EXPECT_TRUE(Driver::Screenshot(dialog, "program_editor_over_main_dialog"));
    ASSERT_TRUE(TypeInto(editor, IDC_PROGRAM_PATH, "C:\\bin\\tool.exe"));
    ASSERT_TRUE(TypeInto(editor, IDC_PROGRAM_PARAMETERS, "/go"));
    ASSERT_TRUE(TypeInto(editor, IDC_PROGRAM_DIRECTORY, "C:\\work"));
    ASSERT_TRUE(ArrowTo(editor, IDC_PROGRAM_SHOW_STATE, VK_UP, 1, 0));  // "Hide"
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(2)), RunProgramItem);
    programDescription = Driver::Text(dialog, Description(2));

    // Row 0 runs a program: a keyboard action replaces it.
    editor = OpenFromList(dialog, 0, UseKeyboardItem, KeyboardCaption);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Driver::ComboSelection(editor, IDC_KEYBOARD_KEY), 0);
    ASSERT_TRUE(ArrowTo(editor, IDC_KEYBOARD_KEY, VK_DOWN, 0x43, 0x43));  // code 0x44, "D"
    ASSERT_TRUE(Driver::RealFocus(editor, IDC_KEYBOARD_CONTROL));
    ASSERT_TRUE(Driver::RealKey(VK_SPACE));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::IsChecked(editor, IDC_KEYBOARD_CONTROL); }));
    ASSERT_TRUE(ArrowTo(editor, IDC_KEYBOARD_STROKE, VK_DOWN, 2, 2));  // "Let up"
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), UseKeyboardItem);

    // Row 3 (Number 1 Released): a window message, typed.
    editor = OpenFromList(dialog, 3, WindowMessageItem, MessageCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(TypeInto(editor, IDC_MESSAGE_NUMBER, "274"));
    ASSERT_TRUE(TypeInto(editor, IDC_MESSAGE_WPARAM, "61536"));
    ASSERT_TRUE(TypeInto(editor, IDC_MESSAGE_LPARAM, "7"));
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));

    // Row 1 defers to a set: "No Action" asks, and Yes clears it.
    Driver::Choose(dialog, TypeList(1), NoActionItem);
    Driver::MessageBoxSeen seen;
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDYES, &seen));
    EXPECT_EQ(seen.Caption, ConfirmCaption);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(1)), NoActionItem);

    // Set 2 of four: its control-set editor lists 0, 1 and 3.
    ASSERT_NO_FATAL_FAILURE(ShowSet(dialog, 2));
    editor = OpenFromList(dialog, 5, ControlSetItem, ControlSetCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(Driver::ComboCount(editor, IDC_CONTROL_SET_TARGET), 3);
    EXPECT_EQ(Driver::ComboEntry(editor, IDC_CONTROL_SET_TARGET, 2), "Three");
    ASSERT_TRUE(ArrowTo(editor, IDC_CONTROL_SET_TARGET, VK_DOWN, 2, 2));
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));
    EXPECT_EQ(Driver::Text(dialog, Description(5)), " Activate control set \"Three\".");

    ASSERT_NO_FATAL_FAILURE(ShowSet(dialog, 0));
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  ASSERT_EQ(result, 1);
  EXPECT_NE(programDescription.find("tool.exe"), std::string::npos) << programDescription;

  const Action& program = EntryOfRow(saved, 0, 2);
  ASSERT_EQ(program.Type, ActionType::RunProgram);
  EXPECT_EQ(Shown(program.Run.Program), "C:\\bin\\tool.exe");
  EXPECT_EQ(Shown(program.Run.Parameters), "/go");
  EXPECT_EQ(Shown(program.Run.Directory), "C:\\work");
  EXPECT_EQ(program.Run.ShowCommand, 0);
  EXPECT_EQ(program.Flags, 0) << "an action chosen on a clear row stays disabled";

  const Action& keys = EntryOfRow(saved, 0, 0);
  ASSERT_EQ(keys.Type, ActionType::UseKeyboard);
  EXPECT_EQ(keys.Keys.VirtualKey, 0x44);
  EXPECT_EQ(keys.Keys.Modifiers, ModifierControl);
  EXPECT_EQ(keys.Keys.Stroke, KeyStroke::LetUp);
  EXPECT_EQ(keys.Flags, ActionEnabled);

  const Action& message = EntryOfRow(saved, 0, 3);
  ASSERT_EQ(message.Type, ActionType::WindowMessage);
  EXPECT_EQ(message.Window.Target, WindowTarget::FocusWindow);
  EXPECT_EQ(message.Window.Message, 274u);
  EXPECT_EQ(message.Window.WParam, 61536u);
  EXPECT_EQ(message.Window.LParam, 7);

  EXPECT_EQ(EntryOfRow(saved, 0, 1).Type, ActionType::NoAction);
  EXPECT_EQ(EntryOfRow(saved, 0, 1).Flags, ActionEnabled);

  const Action& activate = EntryOfRow(saved, 2, 5);
  ASSERT_EQ(activate.Type, ActionType::ControlSetAction);
  EXPECT_EQ(activate.Set.Mode, ControlSetMode::Activate);
  EXPECT_EQ(activate.Set.SetIndex, 3);
  EXPECT_EQ(saved.Current, 0);
}

TEST_F(EditorSessionTest, EditOpensTheEditorOnTheStoredAction) {
  ControlSetList start;
  ASSERT_NO_FATAL_FAILURE(BuildFourSets(start));
  ASSERT_NO_FATAL_FAILURE(Start(start));
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    HWND editor = OpenFromEdit(dialog, 0, ProgramCaption);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Driver::Text(editor, IDC_PROGRAM_PATH), "old.exe");
    EXPECT_EQ(Driver::Text(editor, IDC_PROGRAM_PARAMETERS), "-v");
    EXPECT_EQ(Driver::Text(editor, IDC_PROGRAM_DIRECTORY), "C:\\old");
    EXPECT_EQ(Driver::ComboSelection(editor, IDC_PROGRAM_SHOW_STATE), 3);
    ASSERT_TRUE(TypeInto(editor, IDC_PROGRAM_PARAMETERS, "-q"));
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));

    editor = OpenFromEdit(dialog, 1, ControlSetCaption);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Driver::ComboSelection(editor, IDC_CONTROL_SET_MODE), 1);    // "Defer to"
    EXPECT_EQ(Driver::ComboSelection(editor, IDC_CONTROL_SET_TARGET), 2);  // set 3 without "Default"
    ASSERT_TRUE(Driver::Close(editor));

    ASSERT_NO_FATAL_FAILURE(ShowSet(dialog, 2));
    editor = OpenFromEdit(dialog, 0, ControlSetCaption);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Driver::ComboSelection(editor, IDC_CONTROL_SET_TARGET), 1);  // set 1, the second entry
    EXPECT_EQ(Driver::ComboEntry(editor, IDC_CONTROL_SET_TARGET, 1), "One");
    ASSERT_TRUE(Driver::Close(editor));
    ASSERT_NO_FATAL_FAILURE(ShowSet(dialog, 0));
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  ASSERT_EQ(result, 1);
  const Action& program = EntryOfRow(saved, 0, 0);
  ASSERT_EQ(program.Type, ActionType::RunProgram);
  EXPECT_EQ(Shown(program.Run.Program), "old.exe");
  EXPECT_EQ(Shown(program.Run.Parameters), "-q");
  EXPECT_EQ(program.Run.ShowCommand, 3);
  EXPECT_EQ(program.Flags, ActionEnabled);
  EXPECT_EQ(EntryOfRow(saved, 0, 1).Set.SetIndex, 3);
  EXPECT_EQ(EntryOfRow(saved, 2, 0).Set.SetIndex, 1);
}

// Whatever ends without a change puts the row's action list back on the
// stored type: "Use Mouse" (no editor), No in the confirmation, and Cancel,
// Esc or the close box in each editor.
TEST_F(EditorSessionTest, AChoiceThatChangesNothingPutsTheListBack) {
  ControlSetList start;
  ASSERT_NO_FATAL_FAILURE(BuildFourSets(start));
  ASSERT_NO_FATAL_FAILURE(Start(start));
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    const std::string description = Driver::Text(dialog, Description(0));
    Driver::Choose(dialog, TypeList(0), UseMouseItem);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), RunProgramItem) << "Use Mouse";
    EXPECT_FALSE(Driver::HasOwnedDialog(dialog));

    Driver::Choose(dialog, TypeList(0), NoActionItem);
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDNO));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), RunProgramItem) << "No";

    const struct {
      int Item;
      const char* Caption;
    } editors[] = {
        {UseKeyboardItem, KeyboardCaption}, {ControlSetItem, ControlSetCaption}, {WindowMessageItem, MessageCaption}};
    for (const auto& e : editors) {
      HWND editor = OpenFromList(dialog, 0, e.Item, e.Caption);
      ASSERT_NE(editor, nullptr) << e.Caption;
      Driver::Click(editor, IDCANCEL);
      ASSERT_TRUE(Driver::WaitUntilGone(editor));
      ASSERT_TRUE(Settle());
      EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), RunProgramItem) << e.Caption;
    }
    // The program's own editor, from Edit, closed with Esc.
    HWND editor = OpenFromEdit(dialog, 0, ProgramCaption);
    ASSERT_NE(editor, nullptr);
    Driver::SetText(editor, IDC_PROGRAM_PATH, "other.exe");
    ASSERT_TRUE(Driver::RealFocus(editor, IDC_PROGRAM_PATH));
    ASSERT_TRUE(Driver::RealKey(VK_ESCAPE));
    ASSERT_TRUE(Driver::WaitUntilGone(editor));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::Text(dialog, Description(0)), description);
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  ASSERT_EQ(result, 1);
  const Action& program = EntryOfRow(saved, 0, 0);
  ASSERT_EQ(program.Type, ActionType::RunProgram);
  EXPECT_EQ(Shown(program.Run.Program), "old.exe");
  EXPECT_EQ(Shown(program.Run.Parameters), "-v");
  EXPECT_EQ(program.Run.ShowCommand, 3);
}

// When an entry runs, chosen in the editors of a Pushed and a Held row: by
// mouse and by keyboard, shown after the rows' descriptions, kept when the
// row's type changes, and saved. Button 1's rows are 3 (Released), 4
// (Pushed) and 5 (Held).
TEST_F(EditorSessionTest, TheTimingOfPushedAndHeldRowsIsChosenShownKeptAndSaved) {
  ControlSetList start;
  ASSERT_NE(start.AddNamed("Default"), nullptr);
  Action& pushed = EntryOfRow(start, 0, 4);
  pushed.Reset(ActionType::UseKeyboard);
  pushed.Keys = {0x48, ModifierShift, KeyStroke::Press};
  pushed.Flags = ActionEnabled | 0x80;  // a bit this build gives no meaning
  Action& released = EntryOfRow(start, 0, 3);
  MakeSetAction(released, 0, ControlSetMode::Activate);
  released.Flags = ActionEnabled | RunAtReleaseUnlessHeld;  // means nothing on a Released entry
  ASSERT_NO_FATAL_FAILURE(Start(start));
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    EXPECT_EQ(Driver::Text(dialog, Description(4)), " Press Shift+H.") << "no timing, no words";
    EXPECT_EQ(Driver::Text(dialog, Description(3)), " Activate control set \"Default\".");

    // The Pushed row, with the mouse.
    HWND editor = OpenFromEdit(dialog, 4, KeyboardCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Driver::Ready(Host(), editor));
    EXPECT_EQ(Driver::ComboSelection(editor, IDC_TIMING_TAP), 0);
    ASSERT_TRUE(Driver::RealChoose(editor, IDC_TIMING_TAP, 1));
    ASSERT_TRUE(Driver::RealClickSettled(Host(), editor, IDOK));
    ASSERT_TRUE(Driver::WaitUntilGone(editor));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::Text(dialog, Description(4)), " Press Shift+H. (on release, unless held)");

    // The Held row gets a window message, its timing with the keyboard.
    editor = OpenFromList(dialog, 5, WindowMessageItem, MessageCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Driver::Ready(Host(), editor));
    EXPECT_FALSE(Driver::IsShown(editor, IDC_TIMING_TAP));
    ASSERT_TRUE(TypeInto(editor, IDC_MESSAGE_NUMBER, "32771"));
    ASSERT_TRUE(ArrowTo(editor, IDC_TIMING_ONCE, VK_DOWN, 1, 1));
    ASSERT_TRUE(ArrowTo(editor, IDC_TIMING_FROM, VK_DOWN, 2, 2));
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));
    EXPECT_EQ(Driver::Text(dialog, Description(5)), "SendMessage(Window,32771,0,0) (once, from 3rd Held)");
    EXPECT_TRUE(Driver::Screenshot(dialog, "main_dialog_timing_rows"));

    // Another type for the Pushed row opens on the timing it has; a Cancel
    // keeps everything.
    editor = OpenFromList(dialog, 4, WindowMessageItem, MessageCaption);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Driver::ComboSelection(editor, IDC_TIMING_TAP), 1);
    Driver::Click(editor, IDCANCEL);
    ASSERT_TRUE(Driver::WaitUntilGone(editor));
    // And a program chosen for it keeps it.
    editor = OpenFromList(dialog, 4, RunProgramItem, ProgramCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(TypeInto(editor, IDC_PROGRAM_PATH, "C:\\bin\\tap.exe"));
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));
    EXPECT_EQ(Driver::Text(dialog, Description(4)), " Execute \"tap.exe\". (on release, unless held)");
    EXPECT_EQ(Driver::Text(dialog, Description(3)), " Activate control set \"Default\".");
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  ASSERT_EQ(result, 1);
  const Action& tap = EntryOfRow(saved, 0, 4);
  EXPECT_EQ(tap.Type, ActionType::RunProgram);
  EXPECT_EQ(tap.Flags, ActionEnabled | RunAtReleaseUnlessHeld | 0x80);
  const Action& hold = EntryOfRow(saved, 0, 5);
  EXPECT_EQ(hold.Type, ActionType::WindowMessage);
  EXPECT_EQ(hold.Window.Message, 32771u);
  EXPECT_EQ(hold.Flags, RunOncePerPress | WithHeldToLetPass(0, 2)) << "a row chosen while clear stays disabled";
  EXPECT_EQ(EntryOfRow(saved, 0, 3).Flags, ActionEnabled | RunAtReleaseUnlessHeld);
}

// The whole road: a button mapped to each kind of action through the dialogs
// alone, OK, the DLL unloaded and loaded again, the buttons pushed, and each
// action seen doing its work.
TEST_F(EditorSessionTest, ButtonsMappedInTheDialogsRunAfterALoad) {
  static const ATOM recordingClass = [] {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TobrelfinRecordingWindow";
    return RegisterClassA(&windowClass);
  }();
  HWND target = CreateWindowExA(0, MAKEINTATOM(recordingClass), "Tobrelfin target", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                700, 500, 200, 120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(target, nullptr);

  ControlSetList start;
  for (const char* name : {"Default", "Music"}) ASSERT_NE(start.AddNamed(name), nullptr);
  ASSERT_NO_FATAL_FAILURE(Start(start));
  const std::string helper = WindowsPath(TOBRELFIN_MARKER_HELPER_PATH);
  // Rows of page 1 for the Pushed events of buttons 1 to 4 ("Number 1" to "Number 4").
  constexpr int Button1 = 4, Button2 = 7, Button3 = 10, Button4 = 13;

  const std::int32_t result = Configure([&](HWND dialog) {
    HWND editor = OpenFromList(dialog, Button1, WindowMessageItem, MessageCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(TypeInto(editor, IDC_MESSAGE_NUMBER, std::to_string(WM_APP + 7).c_str()));
    ASSERT_TRUE(TypeInto(editor, IDC_MESSAGE_WPARAM, "11"));
    ASSERT_TRUE(TypeInto(editor, IDC_MESSAGE_LPARAM, "65536"));
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));

    editor = OpenFromList(dialog, Button2, UseKeyboardItem, KeyboardCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ArrowTo(editor, IDC_KEYBOARD_KEY, VK_DOWN, 0x41, 0x41));  // code 0x42, "B"
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));

    editor = OpenFromList(dialog, Button3, RunProgramItem, ProgramCaption);
    ASSERT_NE(editor, nullptr);
    Driver::SetText(editor, IDC_PROGRAM_PATH, helper.c_str());
    ASSERT_TRUE(TypeInto(editor, IDC_PROGRAM_PARAMETERS, "mapped"));
    Driver::SetText(editor, IDC_PROGRAM_DIRECTORY, folder_.c_str());
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));

    editor = OpenFromList(dialog, Button4, ControlSetItem, ControlSetCaption);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Driver::ComboEntry(editor, IDC_CONTROL_SET_TARGET, 0), "Music");
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));  // Activate, the first listed set

    for (int row : {Button1, Button2, Button3, Button4}) Driver::SetCheck(dialog, Enabled(row), true);
    ASSERT_TRUE(Settle());

    // In "Music", button 1 posts another message.
    ASSERT_NO_FATAL_FAILURE(ShowSet(dialog, 1));
    editor = OpenFromList(dialog, Button1, WindowMessageItem, MessageCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(TypeInto(editor, IDC_MESSAGE_NUMBER, std::to_string(WM_APP + 9).c_str()));
    ASSERT_NO_FATAL_FAILURE(ConfirmEditor(editor));
    Driver::SetCheck(dialog, Enabled(Button1), true);
    ASSERT_TRUE(Settle());
    ASSERT_NO_FATAL_FAILURE(ShowSet(dialog, 0));
    EXPECT_TRUE(Confirm(dialog));
  });
  ASSERT_EQ(result, 1);

  Unload();
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_TRUE(PumpToFront(target));
  received.clear();

  EXPECT_EQ(Push(1), 1u);
  ASSERT_TRUE(PumpUntil([] { return !received.empty(); })) << "no message arrived";
  EXPECT_EQ(received[0].hwnd, target);
  EXPECT_EQ(received[0].message, static_cast<UINT>(WM_APP + 7));
  EXPECT_EQ(received[0].wParam, 11u);
  EXPECT_EQ(received[0].lParam, 65536);

  received.clear();
  EXPECT_EQ(Push(2), 1u);
  ASSERT_TRUE(PumpUntil([] { return received.size() >= 2; })) << "the keys did not arrive";
  EXPECT_EQ(received[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(received[0].wParam, static_cast<WPARAM>('B'));
  EXPECT_EQ(received[1].message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(received[1].wParam, static_cast<WPARAM>('B'));

  const std::string marker = folder_ + "\\marker.txt";
  EXPECT_EQ(Push(3), 1u);
  std::string started;
  ASSERT_TRUE(PumpUntil([&] { return ReadWholeFile(marker, started); })) << "the program did not run";
  EXPECT_EQ(started.rfind("mapped\n", 0), 0u) << started;

  received.clear();
  EXPECT_EQ(Push(4), 1u);  // "Music" becomes active
  EXPECT_EQ(Push(1), 1u);
  ASSERT_TRUE(PumpUntil([] { return !received.empty(); }));
  EXPECT_EQ(received[0].message, static_cast<UINT>(WM_APP + 9));
  DestroyWindow(target);
  Unload();

  // The host simulator, loading the same file, sees the same.
  DeleteFileA(marker.c_str());
  RemoteHostDriver::RemoteHostProcess host(folder_);
  ASSERT_TRUE(host.Start(WindowsPath(TOBRELFIN_REMOTE_HOST_PATH),
                         "--plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + folder_ +
                             "\" push 1 wait 300 push 2 wait 300 push 3 wait 1500 push 4 push 1 wait 300"));
  EXPECT_EQ(host.WaitForExit(60000), 0u) << host.Errors();
  const std::string printed = host.Output();
  ASSERT_FALSE(printed.empty()) << "remote-host did not run";
  const std::string expected[] = {
      "Number 1 Pushed: consumed",        "test window: WM_APP+7 (0x8007) wParam 11 lParam 65536",
      "test window: WM_KEYDOWN B (0x42)", "test window: WM_KEYUP B (0x42)",
      "Number 4 Pushed: consumed",        "test window: WM_APP+9 (0x8009) wParam 0 lParam 0",
  };
  std::size_t from = 0;
  for (const std::string& line : expected) {
    const std::size_t at = printed.find(line, from);
    ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in order in:\n" << printed;
    from = at + line.size();
  }
  EXPECT_TRUE(PumpUntil([&] { return ReadWholeFile(marker, started); })) << "remote-host did not start the program";
}

}  // namespace
