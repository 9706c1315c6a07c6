// The action editors under Wine, opened as the main dialog opens them: on
// the host's thread, owned by its window, for one Action. A script thread
// plays the user through the dialog driver (real keys where a person types
// or chooses, messages for the rest); a dialog it leaves open is closed, so
// that a case fails instead of hanging.
#include <windows.h>
// After windows.h, which they need.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "model/action.h"
#include "model/entry_timing.h"
#include "resources/resource.h"
#include "runtime/plugin_state.h"
#include "tests/dialogs/editor_keys.h"
#include "tests/support/action_builders.h"
#include "tests/support/dialog_driver.h"
#include "ui/confirm_no_action_win32.h"
#include "ui/control_set_editor_win32.h"
#include "ui/keyboard_editor_win32.h"
#include "ui/program_editor_win32.h"
#include "ui/visual_styles_win32.h"
#include "ui/window_message_editor_win32.h"

namespace {

// Driver::FindDialog picks an editor out by these captions, so they have to match the dialogs'
// titles exactly. A retitled dialog shows up as a script that finds no window, not as a wrong
// text.
constexpr const char* ProgramCaption = "Open a program";
constexpr const char* KeyboardCaption = "Simulate a keyboard event";
constexpr const char* ControlSetCaption = "Control set functionality";
constexpr const char* MessageCaption = "Send a message to a window";

// In binary 1010 0101. The timing cases lean on its exact bits: a Held row must open on "once per
// press" and "from the 1st Held" with it, and a Pushed row on "at the push". Another value would
// need those expected selections changed as well.
constexpr std::uint8_t SomeFlags = 0xA5;  // enabled, and carried bits no editor may touch

// Fixture for the whole suite: one host window serves every case, while the global EditSets is
// rebuilt for each. A case therefore starts with "Default" as set 0 and nothing else, and sets it
// adds count on from 1.
class EditorTest : public ::testing::Test {
 protected:
  // Runs once, before the first case and on the thread that later runs the test bodies. That
  // matters because a window belongs to the thread that made it, and Run opens the editors on this
  // same thread. ModuleInstance has to be set before an editor looks for its dialog template.
  static void SetUpTestSuite() {
    // The templates are linked into this program.
    ModuleInstance = reinterpret_cast<Desktop::Module>(GetModuleHandleA(nullptr));
    host_ = new Driver::HostWindow();
  }
  static void TearDownTestSuite() {
    // A window can only be destroyed by the thread that created it, which is this one. The pointer
    // goes back to null so that a repeated run of the suite starts from a fresh host and never
    // from a dangling one.
    delete host_;
    host_ = nullptr;
  }

  // A fatal failure here makes the test framework skip the body, so no case runs without a host
  // window or without "Default". TearDown still runs after such a failure.
  void SetUp() override {
    ASSERT_NE(host_->Handle(), nullptr);
    // EditSets outlives a single case. Clearing it first guarantees that "Default" gets index 0,
    // which the cases passing 0, 1 or 2 as the edited set depend on.
    EditSets.Clear();
    ASSERT_NE(EditSets.AddNamed("Default"), nullptr);
  }
  void TearDown() override { EditSets.Clear(); }

  HWND Host() const { return host_->Handle(); }

  // Runs `open` on this thread while `script` plays the user; the editor's
  // result. A dialog the script left open fails the case. The editor runs
  // with the plug-in's common controls, as under Configure.
  template <typename Script>
  bool Run(const std::function<bool()>& open, Script script) {
    // An ASSERT in a script only returns from the script's lambda, on the script's thread, and
    // leaves the editor open. RunSession then closes what is left and reports it here, so the
    // failed case ends with both the first failure and this one instead of blocking in the modal
    // loop.
    bool leftOpen = false;
    const bool result = Driver::RunSession(
        [&] {
          // The scope sits inside the opening lambda because it has to be active on the thread
          // that creates the dialog. It stays alive until open() returns, so it also covers the
          // message boxes and system dialogs the editor opens meanwhile.
          VisualStylesScope styles;
          // EXPECT and not ASSERT: the lambda returns a bool, and ASSERT can only be used where
          // the function returns void.
          EXPECT_TRUE(styles.Active()) << "the plug-in's manifest did not activate";
          return open();
        },
        script, &leftOpen);
    // Only recorded, so that the caller still gets the editor's result and goes on to its own
    // checks and clean-up.
    EXPECT_FALSE(leftOpen) << "the script left a dialog open";
    return result;
  }

  void AddSets(std::initializer_list<const char*> names) {
    // Names take the next free indexes in order: after "Default" at 0, {"One", "Two", "Three"}
    // become 1, 2 and 3. The ASSERT leaves only this helper, not the calling case, which would go
    // on with fewer sets.
    for (const char* name : names) ASSERT_NE(EditSets.AddNamed(name), nullptr);
  }

