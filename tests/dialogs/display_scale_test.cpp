// Every dialog and message box of the real Tobrelfin.dll, and the virtual
// remote, at the display scale this run is given: the test runs once for
// each of 96, 120, 144 and 192 DPI (tests/dialogs/at_display_scale.sh sets
// the prefix's LogPixels and TOBRELFIN_DPI; the screen is the smallest one
// Windows offers that scale on). Each window is photographed as
// dpiN-NAME.png and checked by Layout::Faults, which walks every control it
// has; and each is made of the common controls of version 6 although this
// host, like many, has no manifest of its own.
//
// A new dialog joins by a step here that opens it and calls Check on it;
// a new control of a dialog already here needs nothing.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/layout_check.h"
#include "tests/support/remote_host_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win32_support.h"

namespace {

constexpr char MainCaption[] = "Tobrelfin";

// The smallest screen Windows offers each scale on (its effective size at
// least about 1024 x 720), and the taskbar, 40 px at 100 %, left free.
struct Screen {
  int Dpi, Width, Height;
};
constexpr Screen Screens[] = {{96, 1366, 768}, {120, 1600, 900}, {144, 1920, 1080}, {192, 2560, 1440}};

int RunDpi() {
  const char* given = std::getenv("TOBRELFIN_DPI");
  return given != nullptr ? std::atoi(given) : 96;
}

const Screen* ScreenOf(int dpi) {
  for (const Screen& screen : Screens)
    if (screen.Dpi == dpi) return &screen;
  return nullptr;
}

// A button of the common controls of version 6 answers BCM_GETIDEALSIZE;
// the system's own (user32's) does not know the message.
bool IsVersion6Button(HWND button) {
  SIZE ideal{};
  DWORD_PTR answer = 0;
  return SendMessageTimeoutA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal), SMTO_ABORTIFHUNG, 5000,
                             &answer) &&
         answer != 0;
}

BOOL CALLBACK CollectButtons(HWND child, LPARAM parameter) {
  char name[16] = {};
  if (GetClassNameA(child, name, sizeof name) > 0 && lstrcmpiA(name, "Button") == 0)
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(child);
  return TRUE;
}

// Every button of `window` is of version 6: the text of the first that is
// not, or empty.
std::string OldButtonOf(HWND window) {
  std::vector<HWND> buttons;
  EnumChildWindows(window, CollectButtons, reinterpret_cast<LPARAM>(&buttons));
  if (buttons.empty()) return "(no button at all)";
  for (HWND button : buttons)
    if (!IsVersion6Button(button)) return "\"" + Driver::WindowText(button) + "\"";
  return std::string();
}

std::string PictureName(const char* name) { return "dpi" + std::to_string(RunDpi()) + "-" + name; }

// Photographs `window` and checks its layout and its controls' version.
void Check(HWND host, HWND window, const char* name, const Layout::Options& options = Layout::Options()) {
  SCOPED_TRACE(name);
  ASSERT_NE(window, nullptr) << name << " did not open";
  ASSERT_TRUE(Driver::SettleAndPaint(host, window));
  Driver::Screenshot(window, PictureName(name).c_str());
  const std::vector<std::string> faults = Layout::Faults(window, options);
  EXPECT_TRUE(faults.empty()) << name << " at " << RunDpi() << " DPI:\n" << Layout::Describe(faults);
  EXPECT_EQ(OldButtonOf(window), "") << name << ": a button of the old common controls";
}

// The dialog captioned `caption` that `owner` opened, checked; null when
// none opened.
HWND CheckOpened(HWND host, HWND owner, const char* caption, const char* name) {
  HWND window = Driver::FindDialog(owner, caption);
  Check(host, window, name);
  return window;
}

// A message box (or dialog) owned by `owner`, checked, then answered.
void CheckBox(HWND host, HWND owner, const char* caption, const char* name, int answer) {
  CheckOpened(host, owner, caption, name);
  EXPECT_TRUE(Driver::AnswerMessageBox(owner, answer)) << name;
}

// Rows of page 1 of the Buttons view (entry = row) that hold each editor's action.
constexpr int ProgramRow = 0, KeyboardRow = 1, ControlSetRow = 2, MessageRow = 3, MouseRow = 4;
// Rows of no action: button 1 Held, button 2 Pushed.
constexpr int HeldRow = 5, PushedRow = 7;