  // Static because the suite-wide set-up and tear-down are static and each case gets its own
  // fixture object.
  static Driver::HostWindow* host_;
};
Driver::HostWindow* EditorTest::host_ = nullptr;

// ---- ConfirmNoAction ------------------------------------------------------

TEST_F(EditorTest, ConfirmNoActionAsksAndYesClearsTheAction) {
  // The first pass starts from a program, the second from an Action that is already NoAction. The
  // question has to appear in both, and Yes has to return true in both.
  for (bool alreadyNothing : {false, true}) {
    OwnedAction action;
    if (!alreadyNothing) MakeProgramAction(action.Value, "notepad.exe", "a.txt", "C:\\", 3);
    action.Value.Flags = SomeFlags;
    const bool result =
        Run([&] { return ConfirmNoAction(Host(), action.Value); },
            [&] {
              HWND box = Driver::FindDialog(Host(), "Ignore this button?");
              ASSERT_NE(box, nullptr);
              // 0xFFFF is the control id of the text in a system message box, the 16-bit form of
              // the static id -1.
              EXPECT_EQ(Driver::Text(box, 0xFFFF), "Are you sure you want to set this button to do nothing?");
              // Together the three checks pin the kind of box: Yes and No are there and OK is not.
              EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
              EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
              EXPECT_EQ(GetDlgItem(box, IDOK), nullptr);
              // Both passes show the same box, so one picture is enough and the second pass does
              // not write over it.
              if (!alreadyNothing) {
                EXPECT_TRUE(Driver::Screenshot(box, "confirm_no_action"));
              }
              EXPECT_TRUE(Driver::AnswerMessageBox(Host(), IDYES));
            });
    EXPECT_TRUE(result);
    EXPECT_EQ(action.Value.Type, ActionType::NoAction);
    // Clearing replaces the action but not its flags: 0xA5 goes in and 0xA5 has to come out.
    EXPECT_EQ(action.Value.Flags, SomeFlags);
  }
}

TEST_F(EditorTest, ConfirmNoActionNoLeavesTheActionAsItWas) {
  OwnedAction action;
  MakeProgramAction(action.Value, "notepad.exe", "a.txt", "C:\\", 3);
  const bool result = Run([&] { return ConfirmNoAction(Host(), action.Value); },
                          [&] { EXPECT_TRUE(Driver::AnswerMessageBox(Host(), IDNO)); });
  EXPECT_FALSE(result);
  // ASSERT, because the Run fields read next describe a program only while the type is RunProgram.
  ASSERT_EQ(action.Value.Type, ActionType::RunProgram);
  EXPECT_EQ(Shown(action.Value.Run.Program), "notepad.exe");
}

// ---- Every editor: Cancel, Esc and the close box change nothing -------------

TEST_F(EditorTest, CancelEscAndCloseBoxLeaveTheActionUnchanged) {
  // Two sets are needed, not one. The control set editor is opened for set 0, so its list holds
  // "Music" at 0 and "Video" at 1, and the script below chooses position 1. With one added set
  // that position would not exist and nothing would be changed before closing.
  AddSets({"Music", "Video"});
  // One row per editor. IsEdit decides how Field is changed: an edit control gets a text, a combo
  // box gets another selection.
  const struct {
    const char* Caption;
    std::function<bool(HWND, Action&)> Open;
    int Field;  // a control the case changes before closing
    bool IsEdit;
  } editors[] = {
      {ProgramCaption, [](HWND owner, Action& action) { return EditProgramAction(owner, action); }, IDC_PROGRAM_PATH,
       true},
      {KeyboardCaption, [](HWND owner, Action& action) { return EditKeyboardAction(owner, action); }, IDC_KEYBOARD_KEY,
       false},
      {ControlSetCaption, [](HWND owner, Action& action) { return EditControlSetAction(owner, action, EditSets, 0); },
       IDC_CONTROL_SET_TARGET, false},
      {MessageCaption, [](HWND owner, Action& action) { return EditWindowMessageAction(owner, action); },
       IDC_MESSAGE_NUMBER, true},
  };
  // The trace prints the number, so a failure naming "close 1" is the Escape key and "close 2" the
  // close box.
  enum Close { CancelButton, EscapeKey, CloseBox };
  // Four editors with three ways to close make twelve sessions, each on a new Action so that one
  // failure cannot colour the next.
  for (const auto& editor : editors) {
    for (Close close : {CancelButton, EscapeKey, CloseBox}) {
      SCOPED_TRACE(std::string(editor.Caption) + ", close " + std::to_string(close));
      OwnedAction action;
      // Every editor gets a program, even those that edit another kind, so that a wrongly written
      // result changes the type. The parameters are null on purpose: an editor that stored its
      // fields would turn the absent text into a present, empty one, which the check for
      // "<absent>" catches.
      MakeProgramAction(action.Value, "keep.exe", nullptr, "D:\\", 4);
      action.Value.Flags = SomeFlags;
      const bool result = Run([&] { return editor.Open(Host(), action.Value); },
                              [&] {
                                HWND dialog = Driver::FindDialog(Host(), editor.Caption);
                                ASSERT_NE(dialog, nullptr);
                                // These editors were opened without a TimingRow, so no part of the
                                // timing band may be visible.
                                for (int band : {IDC_TIMING_LABEL, IDC_TIMING_TAP, IDC_TIMING_ONCE, IDC_TIMING_FROM})
                                  EXPECT_FALSE(Driver::IsShown(dialog, band)) << "a row without timing";
                                // The field is changed before closing; otherwise an editor that
                                // stored its fields on Cancel could pass unnoticed. "123" reads as
                                // a path and as a message number alike, so one text serves both
                                // edit fields.
                                if (editor.IsEdit)
                                  Driver::SetText(dialog, editor.Field, "123");
                                else
                                  Driver::Choose(dialog, editor.Field, 1);
                                if (close == CancelButton) Driver::Click(dialog, IDCANCEL);
                                if (close == CloseBox) Driver::Close(dialog);
                                // A real key goes to whatever window has the focus, so the focus
                                // is put into the dialog first. The other two ways of closing are
                                // sent to the dialog directly and do not need it.
                                if (close == EscapeKey) {
                                  ASSERT_TRUE(Driver::RealFocus(dialog, editor.Field));
                                  Driver::RealKey(VK_ESCAPE);
                                }
                                EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                              });
      EXPECT_FALSE(result);
      ASSERT_EQ(action.Value.Type, ActionType::RunProgram);
      EXPECT_EQ(Shown(action.Value.Run.Program), "keep.exe");
      EXPECT_EQ(Shown(action.Value.Run.Parameters), "<absent>");
      EXPECT_EQ(Shown(action.Value.Run.Directory), "D:\\");
      EXPECT_EQ(action.Value.Run.ShowCommand, 4);
      EXPECT_EQ(action.Value.Flags, SomeFlags);
    }
  }
}

// ---- EditProgramAction ------------------------------------------------------

TEST_F(EditorTest, ProgramEditorTakesTypedTextsAndTheChosenWindowState) {
  OwnedAction action;
  action.Value.Flags = SomeFlags;
  const bool result = Run([&] { return EditProgramAction(Host(), action.Value); },
                          [&] {
                            HWND dialog = Driver::FindDialog(Host(), ProgramCaption);
                            ASSERT_NE(dialog, nullptr);
                            // A NoAction opens on three empty texts and "Normal".
                            EXPECT_EQ(Driver::Text(dialog, IDC_PROGRAM_PATH), "");
                            EXPECT_EQ(Driver::Text(dialog, IDC_PROGRAM_PARAMETERS), "");
                            EXPECT_EQ(Driver::Text(dialog, IDC_PROGRAM_DIRECTORY), "");
                            // The twelve positions run from 0 to 11 and are themselves the show
                            // commands stored in the Action: "Normal" is position 1 and value 1,
                            // and "Maximize", chosen below, is position 3 and comes back as
                            // ShowCommand 3. Reordering the list would change what is stored.
                            EXPECT_EQ(Driver::ComboCount(dialog, IDC_PROGRAM_SHOW_STATE), 12);
                            EXPECT_EQ(Driver::ComboSelection(dialog, IDC_PROGRAM_SHOW_STATE), 1);
                            EXPECT_EQ(Driver::ComboEntry(dialog, IDC_PROGRAM_SHOW_STATE, 1), "Normal");

                            ASSERT_TRUE(TypeInto(dialog, IDC_PROGRAM_PATH, "C:\\tools\\player.exe"));
                            ASSERT_TRUE(TypeInto(dialog, IDC_PROGRAM_PARAMETERS, "--play \"a b\""));
                            ASSERT_TRUE(TypeInto(dialog, IDC_PROGRAM_DIRECTORY, "C:\\music"));
                            // Two presses of Down from the opening position 1 must end on 3. The
                            // last argument is the position expected, the one before it the number
                            // of presses.
                            ASSERT_TRUE(ArrowTo(dialog, IDC_PROGRAM_SHOW_STATE, VK_DOWN, 2, 3));  // "Maximize"
                            EXPECT_TRUE(Driver::Screenshot(dialog, "program_editor"));
                            // Enter is pressed with the focus still in the list, so this also
                            // checks that OK is the dialog's default button.
                            Driver::RealKey(VK_RETURN);
                            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                          });
  EXPECT_TRUE(result);
  ASSERT_EQ(action.Value.Type, ActionType::RunProgram);
  EXPECT_EQ(Shown(action.Value.Run.Program), "C:\\tools\\player.exe");
  EXPECT_EQ(Shown(action.Value.Run.Parameters), "--play \"a b\"");
  EXPECT_EQ(Shown(action.Value.Run.Directory), "C:\\music");
  EXPECT_EQ(action.Value.Run.ShowCommand, 3);
  EXPECT_EQ(action.Value.Flags, SomeFlags);
}

TEST_F(EditorTest, ProgramEditorOpensOnTheProgramAndStoresEmptyTextsAsPresent) {
  OwnedAction action;
  // The parameters start absent. The edit field can only show that as an empty text, and OK then
  // stores it as present: "<absent>" before, "" after, even though the script never touches the
  // field.
  MakeProgramAction(action.Value, "notepad.exe", nullptr, "C:\\docs", 7);
  const bool result = Run([&] { return EditProgramAction(Host(), action.Value); },
                          [&] {
                            HWND dialog = Driver::FindDialog(Host(), ProgramCaption);
                            ASSERT_NE(dialog, nullptr);
                            EXPECT_EQ(Driver::Text(dialog, IDC_PROGRAM_PATH), "notepad.exe");
                            EXPECT_EQ(Driver::Text(dialog, IDC_PROGRAM_PARAMETERS), "");
                            EXPECT_EQ(Driver::Text(dialog, IDC_PROGRAM_DIRECTORY), "C:\\docs");
                            EXPECT_EQ(Driver::ComboSelection(dialog, IDC_PROGRAM_SHOW_STATE), 7);
                            // Two fields are emptied by the script and the third was empty from
                            // the start. An editor that skipped empty texts would leave
                            // "notepad.exe" and "C:\docs" behind.
                            Driver::SetText(dialog, IDC_PROGRAM_PATH, "");
                            Driver::SetText(dialog, IDC_PROGRAM_DIRECTORY, "");
                            Driver::Click(dialog, IDOK);
                            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                          });
  EXPECT_TRUE(result);
  ASSERT_EQ(action.Value.Type, ActionType::RunProgram);
  EXPECT_EQ(Shown(action.Value.Run.Program), "");
  EXPECT_EQ(Shown(action.Value.Run.Parameters), "");
  EXPECT_EQ(Shown(action.Value.Run.Directory), "");
  EXPECT_EQ(action.Value.Run.ShowCommand, 7);
}

// The open-file dialog: cancelled it changes nothing; a file name typed into
// it comes back as the program's full path.
TEST_F(EditorTest, ProgramEditorBrowsesForAProgram) {
  char folder[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  // The path from GetTempPathA already ends in a backslash, so the name is simply appended. The
  // process id keeps two test programs running at once from sharing, and deleting, one file.
  const std::string picked = std::string(folder) + "tobrelfin-browse-" + std::to_string(GetCurrentProcessId()) + ".exe";
  // A real file is made so that the open-file dialog can accept the name even where it insists on
  // an existing file. It is opened with no sharing and closed at once, since an open handle would
  // keep others from opening it.
  HANDLE file = CreateFileA(picked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  OwnedAction action;
  // The fields vanish with the dialog, so the script copies their texts here while they exist and
  // the comparisons are made once the session is over.
  std::string afterCancel, afterPick, afterOdd;
  const bool result =
      Run([&] { return EditProgramAction(Host(), action.Value); },
          [&] {
            HWND dialog = Driver::FindDialog(Host(), ProgramCaption);
            ASSERT_NE(dialog, nullptr);
            Driver::SetText(dialog, IDC_PROGRAM_PATH, "old.exe");
            Driver::Click(dialog, IDC_PROGRAM_BROWSE);
            // The file dialog is looked up by its owner, the editor, and with no caption, because
            // its title comes from outside the editor's own captions.
            HWND open = Driver::FindDialog(dialog, nullptr);
            ASSERT_NE(open, nullptr);
            EXPECT_TRUE(Driver::Screenshot(open, "program_editor_browse_program"));
            ASSERT_TRUE(Driver::Close(open));
            afterCancel = Driver::Text(dialog, IDC_PROGRAM_PATH);

            Driver::Click(dialog, IDC_PROGRAM_BROWSE);
            open = Driver::FindDialog(dialog, nullptr);
            ASSERT_NE(open, nullptr);
            HWND name = GetDlgItem(open, 0x47c);  // cmb13, the file-name box
            ASSERT_NE(name, nullptr);
            SetWindowTextA(name, picked.c_str());
            // Posted, not sent: the script goes on at once and can watch for the dialog to close,
            // instead of being held until the dialog's thread has dealt with the command.
            PostMessageA(open, WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(Driver::WaitUntilGone(open));
            // The editor can fill in the path only after the file dialog has returned to it, so
            // the window being gone is not enough. Reading at once could still see "old.exe".
            ASSERT_TRUE(Driver::WaitFor([&] { return Driver::Text(dialog, IDC_PROGRAM_PATH) != "old.exe"; }));
            afterPick = Driver::Text(dialog, IDC_PROGRAM_PATH);

            // A text that is no file name still lets the user browse.
            Driver::SetText(dialog, IDC_PROGRAM_PATH, "\"http://example.com/<x>\"");
            // Windows' open-file dialog fails without appearing when it is handed an initial name
            // it considers invalid, and quotes and angle brackets are not allowed in file names.
            // The editor therefore has to open it in spite of this text, and closing it must leave
            // the text alone.
            Driver::Click(dialog, IDC_PROGRAM_BROWSE);
            open = Driver::FindDialog(dialog, nullptr);
            ASSERT_NE(open, nullptr) << "no file dialog for a text that is no file name";
            ASSERT_TRUE(Driver::Close(open));
            afterOdd = Driver::Text(dialog, IDC_PROGRAM_PATH);
            Driver::Click(dialog, IDOK);
            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
          });
  // Reached even when the script gave up early, because a failed ASSERT there ends only the
  // script. The file is thus removed before the checks of this case report anything.
  DeleteFileA(picked.c_str());
  EXPECT_EQ(afterCancel, "old.exe");
  EXPECT_EQ(afterPick, picked);
  EXPECT_EQ(afterOdd, "\"http://example.com/<x>\"");
  EXPECT_TRUE(result);
}

// Callback for EnumChildWindows, which also visits nested children, so the tree is found however
// deep it lies. `found` carries the address of an HWND that is written only on a match; returning
// FALSE ends the search at the first tree.
BOOL CALLBACK FindTree(HWND window, LPARAM found) {
  // GetClassNameA cuts a longer name to fit and still terminates it. A cut name has 31 characters
  // and so can never equal the 13 of "SysTreeView32".
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "SysTreeView32") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

TEST_F(EditorTest, ProgramEditorBrowsesForAWorkingDirectory) {
  char folder[MAX_PATH] = {};
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  std::string chosen = folder;
  // GetTempPathA returns the folder with a trailing backslash, while the folder browser gives back
  // a path such as "C:\Temp" without one. Without this step the comparison with the picked path
  // would fail on that one character.
  if (!chosen.empty() && chosen.back() == '\\') chosen.pop_back();

  OwnedAction action;
  std::string afterCancel, afterPick;
  const bool result =
      Run([&] { return EditProgramAction(Host(), action.Value); },
          [&] {
            HWND dialog = Driver::FindDialog(Host(), ProgramCaption);
            ASSERT_NE(dialog, nullptr);
            Driver::SetText(dialog, IDC_PROGRAM_DIRECTORY, "C:\\old");
            Driver::Click(dialog, IDC_PROGRAM_BROWSE_DIRECTORY);
            HWND browser = Driver::FindDialog(dialog, nullptr);
            ASSERT_NE(browser, nullptr);
            HWND tree = nullptr;
            // The browser's window can be found before its tree has been created, so the search is
            // repeated until the tree turns up.
            ASSERT_TRUE(Driver::WaitFor([&] {
              EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
              return tree != nullptr;
            }));
            EXPECT_TRUE(Driver::Screenshot(browser, "program_editor_browse_directory"));
            ASSERT_TRUE(Driver::Close(browser));
            afterCancel = Driver::Text(dialog, IDC_PROGRAM_DIRECTORY);

            Driver::Click(dialog, IDC_PROGRAM_BROWSE_DIRECTORY);
            browser = Driver::FindDialog(dialog, nullptr);
            ASSERT_NE(browser, nullptr);
            // The handle from the first browser is stale but not null. Left in place, it would
            // satisfy the wait below at once, before the second browser had its tree.
            tree = nullptr;
            ASSERT_TRUE(Driver::WaitFor([&] {
              EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
              return tree != nullptr;
            }));
            // TRUE says that the last argument is a path and not an item id list. The message is
            // sent, not posted, so the selection is made before OK follows; the plain pointer
            // works because the browser runs in this same process.
            SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(chosen.c_str()));
            PostMessageA(browser, WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(Driver::WaitUntilGone(browser));
            // As with the program path, the field changes only after the browser has closed and
            // the editor has the result, hence a second wait.
            ASSERT_TRUE(Driver::WaitFor([&] { return Driver::Text(dialog, IDC_PROGRAM_DIRECTORY) != "C:\\old"; }));
            afterPick = Driver::Text(dialog, IDC_PROGRAM_DIRECTORY);
            Driver::Click(dialog, IDOK);
            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
          });
  EXPECT_EQ(afterCancel, "C:\\old");
  EXPECT_EQ(afterPick, chosen);
  EXPECT_TRUE(result);
  // Only the directory was filled in, yet OK turns the former NoAction into RunProgram: an empty
  // program path does not stop it.
  ASSERT_EQ(action.Value.Type, ActionType::RunProgram);
  EXPECT_EQ(Shown(action.Value.Run.Directory), chosen);
}

// The folder browser needs COM on the host's thread. Whatever state the
// host left COM in (none, or set up by itself in either mode), the editor
// undoes only what it did: afterwards the thread is as it was.
TEST_F(EditorTest, FolderBrowserLeavesTheHostsComAsItWas) {
  // Each row is told apart by the probe. With no COM, S_FALSE instead of S_OK would mean the
  // editor left its own initialisation behind. With the host's COM in place, S_OK would mean it
  // had undone the host's.
  const struct {
    const char* Name;
    bool HostInitialises;
    DWORD HostMode;
    HRESULT ProbeAfter;  // CoInitializeEx(apartment) once the editor is closed
  } cases[] = {
      {"no COM", false, 0, S_OK},
      {"apartment", true, COINIT_APARTMENTTHREADED, S_FALSE},
      {"multithreaded", true, COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.HostInitialises) {
      // COM is set up per thread, and this is the thread the editor will run on. It is done before
      // Run so that the editor meets the state a host would have left.
      ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, c.HostMode)));
    }
    OwnedAction action;
    const bool result = Run([&] { return EditProgramAction(Host(), action.Value); },
                            [&] {
                              HWND dialog = Driver::FindDialog(Host(), ProgramCaption);
                              ASSERT_NE(dialog, nullptr);
                              Driver::Click(dialog, IDC_PROGRAM_BROWSE_DIRECTORY);
                              HWND browser = Driver::FindDialog(dialog, nullptr);
                              ASSERT_NE(browser, nullptr);
                              ASSERT_TRUE(Driver::Close(browser));
                              // The editor is closed by its close box too, so Run must return
                              // false; only the effect on COM matters in this case.
                              ASSERT_TRUE(Driver::Close(dialog));
                            });
    EXPECT_FALSE(result);
    const HRESULT probe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(probe, c.ProbeAfter);
    // Each successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize, while
    // RPC_E_CHANGED_MODE added nothing to undo. In the apartment row the count is 1 from the host,
    // 2 with the probe, then back to 1 here and to 0 on the next line.
    if (SUCCEEDED(probe)) CoUninitialize();
    // The next row must find a thread without COM. If the apartment stayed, asking for the
    // multithreaded mode in the last row would fail.
    if (c.HostInitialises) CoUninitialize();
  }
}

// ---- EditKeyboardAction -----------------------------------------------------

TEST_F(EditorTest, KeyboardEditorReplacesAProgramWithTheChosenKey) {
  OwnedAction action;
  MakeProgramAction(action.Value, "old.exe", "-x", "D:\\", 2);
  action.Value.Flags = SomeFlags;
  const bool result = Run([&] { return EditKeyboardAction(Host(), action.Value); },
                          [&] {
                            HWND dialog = Driver::FindDialog(Host(), KeyboardCaption);
                            ASSERT_NE(dialog, nullptr);
                            // The list offers the codes 1 to 254, so a key's position is its code
                            // less one: position 0 is code 1, the left mouse button, and position
                            // 253 is code 254.
                            EXPECT_EQ(Driver::ComboCount(dialog, IDC_KEYBOARD_KEY), 254);
                            EXPECT_EQ(Driver::ComboSelection(dialog, IDC_KEYBOARD_KEY), 0);
                            EXPECT_EQ(Driver::ComboEntry(dialog, IDC_KEYBOARD_KEY, 0), "Left Mouse Button");
                            EXPECT_EQ(Driver::ComboSelection(dialog, IDC_KEYBOARD_STROKE), 0);
                            EXPECT_EQ(Driver::ComboCount(dialog, IDC_KEYBOARD_STROKE), 3);
                            for (int box : {IDC_KEYBOARD_SHIFT, IDC_KEYBOARD_CONTROL, IDC_KEYBOARD_ALT})
                              EXPECT_FALSE(Driver::IsChecked(dialog, box));

                            // Sixty-four presses from position 0 reach position 0x40, which is
                            // code 0x41.
                            ASSERT_TRUE(ArrowTo(dialog, IDC_KEYBOARD_KEY, VK_DOWN, 0x40, 0x40));  // code 0x41, "A"
                            ASSERT_TRUE(ArrowTo(dialog, IDC_KEYBOARD_STROKE, VK_DOWN, 1, 1));     // "Hold down"
                            // Space toggles the box that has the focus, and the key is handled on
                            // the dialog's thread some time after it is pressed. Waiting for the
                            // tick keeps the next focus change from overtaking it. Control is left
                            // out so that a mixed-up modifier bit would show.
                            for (int box : {IDC_KEYBOARD_SHIFT, IDC_KEYBOARD_ALT}) {
                              ASSERT_TRUE(Driver::RealFocus(dialog, box));
                              Driver::RealKey(VK_SPACE);
                              ASSERT_TRUE(Driver::WaitFor([&] { return Driver::IsChecked(dialog, box); }));
                            }
                            EXPECT_TRUE(Driver::Screenshot(dialog, "keyboard_editor"));
                            Driver::RealKey(VK_RETURN);
                            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                          });
  EXPECT_TRUE(result);
  ASSERT_EQ(action.Value.Type, ActionType::UseKeyboard);
  EXPECT_EQ(action.Value.Keys.VirtualKey, 0x41);
  EXPECT_EQ(action.Value.Keys.Stroke, KeyStroke::HoldDown);
  EXPECT_EQ(action.Value.Keys.Modifiers, ModifierShift | ModifierAlt);
  EXPECT_EQ(action.Value.Flags, SomeFlags);
  // Nothing of the program is left: the payload beyond the key fields is clear.
  Action expected;
  // The comparison takes in every byte of the Action, so a leftover program pointer fails it even
  // though no key field shows one. The Keys are copied from the result because they were checked
  // just above. A new field in Action that this editor sets has to be set in `expected` too.
  expected.Reset(ActionType::UseKeyboard);
  expected.Flags = SomeFlags;
  expected.Keys = action.Value.Keys;
  EXPECT_EQ(0, std::memcmp(&expected, &action.Value, sizeof(Action)));
}

TEST_F(EditorTest, KeyboardEditorOpensOnTheStoredKey) {
  // The position is again the code less one: 0x41 opens at 0x40 and 0xFE at 0xFD. The codes 0 and
  // 255 lie just outside the list, so the selection is -1, and OK then stores 0; a stored 255 is
  // therefore not kept.
  const struct {
    std::uint8_t Key;
    std::uint8_t Stroke;
    std::uint8_t Modifiers;
    int KeyPosition;
    std::uint8_t StoredKey;  // after OK without a change
  } cases[] = {
      {0x41, 2, ModifierControl, 0x40, 0x41},
      {0xFE, 1, 7, 0xFD, 0xFE},
      {0, 0, 0, -1, 0},  // not offered: no key selected, OK stores 0
      {255, 2, 0, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.Key));
    OwnedAction action;
    action.Value.Reset(ActionType::UseKeyboard);
    // The order here is key, modifiers, stroke, while the table above lists the stroke before the
    // modifiers. Both are small numbers, so swapping them would compile.
    action.Value.Keys = {c.Key, c.Modifiers, static_cast<KeyStroke>(c.Stroke)};
    const bool result = Run([&] { return EditKeyboardAction(Host(), action.Value); },
                            [&] {
                              HWND dialog = Driver::FindDialog(Host(), KeyboardCaption);
                              ASSERT_NE(dialog, nullptr);
                              EXPECT_EQ(Driver::ComboSelection(dialog, IDC_KEYBOARD_KEY), c.KeyPosition);
                              EXPECT_EQ(Driver::ComboSelection(dialog, IDC_KEYBOARD_STROKE), c.Stroke);
                              // Shift is bit 1, Control bit 2 and Alt bit 4, so the row with 7
                              // opens with all three boxes ticked and the row with 0 with none.
                              EXPECT_EQ(Driver::IsChecked(dialog, IDC_KEYBOARD_SHIFT), (c.Modifiers & 1) != 0);
                              EXPECT_EQ(Driver::IsChecked(dialog, IDC_KEYBOARD_CONTROL), (c.Modifiers & 2) != 0);
                              EXPECT_EQ(Driver::IsChecked(dialog, IDC_KEYBOARD_ALT), (c.Modifiers & 4) != 0);
                              Driver::Click(dialog, IDOK);
                              EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                            });
    EXPECT_TRUE(result);
    EXPECT_EQ(action.Value.Keys.VirtualKey, c.StoredKey);
    EXPECT_EQ(static_cast<int>(action.Value.Keys.Stroke), c.Stroke);
    EXPECT_EQ(action.Value.Keys.Modifiers, c.Modifiers);
  }
}

// ---- EditControlSetAction ---------------------------------------------------

TEST_F(EditorTest, ControlSetEditorListsEverySetButTheEditedOne) {
  AddSets({"One", "Two", "Three"});
  // Set 2 of four: the list shows 0, 1 and 3, and its third entry is set 3.
  OwnedAction action;
  // Set 1 lies before the edited set, so its position in the list is still 1. Positions from the
  // edited set on are shifted by one, which the choice of "Three" below exercises.
  MakeSetAction(action.Value, 1, ControlSetMode::DeferTo);
  action.Value.Flags = SomeFlags;
  const bool result = Run([&] { return EditControlSetAction(Host(), action.Value, EditSets, 2); },
                          [&] {
                            HWND dialog = Driver::FindDialog(Host(), ControlSetCaption);
                            ASSERT_NE(dialog, nullptr);
                            ASSERT_EQ(Driver::ComboCount(dialog, IDC_CONTROL_SET_TARGET), 3);
                            EXPECT_EQ(Driver::ComboEntry(dialog, IDC_CONTROL_SET_TARGET, 0), "Default");
                            EXPECT_EQ(Driver::ComboEntry(dialog, IDC_CONTROL_SET_TARGET, 1), "One");
                            EXPECT_EQ(Driver::ComboEntry(dialog, IDC_CONTROL_SET_TARGET, 2), "Three");
                            EXPECT_EQ(Driver::ComboSelection(dialog, IDC_CONTROL_SET_TARGET), 1);  // SetIndex 1
                            ASSERT_EQ(Driver::ComboCount(dialog, IDC_CONTROL_SET_MODE), 3);
                            EXPECT_EQ(Driver::ComboEntry(dialog, IDC_CONTROL_SET_MODE, 2), "Activate based on focus");
                            EXPECT_EQ(Driver::ComboSelection(dialog, IDC_CONTROL_SET_MODE), 1);
                            EXPECT_TRUE(Driver::IsEnabled(dialog, IDC_CONTROL_SET_TARGET));

                            // The modes are stored by position too: DeferTo opened at 1, and one
                            // press of Up gives 0, Activate.
                            ASSERT_TRUE(ArrowTo(dialog, IDC_CONTROL_SET_MODE, VK_UP, 1, 0));      // "Activate"
                            ASSERT_TRUE(ArrowTo(dialog, IDC_CONTROL_SET_TARGET, VK_DOWN, 1, 2));  // "Three"
                            EXPECT_TRUE(Driver::Screenshot(dialog, "control_set_editor"));
                            Driver::RealKey(VK_RETURN);
                            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                          });
  EXPECT_TRUE(result);
  ASSERT_EQ(action.Value.Type, ActionType::ControlSetAction);
  EXPECT_EQ(action.Value.Set.Mode, ControlSetMode::Activate);
  // Position 2 in the list has to come back as set 3. An editor that stored the bare position
  // would name set 2, the very set being edited.
  EXPECT_EQ(action.Value.Set.SetIndex, 3);
  EXPECT_EQ(action.Value.Flags, SomeFlags);
}