// Sets with short names and, on page 1 of "Default", an action of every
// type, the longest descriptions the fixed texts give among them.
void BuildSets(ControlSetList& list) {
  for (const char* name : {"Default", "Media", "Video"}) ASSERT_NE(list.AddNamed(name), nullptr);
  ControlSet* set = list.GetItem(0);
  auto action = [set](int entry, ActionType type) -> Action& {
    Action& a = set->Keys.Entries[entry].Action;
    a.Reset(type);
    a.Flags = ActionEnabled;
    return a;
  };
  Action& program = action(ProgramRow, ActionType::RunProgram);
  ASSERT_TRUE(DuplicateString("notepad.exe", &program.Run.Program));
  ASSERT_TRUE(DuplicateString("a.txt", &program.Run.Parameters));
  Action& keys = action(KeyboardRow, ActionType::UseKeyboard);
  keys.Keys.VirtualKey = VK_BROWSER_FAVORITES;
  keys.Keys.Modifiers = ModifierShift | ModifierControl | ModifierAlt;
  keys.Keys.Stroke = KeyStroke::HoldDown;
  Action& setAction = action(ControlSetRow, ActionType::ControlSetAction);
  setAction.Set.Mode = ControlSetMode::ActivateByFocus;
  Action& message = action(MessageRow, ActionType::WindowMessage);
  message.Window.Target = WindowTarget::LastActivationWindow;
  message.Window.Message = WM_APP + 1;
  message.Window.WParam = 2;
  message.Window.LParam = -42;
  action(MouseRow, ActionType::UseMouse);
  for (int i = 0; i < 3; ++i) {
    Sequence* sequence = set->Sequences.Append();
    ASSERT_NE(sequence, nullptr);
    const ButtonCode codes[] = {static_cast<ButtonCode>(20 + i), 37, 38};
    ASSERT_TRUE(sequence->SetButtons(codes, 3));
  }
  ASSERT_NE(list.Processes.Add("\\notepad.exe", 1), nullptr);
  ASSERT_NE(list.Processes.Add("\\Video\\player.exe", 7), nullptr);  // no such set: "Invalid Control Set"
}

class DisplayScale : public PluginDialogTest {
 protected:
  void SetUp() override {
    PluginDialogTest::SetUp();
    ASSERT_EQ(Layout::ScreenDpi(), RunDpi()) << "the prefix does not run at the scale this run was given";
    ControlSetList list;
    ASSERT_NO_FATAL_FAILURE(BuildSets(list));
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
    ASSERT_NO_FATAL_FAILURE(Load());
  }

  // Runs Configure; `script` works the main dialog and leaves it with Cancel.
  template <typename Script>
  void Session(Script script) {
    const std::int32_t result = Configure([&](HWND dialog) {
      script(dialog);
      Driver::Click(dialog, IDCANCEL);
      EXPECT_TRUE(Driver::WaitUntilGone(dialog));
    });
    EXPECT_EQ(result, 0);
  }
};

TEST_F(DisplayScale, TheHostsOwnButtonsAreOfTheOldCommonControlsBeforeAndAfterConfigure) {
  // What makes the checks below mean something: this host has no manifest,
  // and Configure gives its context back.
  auto ownButton = [&] {
    HWND button = CreateWindowA("BUTTON", "own", WS_CHILD | BS_PUSHBUTTON, 0, 0, 40, 20, Host(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    const bool version6 = IsVersion6Button(button);
    DestroyWindow(button);
    return version6;
  };
  EXPECT_FALSE(ownButton());
  Session([&](HWND dialog) { EXPECT_EQ(OldButtonOf(dialog), ""); });
  EXPECT_FALSE(ownButton());
}

TEST_F(DisplayScale, MainDialogEveryPageBothViewsAndItsMessageBoxes) {
  Session([&](HWND dialog) {
    Check(Host(), dialog, "main_buttons");
    RECT frame{};
    GetWindowRect(dialog, &frame);
    const Screen* screen = ScreenOf(RunDpi());
    ASSERT_NE(screen, nullptr) << RunDpi() << " DPI is not one of the scales checked";
    EXPECT_LE(frame.right - frame.left, screen->Width);
    EXPECT_LE(frame.bottom - frame.top, screen->Height - 40 * RunDpi() / 96)
        << "the main dialog does not fit a " << screen->Width << " x " << screen->Height << " screen with its taskbar";
    // Every button event's label, page by page.
    for (int page = 1; page < Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB); ++page) {
      Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, page);
      ASSERT_TRUE(Settle());
      ASSERT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), page);
      const std::vector<std::string> faults = Layout::Faults(dialog);
      EXPECT_TRUE(faults.empty()) << "page " << page + 1 << ":\n" << Layout::Describe(faults);
    }
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB), 1);
    Check(Host(), dialog, "main_sequences");

    // A sequence that does not read, refused when the view changes.
    Driver::SetText(dialog, SequenceEdit(0), "Play,Pause,Nonsense");
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 0);
    CheckBox(Host(), dialog, "Error in sequence at...", "sequence_error", IDOK);
    Driver::SetText(dialog, SequenceEdit(0), "Play,Pause");
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 0);
    ASSERT_TRUE(Settle());
    Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, 0);
    ASSERT_TRUE(Settle());

    // "No Action" asks first.
    Driver::Choose(dialog, TypeList(MouseRow), 0);
    CheckBox(Host(), dialog, "Ignore this button?", "confirm_no_action", IDNO);
    // The default set cannot be deleted.
    Driver::Click(dialog, IDC_MAIN_DELETE_SET);
    CheckBox(Host(), dialog, "Error deleting control set", "delete_default_refused", IDOK);
  });
}