TEST_F(EditorTest, ControlSetEditorGreysTheSetListForActivationByFocus) {
  AddSets({"One"});
  OwnedAction action;
  // The edited set is 1, so the list holds only "Default", and SetIndex 0 selects it although the
  // list opens greyed.
  MakeSetAction(action.Value, 0, ControlSetMode::ActivateByFocus);
  const bool result = Run([&] { return EditControlSetAction(Host(), action.Value, EditSets, 1); },
                          [&] {
                            HWND dialog = Driver::FindDialog(Host(), ControlSetCaption);
                            ASSERT_NE(dialog, nullptr);
                            EXPECT_EQ(Driver::ComboSelection(dialog, IDC_CONTROL_SET_MODE), 2);
                            EXPECT_FALSE(Driver::IsEnabled(dialog, IDC_CONTROL_SET_TARGET));
                            EXPECT_TRUE(Driver::Screenshot(dialog, "control_set_editor_by_focus"));
                            // The order goes from enabled to greyed and back to enabled, so both
                            // changes are seen, and it ends on 1, which is the DeferTo expected
                            // after OK.
                            for (int mode : {0, 2, 1}) {
                              Driver::Choose(dialog, IDC_CONTROL_SET_MODE, mode);
                              // The editor enables or greys the list on the host's thread in
                              // answer to the new selection. Without letting that thread catch up,
                              // the check could read the previous state.
                              ASSERT_TRUE(Driver::Settle(Host()));
                              EXPECT_EQ(Driver::IsEnabled(dialog, IDC_CONTROL_SET_TARGET), mode != 2) << mode;
                            }
                            Driver::Click(dialog, IDOK);
                            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                          });
  EXPECT_TRUE(result);
  EXPECT_EQ(action.Value.Set.Mode, ControlSetMode::DeferTo);
  // The selection survived the greying: "Default" is stored although the script never chose a set.
  EXPECT_EQ(action.Value.Set.SetIndex, 0);
}

// "Default" alone: nothing to choose, so Activate and Defer to are refused
// and the editor stays open; activation by focus goes through.
TEST_F(EditorTest, ControlSetEditorRefusesAMissingSet) {
  OwnedAction action;
  action.Value.Flags = SomeFlags;
  const bool result = Run([&] { return EditControlSetAction(Host(), action.Value, EditSets, 0); },
                          [&] {
                            HWND dialog = Driver::FindDialog(Host(), ControlSetCaption);
                            ASSERT_NE(dialog, nullptr);
                            EXPECT_EQ(Driver::ComboCount(dialog, IDC_CONTROL_SET_TARGET), 0);
                            for (int mode : {0, 1}) {
                              Driver::Choose(dialog, IDC_CONTROL_SET_MODE, mode);
                              Driver::Click(dialog, IDOK);
                              // The refusal belongs to the editor, not to the host, so both the
                              // search and the answer below name the editor as the owner.
                              HWND box = Driver::FindDialog(dialog, "No control set selected");
                              ASSERT_NE(box, nullptr) << "mode " << mode;
                              if (mode == 0) {
                                EXPECT_TRUE(Driver::Screenshot(box, "control_set_editor_refusal"));
                              }
                              Driver::MessageBoxSeen seen;
                              ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &seen));
                              EXPECT_EQ(seen.Text, "Please select a control set.");
                              // Answering the box must lead back to the editor, still open. The
                              // second mode and the final choice are then made in that same
                              // window.
                              EXPECT_TRUE(IsWindowVisible(dialog)) << "mode " << mode;
                            }
                            Driver::Choose(dialog, IDC_CONTROL_SET_MODE, 2);
                            Driver::Click(dialog, IDOK);
                            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                          });
  EXPECT_TRUE(result);
  ASSERT_EQ(action.Value.Type, ActionType::ControlSetAction);
  EXPECT_EQ(action.Value.Set.Mode, ControlSetMode::ActivateByFocus);
  EXPECT_EQ(action.Value.Set.SetIndex, 1);
  // Two refused attempts came before the accepted one, and the flags still have to be as they
  // were.
  EXPECT_EQ(action.Value.Flags, SomeFlags);
}