TEST_F(DisplayScale, ActionEditorsTheirRefusalsAndFileDialogs) {
  Session([&](HWND dialog) {
    Driver::Click(dialog, EditButton(ProgramRow));
    HWND program = CheckOpened(Host(), dialog, "Open a program", "program_editor");
    // The file dialogs are the system's: only whose controls they are of.
    Driver::Click(program, IDC_PROGRAM_BROWSE);
    HWND open = Driver::FindDialog(program, nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(Driver::SettleAndPaint(Host(), open));
    Driver::Screenshot(open, PictureName("program_editor_browse").c_str());
    EXPECT_EQ(OldButtonOf(open), "") << "the file dialog";
    ASSERT_TRUE(Driver::Close(open));
    Driver::Click(program, IDC_PROGRAM_BROWSE_DIRECTORY);
    HWND folder = Driver::FindDialog(program, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(OldButtonOf(folder), "") << "the folder browser";
    ASSERT_TRUE(Driver::Close(folder));
    ASSERT_TRUE(Driver::Close(program));

    Driver::Click(dialog, EditButton(KeyboardRow));
    HWND keyboard = CheckOpened(Host(), dialog, "Simulate a keyboard event", "keyboard_editor");
    ASSERT_TRUE(Driver::Close(keyboard));

    Driver::Click(dialog, EditButton(ControlSetRow));
    HWND sets = CheckOpened(Host(), dialog, "Control set functionality", "control_set_editor");
    ASSERT_TRUE(Driver::Close(sets));

    // The other two editors from a Pushed and a Held row too: every editor
    // shows its "Run:" band (the keyboard editor's row is a Pushed one, the
    // control set editor's a Held one).
    Driver::Choose(dialog, TypeList(HeldRow), static_cast<int>(ActionType::RunProgram));
    ASSERT_TRUE(Driver::Close(CheckOpened(Host(), dialog, "Open a program", "program_editor_held")));
    Driver::Choose(dialog, TypeList(PushedRow), static_cast<int>(ActionType::WindowMessage));
    ASSERT_TRUE(
        Driver::Close(CheckOpened(Host(), dialog, "Send a message to a window", "window_message_editor_pushed")));

    Driver::Click(dialog, EditButton(MessageRow));
    HWND message = CheckOpened(Host(), dialog, "Send a message to a window", "window_message_editor");
    Driver::SetText(message, IDC_MESSAGE_NUMBER, "99999999999");
    Driver::Click(message, IDOK);
    CheckBox(Host(), message, "Invalid number", "window_message_editor_refusal", IDOK);
    ASSERT_TRUE(Driver::Close(message));
  });
}

TEST_F(DisplayScale, SetDialogsProcessDialogsAndTheirRefusals) {
  Session([&](HWND dialog) {
    Driver::Click(dialog, IDC_MAIN_NEW_SET);
    HWND add = CheckOpened(Host(), dialog, "Add a new control set", "add_set");
    Driver::Click(add, IDOK);
    CheckBox(Host(), add, "No name", "add_set_no_name", IDOK);
    ASSERT_TRUE(Driver::Close(add));

    Driver::Click(dialog, IDC_MAIN_SETTINGS);
    HWND settings = CheckOpened(Host(), dialog, "Control Set Settings", "set_settings");
    Driver::SetText(settings, IDC_SET_SETTINGS_TIMEOUT, "");
    Driver::Click(settings, IDOK);
    CheckBox(Host(), settings, "No timeout specified", "set_settings_refusal", IDOK);
    ASSERT_TRUE(Driver::Close(settings));

    Driver::Click(dialog, IDC_MAIN_EDIT_PROCESSES);
    HWND map = CheckOpened(Host(), dialog, "Control Set Process Map", "process_map");
    Driver::Click(map, IDC_PROCESS_EDIT);
    CheckBox(Host(), map, "No Selection", "process_map_no_selection", IDOK);
    Driver::SelectListViewRow(map, IDC_PROCESS_LIST, 1);
    Driver::Click(map, IDC_PROCESS_DELETE);
    CheckBox(Host(), map, "Delete Item?", "process_map_delete", IDNO);
    Driver::Click(map, IDC_PROCESS_EDIT);
    HWND row = CheckOpened(Host(), map, "Edit a process", "process_edit");
    Driver::SetText(row, IDC_PROCESS_EDIT_PATH, "C:\\notepad.exe");
    Driver::Click(row, IDOK);
    CheckBox(Host(), row, "No Drive Letters", "process_edit_refusal", IDOK);
    ASSERT_TRUE(Driver::Close(row));
    ASSERT_TRUE(Driver::Close(map));

    // Delete Set on a set of its own: the question names it.
    Driver::Choose(dialog, IDC_MAIN_SET_LIST, 1);
    ASSERT_TRUE(Settle());
    Driver::Click(dialog, IDC_MAIN_DELETE_SET);
    HWND remove = CheckOpened(Host(), dialog, "Delete this control set?", "delete_set");
    ASSERT_TRUE(Driver::Close(remove));
  });
}

// After a few presses that ask nothing of the desktop (a mouse action, a
// message to a window no set was chosen by yet), their explanations.
TEST_F(DisplayScale, RecentPresses) {
  for (std::uint32_t event : {EventPushed, EventReleased, EventHeld}) handleKey_(0, MouseRow / 3, event);
  Session([&](HWND dialog) {
    Driver::Click(dialog, IDC_MAIN_RECENT_PRESSES);
    HWND recent = CheckOpened(Host(), dialog, "Recent presses", "recent_presses");
    ASSERT_TRUE(Driver::Close(recent));
  });
}

TEST_F(DisplayScale, VirtualRemote) {
  Unload();  // remote-host loads the DLL itself
  TempFolder work;
  ASSERT_TRUE(work.Made());
  std::string folder = work.File("");
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  RemoteHostDriver::RemoteHostProcess remote(folder);
  const std::string appData = appData_->Path();
  ASSERT_TRUE(
      remote.Start(WindowsPath(TOBRELFIN_REMOTE_HOST_PATH),
                   "--remote --plugin \"" + WindowsPath(TOBRELFIN_DLL_PATH) + "\" --appdata \"" + appData + "\""));
  HWND window = remote.WaitForWindow();
  ASSERT_NE(window, nullptr) << remote.Errors();
  // Another process's window: measured in the font it makes for itself, the
  // system's message font.
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  Layout::Options options;
  options.Font = &metrics.lfMessageFont;
  Driver::Screenshot(window, PictureName("virtual_remote").c_str());
  const std::vector<std::string> faults = Layout::Faults(window, options);
  EXPECT_TRUE(faults.empty()) << "the virtual remote at " << RunDpi() << " DPI:\n" << Layout::Describe(faults);
  EXPECT_EQ(remote.Close(), 0u);
}

}  // namespace