// ---- EditWindowMessageAction ------------------------------------------------

TEST_F(EditorTest, WindowMessageEditorTakesTypedNumbers) {
  OwnedAction action;
  action.Value.Flags = SomeFlags;
  const bool result = Run([&] { return EditWindowMessageAction(Host(), action.Value); },
                          [&] {
                            HWND dialog = Driver::FindDialog(Host(), MessageCaption);
                            ASSERT_NE(dialog, nullptr);
                            // A NoAction opens on the focus window and three zeros.
                            EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MESSAGE_TARGET), 0);
                            EXPECT_EQ(Driver::ComboEntry(dialog, IDC_MESSAGE_TARGET, 1),
                                      "Window that determined last control set activation");
                            for (int field : {IDC_MESSAGE_NUMBER, IDC_MESSAGE_WPARAM, IDC_MESSAGE_LPARAM})
                              EXPECT_EQ(Driver::Text(dialog, field), "0");

                            // One press of Down leads from the focus window at 0 to position 1,
                            // stored as WindowTarget::LastActivationWindow.
                            ASSERT_TRUE(ArrowTo(dialog, IDC_MESSAGE_TARGET, VK_DOWN, 1, 1));
                            ASSERT_TRUE(TypeInto(dialog, IDC_MESSAGE_NUMBER, "273"));
                            // 4294967295 is the largest unsigned 32-bit number. A reader working
                            // with signed numbers would reject it or clip it at 2147483647.
                            ASSERT_TRUE(TypeInto(dialog, IDC_MESSAGE_WPARAM, "4294967295"));
                            // 65536 is the first number that needs more than 16 bits; cut to 16
                            // bits it would come back as 0.
                            ASSERT_TRUE(TypeInto(dialog, IDC_MESSAGE_LPARAM, "65536"));
                            EXPECT_TRUE(Driver::Screenshot(dialog, "window_message_editor"));
                            Driver::RealKey(VK_RETURN);
                            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                          });
  EXPECT_TRUE(result);
  ASSERT_EQ(action.Value.Type, ActionType::WindowMessage);
  EXPECT_EQ(action.Value.Window.Target, WindowTarget::LastActivationWindow);
  EXPECT_EQ(action.Value.Window.Message, 273u);
  EXPECT_EQ(action.Value.Window.WParam, 4294967295u);
  EXPECT_EQ(action.Value.Window.LParam, 65536);
  EXPECT_EQ(action.Value.Flags, SomeFlags);
}

// A number that does not fit its field is refused with a message, the texts
// stay as typed, and the Action is only written once every field reads; an
// emptied field reads as 0.
TEST_F(EditorTest, WindowMessageEditorRefusesNumbersThatDoNotFit) {
  // Number and WParam share the unsigned range and LParam has the signed one, so the wording of
  // the message also shows which rule was applied to a field.
  constexpr const char* UnsignedRange = "Please enter a number from 0 to 4294967295.";
  constexpr const char* SignedRange = "Please enter a number from -2147483648 to 2147483647.";
  const struct {
    int Field;
    const char* Text;
    const char* Message;
  } cases[] = {
      {IDC_MESSAGE_NUMBER, "5000000000", UnsignedRange},
      {IDC_MESSAGE_WPARAM, "4294967296", UnsignedRange},
      {IDC_MESSAGE_LPARAM, "2147483648", SignedRange},
      {IDC_MESSAGE_LPARAM, "-2147483649", SignedRange},
  };
  // Three of the texts lie exactly one beyond a limit. The fourth, 5000000000, would come out as
  // 705032704 if it were simply cut to 32 bits, so a silent overflow would store a believable
  // number instead of being refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    OwnedAction action;
    action.Value.Reset(ActionType::WindowMessage);
    // The stored numbers 16, 1 and 2 all differ from each other and from 0, so the final checks
    // can tell a field that was kept from one that was emptied or mixed up.
    action.Value.Window = {WindowTarget::FocusWindow, 16, 1, 2};
    const bool result = Run([&] { return EditWindowMessageAction(Host(), action.Value); },
                            [&] {
                              HWND dialog = Driver::FindDialog(Host(), MessageCaption);
                              ASSERT_NE(dialog, nullptr);
                              EXPECT_EQ(Driver::Text(dialog, IDC_MESSAGE_NUMBER), "16");
                              // The order matters: when the number field is itself the case, the
                              // next line writes over this 256. In the other cases 256 is a valid
                              // change waiting in the dialog, which must not reach the Action
                              // while another field is refused.
                              Driver::SetText(dialog, IDC_MESSAGE_NUMBER, "256");
                              Driver::SetText(dialog, c.Field, c.Text);
                              Driver::Click(dialog, IDOK);
                              HWND box = Driver::FindDialog(dialog, "Invalid number");
                              ASSERT_NE(box, nullptr);
                              if (c.Field == IDC_MESSAGE_NUMBER) {
                                EXPECT_TRUE(Driver::Screenshot(box, "window_message_editor_refusal"));
                              }
                              Driver::MessageBoxSeen seen;
                              ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &seen));
                              EXPECT_EQ(seen.Text, c.Message);
                              EXPECT_TRUE(IsWindowVisible(dialog));
                              EXPECT_EQ(Driver::Text(dialog, c.Field), c.Text);
                              // The refusal has been answered but OK has not gone through, so the
                              // Action must still hold the 16 it was opened with, even where the
                              // dialog already shows 256.
                              EXPECT_EQ(action.Value.Window.Message, 16u) << "written before every field read";
                              Driver::SetText(dialog, c.Field, "");
                              Driver::Click(dialog, IDOK);
                              EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                            });
    EXPECT_TRUE(result);
    // For the WParam case the three results are 256, 0 and 2: the changed number, the emptied
    // field and the untouched one. For the number field itself they are 0, 1 and 2.
    EXPECT_EQ(action.Value.Window.Message, c.Field == IDC_MESSAGE_NUMBER ? 0u : 256u);
    EXPECT_EQ(action.Value.Window.WParam, c.Field == IDC_MESSAGE_WPARAM ? 0u : 1u);
    EXPECT_EQ(action.Value.Window.LParam, c.Field == IDC_MESSAGE_LPARAM ? 0 : 2);
  }
}

// ---- The "Run:" band of a Pushed or a Held row ------------------------------

struct BandEditor {
  const char* Caption;
  // Stem of the screenshot's name; the cases add "_pushed" or "_held" so that the two bands do not
  // write over each other.
  const char* Picture;
  std::function<bool(HWND, Action&, TimingRow)> Open;
  // The Held case presses Tab from here, so this has to follow the dialog's tab order, not its
  // layout. A control added after it in that order has to take its place here.
  int LastField;  // the control before the band in the tab order
  ActionType Type;
};
// The order of the rows does not matter, as each is run by itself on a new Action. The control set
// editor is opened for set 0 and so needs a further set to offer; the cases that walk this table
// add "Music" for it.
const BandEditor BandEditors[] = {
    {ProgramCaption, "program_editor", [](HWND o, Action& a, TimingRow r) { return EditProgramAction(o, a, r); },
     IDC_PROGRAM_SHOW_STATE, ActionType::RunProgram},
    {KeyboardCaption, "keyboard_editor", [](HWND o, Action& a, TimingRow r) { return EditKeyboardAction(o, a, r); },
     IDC_KEYBOARD_STROKE, ActionType::UseKeyboard},
    {ControlSetCaption, "control_set_editor",
     [](HWND o, Action& a, TimingRow r) { return EditControlSetAction(o, a, EditSets, 0, r); }, IDC_CONTROL_SET_TARGET,
     ActionType::ControlSetAction},
    {MessageCaption, "window_message_editor",
     [](HWND o, Action& a, TimingRow r) { return EditWindowMessageAction(o, a, r); }, IDC_MESSAGE_LPARAM,
     ActionType::WindowMessage},
};

// The rectangle is in screen coordinates, so controls can be compared with each other and with the
// mapped client area. For a control that does not exist GetWindowRect fails and the result stays
// all zero.
RECT ScreenRect(HWND dialog, int id) {
  RECT box{};
  GetWindowRect(GetDlgItem(dialog, id), &box);
  return box;
}

// The band lies above OK and Cancel, inside the dialog; what it shows is the
// row's.
void ExpectBand(HWND dialog, TimingRow row) {
  // One flag decides the whole band: a Pushed row shows the tap list and hides the other two, a
  // Held row the reverse. The label is shown for both.
  const bool pushed = row == TimingRow::Pushed;
  EXPECT_TRUE(Driver::IsShown(dialog, IDC_TIMING_LABEL));
  EXPECT_EQ(Driver::Text(dialog, IDC_TIMING_LABEL), "Run:");
  EXPECT_EQ(Driver::IsShown(dialog, IDC_TIMING_TAP), pushed);
  EXPECT_EQ(Driver::IsShown(dialog, IDC_TIMING_ONCE), !pushed);
  EXPECT_EQ(Driver::IsShown(dialog, IDC_TIMING_FROM), !pushed);
  RECT client{};
  GetClientRect(dialog, &client);
  // A client rectangle starts at 0,0 of its own window, so it is moved to screen coordinates to
  // match ScreenRect. Two points are converted because a RECT is laid out as its top left and
  // bottom right corners.
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const RECT list = ScreenRect(dialog, pushed ? IDC_TIMING_TAP : IDC_TIMING_ONCE);
  for (int button : {IDOK, IDCANCEL}) {
    const RECT box = ScreenRect(dialog, button);
    // Strictly greater, so a button that merely touches the list fails as well. The check against
    // the client area catches a dialog that was not made tall enough to hold the band and the
    // buttons below it.
    EXPECT_GT(box.top, list.bottom) << "button " << button << " below the band";
    EXPECT_LE(box.bottom, client.bottom) << "button " << button << " inside the dialog";
  }
}

// The same steps run through all four editors, so an editor that shows the band but does not store
// its choice fails under its own caption. The choice and OK are made with the mouse here, as the
// Held case covers the keyboard.
TEST_F(EditorTest, FromAPushedRowEveryEditorOffersTheTapChosenWithTheMouse) {
  AddSets({"Music"});
  for (const BandEditor& editor : BandEditors) {
    SCOPED_TRACE(editor.Caption);
    OwnedAction action;
    action.Value.Flags = SomeFlags;
    const bool result =
        Run([&] { return editor.Open(Host(), action.Value, TimingRow::Pushed); },
            [&] {
              HWND dialog = Driver::FindReadyDialog(Host(), Host(), editor.Caption);
              ASSERT_NE(dialog, nullptr);
              ExpectBand(dialog, TimingRow::Pushed);
              ASSERT_EQ(Driver::ComboCount(dialog, IDC_TIMING_TAP), 2);
              EXPECT_EQ(Driver::ComboEntry(dialog, IDC_TIMING_TAP, 0), "at the push");
              EXPECT_EQ(Driver::ComboEntry(dialog, IDC_TIMING_TAP, 1), "at the release, unless the button is held");
              // Position 0 also shows that SomeFlags does not hold the tap bit, so its presence
              // after OK can only come from the choice made below.
              EXPECT_EQ(Driver::ComboSelection(dialog, IDC_TIMING_TAP), 0);
              ASSERT_TRUE(Driver::RealChoose(dialog, IDC_TIMING_TAP, 1));
              EXPECT_TRUE(Driver::Screenshot(dialog, (std::string(editor.Picture) + "_pushed").c_str()));
              ASSERT_TRUE(Driver::RealClickSettled(Host(), dialog, IDOK));
              EXPECT_TRUE(Driver::WaitUntilGone(dialog));
            });
    EXPECT_TRUE(result);
    EXPECT_EQ(action.Value.Type, editor.Type);
    // Exactly one bit is added to 0xA5. An editor that rebuilt the flags from the band alone would
    // lose the others.
    EXPECT_EQ(action.Value.Flags, SomeFlags | RunAtReleaseUnlessHeld);
  }
}

// Both lists start from what SomeFlags says and both are changed, so one bit has to be cleared and
// a count written in the same OK, again for each of the four editors.
TEST_F(EditorTest, FromAHeldRowEveryEditorOffersOnceAndFromTheNthHeldByTheKeyboard) {
  AddSets({"Music"});
  for (const BandEditor& editor : BandEditors) {
    SCOPED_TRACE(editor.Caption);
    OwnedAction action;
    action.Value.Flags = SomeFlags;  // once per press, from the 1st Held
    const bool result =
        Run([&] { return editor.Open(Host(), action.Value, TimingRow::Held); },
            [&] {
              HWND dialog = Driver::FindReadyDialog(Host(), Host(), editor.Caption);
              ASSERT_NE(dialog, nullptr);
              ExpectBand(dialog, TimingRow::Held);
              ASSERT_EQ(Driver::ComboCount(dialog, IDC_TIMING_ONCE), 2);
              EXPECT_EQ(Driver::ComboEntry(dialog, IDC_TIMING_ONCE, 0), "on every Held");
              EXPECT_EQ(Driver::ComboEntry(dialog, IDC_TIMING_ONCE, 1), "once per press");
              ASSERT_EQ(Driver::ComboCount(dialog, IDC_TIMING_FROM), 4);
              EXPECT_EQ(Driver::ComboEntry(dialog, IDC_TIMING_FROM, 3), "from the 4th Held");
              EXPECT_EQ(Driver::ComboSelection(dialog, IDC_TIMING_ONCE), 1);
              EXPECT_EQ(Driver::ComboSelection(dialog, IDC_TIMING_FROM), 0);
              // Tab from the editor's last field reaches both lists, then OK.
              ASSERT_TRUE(Driver::RealFocus(dialog, editor.LastField));
              // The order in which the focus must move. It ties the band to its place in the tab
              // order, after the editor's own fields and before OK.
              const int order[] = {IDC_TIMING_ONCE, IDC_TIMING_FROM, IDOK};
              for (int id : order) {
                ASSERT_TRUE(Driver::RealKey(VK_TAB));
                // The focus moves on the dialog's thread, after the key has been pressed. Each
                // step is awaited so that a failure names the control that was not reached.
                ASSERT_TRUE(Driver::WaitFor([&] { return Driver::FocusOf(dialog) == GetDlgItem(dialog, id); })) << id;
              }
              // One press of Up leads from "once per press" at 1 to "on every Held" at 0, which
              // has to clear the RunOncePerPress bit.
              ASSERT_TRUE(ArrowTo(dialog, IDC_TIMING_ONCE, VK_UP, 1, 0));
              // Two presses of Down from 0 give position 2, the 3rd Held, so two are let pass
              // before the action runs.
              ASSERT_TRUE(ArrowTo(dialog, IDC_TIMING_FROM, VK_DOWN, 2, 2));
              EXPECT_TRUE(Driver::Screenshot(dialog, (std::string(editor.Picture) + "_held").c_str()));
              Driver::RealKey(VK_RETURN);
              EXPECT_TRUE(Driver::WaitUntilGone(dialog));
            });
    EXPECT_TRUE(result);
    EXPECT_EQ(action.Value.Type, editor.Type);
    // The expected value is built in the same two steps: the once bit is taken out of 0xA5, then a
    // count of 2 is added. The other bits have to stay.
    EXPECT_EQ(action.Value.Flags, (SomeFlags & ~RunOncePerPress) | WithHeldToLetPass(0, 2));
  }
}

// The earlier Cancel case has no band to change, so this one covers the flags: position 3 is
// chosen and Escape must drop it. The type has to stay NoAction too, as the keyboard fields were
// not confirmed either.
TEST_F(EditorTest, ABandChangedAndCancelledLeavesTheFlags) {
  OwnedAction action;
  action.Value.Flags = SomeFlags;
  const bool result = Run([&] { return EditKeyboardAction(Host(), action.Value, TimingRow::Held); },
                          [&] {
                            HWND dialog = Driver::FindReadyDialog(Host(), Host(), KeyboardCaption);
                            ASSERT_NE(dialog, nullptr);
                            ASSERT_TRUE(ArrowTo(dialog, IDC_TIMING_FROM, VK_DOWN, 3, 3));
                            Driver::RealKey(VK_ESCAPE);
                            EXPECT_TRUE(Driver::WaitUntilGone(dialog));
                          });
  EXPECT_FALSE(result);
  EXPECT_EQ(action.Value.Flags, SomeFlags);
  EXPECT_EQ(action.Value.Type, ActionType::NoAction);
}

}  // namespace
