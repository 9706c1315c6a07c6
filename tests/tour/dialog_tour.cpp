// The dialog tour of the main job: Tobrelfin.dll loaded as the host loads it,
// its configuration dialog opened and driven through the dialog driver of
// the tests, the changes saved with OK, and the new mapping then shown
// working in remote-host, scripted, explained for one press and in the
// virtual remote pressed with the mouse. Each step says what it does and what it saw; the tour stops at
// the first step that did not happen and exits with status 1.
//   dialog-tour --appdata DIR --work DIR
// DIR holds the example configuration (cfgtool example); the work folder
// takes remote-host's output. Screenshots go where TOBRELFIN_SCREENSHOTS
// says (tests/support/with_screenshots.sh).
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/remote_host_process.h"
#include "tests/support/win32_support.h"
#include "text/key_names.h"
#include "tools/common/plugin_library_win32.h"

namespace {

using RemoteHostDriver::RemoteHostProcess;

// What the tour changes, and what it then looks for.
constexpr ButtonCode MappedButton = 5;  // Number 5 Pushed types Shift+T
// The virtual-key code of a letter key is its upper-case ASCII code, so 'T' stands for 0x54. The
// same constant picks the key in the editor and is compared with the code in the saved file, and
// the sessions later look for "WM_KEYDOWN T (0x54)".
constexpr std::uint8_t MappedKey = 'T';
// Rows run button by button with EventCount rows for one button, so the row of an event is button
// * EventCount + event. The result is added to the first control ID of a column (label, check box,
// action type, description), which relies on the IDs of a column being consecutive.
constexpr int MappedRow = MappedButton * EventCount + EventPushed;  // on page 1 of the Buttons view
constexpr const char* NewSequence = "D,E";                          // posts WM_APP+5 (wParam 5)
// WM_APP is 0x8000, so this is WM_APP+5. The editor field takes decimal text, and the step types
// it as 32773; the saved file is compared with the number itself.
constexpr std::uint32_t SequenceMessage = 0x8005;
constexpr const char* ChosenProgram = "remote-host.exe";  // now chooses "Media"
constexpr const char* ChosenSet = "Media";
// This and the next constant are positions in the row's action-type list. They go to
// Driver::Choose and are compared with ComboSelection, so reordering that list means changing them
// here too.
constexpr int ActionTypeKeyboard = 2;
constexpr int ActionTypeWindowMessage = 5;

// The state handed from step to step. RunTour fills in the paths and Host, OpenTheDialog sets Main
// for the dialog steps after it, and PressOk clears it again. A step that returns false leaves its
// reason in Failure, which RunSteps prints.
struct Tour {
  std::string AppData;  // Windows form
  std::string Work;
  std::string Plugin;
  std::string RemoteHost;
  // Belongs to the HostWindow in RunTour and is valid just while that object lives; the steps
  // after the dialog must not use it.
  HWND Host = nullptr;
  HWND Main = nullptr;  // the configuration dialog while it is open
  std::vector<std::string> Pictures;
  std::string Failure;  // why the step failed
};

// Flushes after the text, so that what was said before a hang or a crash has already reached a
// redirected output. The arguments go to vprintf unchecked, so a std::string has to be passed
// through c_str().
void Say(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::fflush(stdout);
}

// The result is false in all cases, so a step can record its reason and leave in one statement,
// "return Fail(...)". MissingFrom negates it to get true from the same call.
bool Fail(Tour& tour, const std::string& why) {
  tour.Failure = why;
  return false;
}

// A picture of `window`, kept for the list at the end; false when it was
// asked for and not taken. A tour without a screenshot folder takes none.
bool Picture(Tour& tour, HWND window, const char* name) {
  const char* folder = std::getenv("TOBRELFIN_SCREENSHOTS");
  // An unset and an empty variable both mean that no pictures are wanted. That counts as success,
  // so the steps run the same way without screenshots.
  if (folder == nullptr || *folder == '\0') return true;
  if (!Driver::Screenshot(window, name)) return Fail(tour, std::string("no screenshot ") + name + ".png was taken");
  tour.Pictures.push_back(std::string(folder) + "/" + name + ".png");
  return true;
}

// --- The dialog steps, on the driver's thread ----------------------------------

bool OpenTheDialog(Tour& tour) {
  // The handle found here is what the other dialog steps work on, so this step has to come first.
  tour.Main = Driver::FindDialog(tour.Host, "Tobrelfin");
  if (tour.Main == nullptr) return Fail(tour, "the configuration dialog \"Tobrelfin\" did not open");
  HWND sets = Driver::Item(tour.Main, IDC_MAIN_SET_LIST);
  // The set's name and the number of sets are read from the dialog; the view and the page are
  // fixed words that nothing here checks.
  Say("   It shows the control set \"%s\" of %d, in the Buttons view, page 1.\n",
      Driver::ComboEntry(tour.Main, IDC_MAIN_SET_LIST, Driver::ComboSelection(tour.Main, IDC_MAIN_SET_LIST)).c_str(),
      sets != nullptr ? Driver::ComboCount(tour.Main, IDC_MAIN_SET_LIST) : 0);
  if (!Picture(tour, tour.Main, "tour-1-configuration")) return false;
  return true;
}

// Drives one row of the Buttons view: check the box, choose the action type, fill in the editor
// that this opens, and press OK. It needs the Buttons view on page 1, so it has to run before
// AddASequence switches the tab.
bool MapAButtonToAKey(Tour& tour) {
  HWND main = tour.Main;
  // The label is tested before anything is changed. If the row layout or the button numbering
  // moved, the step stops here instead of mapping some other button.
  const std::string label = Driver::Text(main, IDC_MAIN_ROW_LABEL + MappedRow);
  if (label.find("Number 5 Pushed") == std::string::npos)
    return Fail(tour, "row " + std::to_string(MappedRow) + " shows \"" + label + "\", not Number 5 Pushed");
  Say("   Row \"%s\": the box checked, \"Use Keyboard\" chosen.\n", label.c_str());
  Driver::SetCheck(main, IDC_MAIN_ROW_ENABLED + MappedRow, true);
  // Choosing the type is what opens the keyboard editor, so the editor is looked for right after
  // it, as a dialog belonging to the main one.
  Driver::Choose(main, IDC_MAIN_ROW_ACTION_TYPE + MappedRow, ActionTypeKeyboard);
  HWND editor = Driver::FindDialog(main, "Simulate a keyboard event");
  if (editor == nullptr) return Fail(tour, "the keyboard editor did not open");
  // The list is addressed by position and not by key code, hence the conversion through
  // KeyListIndexFromCode.
  Driver::Choose(editor, IDC_KEYBOARD_KEY, KeyListIndexFromCode(MappedKey));
  Driver::Choose(editor, IDC_KEYBOARD_STROKE, 0);  // Press
  Driver::SetCheck(editor, IDC_KEYBOARD_SHIFT, true);
  // Key and stroke are read back from the lists, so the log shows what the editor really has
  // selected and not what was asked for.
  Say("   In \"Simulate a keyboard event\": key \"%s\", \"%s\", Shift.\n",
      Driver::ComboEntry(editor, IDC_KEYBOARD_KEY, Driver::ComboSelection(editor, IDC_KEYBOARD_KEY)).c_str(),
      Driver::ComboEntry(editor, IDC_KEYBOARD_STROKE, Driver::ComboSelection(editor, IDC_KEYBOARD_STROKE)).c_str());
  if (!Picture(tour, editor, "tour-2-keyboard-editor")) return false;
  Driver::Click(editor, IDOK);
  // The row's text and type are read after the editor has gone; reading them earlier could still
  // show the state before OK.
  if (!Driver::WaitUntilGone(editor)) return Fail(tour, "the keyboard editor did not close on OK");
  const std::string description = Driver::Text(main, IDC_MAIN_ROW_DESCRIPTION + MappedRow);
  Say("   OK: the row now reads \"%s\".\n", description.c_str());
  if (Driver::ComboSelection(main, IDC_MAIN_ROW_ACTION_TYPE + MappedRow) != ActionTypeKeyboard)
    return Fail(tour, "the row's action type is not \"Use Keyboard\" after OK");
  if (!Picture(tour, main, "tour-2-mapped")) return false;
  return true;
}

// The row of the Sequences view that waits for a new sequence: the last one shown.
int BlankSequenceRow(HWND main) {
  // Searches from the bottom, so the first hit is the last shown row: with rows 0 to 2 visible the
  // result is 2. When no row is shown the result is -1, which AddASequence uses to wait for the
  // view to appear.
  for (int row = MAIN_ROW_COUNT - 1; row >= 0; --row)
    if (Driver::IsShown(main, IDC_MAIN_ROW_SEQUENCE + row)) return row;
  return -1;
}

// Types a sequence into the blank row at the end of the Sequences view and gives it a window
// message through the editor. It leaves the dialog in that view; the process-map step after it
// uses a button of the main dialog and no rows.
bool AddASequence(Tour& tour) {
  HWND main = tour.Main;
  Driver::SwitchTab(main, IDC_MAIN_TYPES_TAB, 1);
  // The rows may not be visible at once after the tab switch, so the step polls until a row is
  // shown and then takes its number.
  if (!Driver::WaitFor([&] { return BlankSequenceRow(main) >= 0; }))
    return Fail(tour, "the Sequences view shows no row");
  const int row = BlankSequenceRow(main);
  // The rows above the blank one hold the sequences that exist already; they are listed so that
  // the log shows the state before the change.
  for (int r = 0; r < row; ++r)
    Say("   Sequence \"%s\": %s\n", Driver::Text(main, IDC_MAIN_ROW_SEQUENCE + r).c_str(),
        Driver::Text(main, IDC_MAIN_ROW_DESCRIPTION + r).c_str());
  Driver::SetText(main, IDC_MAIN_ROW_SEQUENCE + row, NewSequence);
  // Text in the blank row makes the dialog show another blank row below it: if row 2 was blank,
  // row 3 has to appear. The new sequence must therefore not land in the last of the
  // MAIN_ROW_COUNT rows, since no row could follow it there.
  if (!Driver::WaitFor([&] { return BlankSequenceRow(main) == row + 1; }))
    return Fail(tour, "typing into the blank row added no new blank row");
  Driver::SetCheck(main, IDC_MAIN_ROW_ENABLED + row, true);
  Say("   Typed \"%s\" into the blank row, checked it, chose \"Window Message\".\n", NewSequence);
  // As with the keyboard editor, choosing the type opens the editor, so the sequence text and the
  // check mark are set before this.
  Driver::Choose(main, IDC_MAIN_ROW_ACTION_TYPE + row, ActionTypeWindowMessage);
  HWND editor = Driver::FindDialog(main, "Send a message to a window");
  if (editor == nullptr) return Fail(tour, "the window-message editor did not open");
  Driver::Choose(editor, IDC_MESSAGE_TARGET, 0);  // the window with focus
  // The number is typed as decimal text: 0x8005 becomes "32773".
  Driver::SetText(editor, IDC_MESSAGE_NUMBER, std::to_string(SequenceMessage).c_str());
  Driver::SetText(editor, IDC_MESSAGE_WPARAM, "5");
  Driver::SetText(editor, IDC_MESSAGE_LPARAM, "0");
  Say("   In \"Send a message to a window\": message %lu (WM_APP+5), wParam 5, lParam 0, to the window with focus.\n",
      static_cast<unsigned long>(SequenceMessage));
  if (!Picture(tour, editor, "tour-3-message-editor")) return false;
  Driver::Click(editor, IDOK);
  if (!Driver::WaitUntilGone(editor)) return Fail(tour, "the window-message editor did not close on OK");
  Say("   OK: the row now reads \"%s\".\n", Driver::Text(main, IDC_MAIN_ROW_DESCRIPTION + row).c_str());
  if (!Picture(tour, main, "tour-3-sequences")) return false;
  return true;
}

// Works through two nested dialogs, the process map and "Edit a process" on top of it. They are
// closed from the inside out, and the main dialog stays open for PressOk.
bool ChooseASetForAProgram(Tour& tour) {
  HWND main = tour.Main;
  Driver::Click(main, IDC_MAIN_EDIT_PROCESSES);
  HWND map = Driver::FindDialog(main, "Control Set Process Map");
  if (map == nullptr) return Fail(tour, "\"Edit Processes\" opened no process map");
  int row = -1;
  const int rows = Driver::ListViewRowCount(map, IDC_PROCESS_LIST);
  for (int r = 0; r < rows; ++r) {
    const std::string process = Driver::ListViewCell(map, IDC_PROCESS_LIST, r, 0);
    Say("   Process \"%s\": set \"%s\"\n", process.c_str(), Driver::ListViewCell(map, IDC_PROCESS_LIST, r, 1).c_str());
    // A substring is searched for, so a row matches whether it holds a bare file name or a longer
    // path ending in it. If several rows match, the last one is taken.
    if (process.find(ChosenProgram) != std::string::npos) row = r;
  }
  if (row < 0) return Fail(tour, std::string("the process map has no row for ") + ChosenProgram);
  // The row has to be selected before the click, because Edit is a button of the whole map and
  // takes no row of its own.
  Driver::SelectListViewRow(map, IDC_PROCESS_LIST, row);
  Driver::Click(map, IDC_PROCESS_EDIT);
  HWND edit = Driver::FindDialog(map, "Edit a process");
  if (edit == nullptr) return Fail(tour, "\"Edit\" opened no \"Edit a process\"");
  int position = -1;
  // The set is looked up by its name, so the step does not depend on the order of the list.
  // Position -1 means that no entry had exactly this text.
  for (int q = 0; q < Driver::ComboCount(edit, IDC_PROCESS_EDIT_SET); ++q)
    if (Driver::ComboEntry(edit, IDC_PROCESS_EDIT_SET, q) == ChosenSet) position = q;
  if (position < 0) return Fail(tour, std::string("\"Edit a process\" offers no set ") + ChosenSet);
  Driver::Choose(edit, IDC_PROCESS_EDIT_SET, position);
  Say("   Row \"%s\", Edit: chose the set \"%s\".\n", Driver::Text(edit, IDC_PROCESS_EDIT_PATH).c_str(), ChosenSet);
  if (!Picture(tour, edit, "tour-4-process-edit")) return false;
  Driver::Click(edit, IDOK);
  if (!Driver::WaitUntilGone(edit)) return Fail(tour, "\"Edit a process\" did not close on OK");
  // Column 1 is the set column. It is read again after the edit dialog has closed, to see that OK
  // there reached the row of the map.
  const std::string shown = Driver::ListViewCell(map, IDC_PROCESS_LIST, row, 1);
  if (shown != ChosenSet) return Fail(tour, "the row shows the set \"" + shown + "\" after OK");
  if (!Picture(tour, map, "tour-4-process-map")) return false;
  Driver::Click(map, IDOK);
  if (!Driver::WaitUntilGone(map)) return Fail(tour, "the process map did not close on OK");
  Say("   OK: %s now chooses \"%s\".\n", ChosenProgram, ChosenSet);
  return true;
}

// Has to be the last dialog step: closing the main dialog with OK lets Configure return, and
// RunTour then expects the value 1 from it. The handle is dropped because the window no longer
// exists.
bool PressOk(Tour& tour) {
  Driver::Click(tour.Main, IDOK);
  if (!Driver::WaitUntilGone(tour.Main)) return Fail(tour, "the configuration dialog did not close on OK");
  tour.Main = nullptr;
  return true;
}

// --- After the dialog, on the main thread --------------------------------------

bool TheFileHoldsTheChanges(Tour& tour) {
  // The file is loaded into a list of its own, separate from the plug-in's memory, so the step
  // sees what was really written to disk.
  ControlSetList saved;
  const std::string path = tour.AppData + "\\Tobrelfin.cfg";
  if (!saved.Load(path.c_str())) return Fail(tour, path + " does not load");
  const ControlSet* defaults = saved.GetItem(0);
  // A missing set 0 makes the entry null as well. The test below then leaves the function, and
  // that is why the loop over the sequences can use `defaults` without testing it again.
  const KeyMapEntry* entry = defaults != nullptr ? defaults->Keys.GetEntry(MappedButton, EventPushed) : nullptr;
  if (entry == nullptr || entry->Action.Type != ActionType::UseKeyboard || entry->Action.Keys.VirtualKey != MappedKey ||
      !entry->Action.IsEnabled())
    return Fail(tour, "the saved Number 5 Pushed is not an enabled key T");
  bool sequenceFound = false;
  for (std::uint32_t i = 0; i < defaults->Sequences.Count; ++i) {
    const Sequence* sequence = defaults->Sequences.GetItem(i);
    // A sequence counts as the new one when it has two buttons and posts message 0x8005; its place
    // in the list does not matter.
    if (sequence != nullptr && sequence->Length == 2 && sequence->Action.Type == ActionType::WindowMessage &&
        sequence->Action.Window.Message == SequenceMessage)
      sequenceFound = true;
  }
  if (!sequenceFound) return Fail(tour, "the saved set \"Default\" has no sequence D, E posting a message");
  const int media = saved.FindByName(ChosenSet);
  bool processFound = false;
  for (std::int32_t i = 0; i < saved.Processes.Count; ++i) {
    const ProcessMapEntry* process = saved.Processes.GetItem(i);
    // PathSuffix can be null and is tested first, because a std::string must not be built from a
    // null pointer. The set is compared by index, so the index of "Media" is looked up in the same
    // loaded list before the loop.
    if (process != nullptr && process->PathSuffix != nullptr &&
        std::string(process->PathSuffix).find(ChosenProgram) != std::string::npos && process->SetIndex == media)
      processFound = true;
  }
  if (!processFound)
    return Fail(tour, std::string("the saved process map does not send ") + ChosenProgram + " to Media");
  Say("   %s holds Number 5 Pushed = Shift+T, the sequence D, E and %s -> \"%s\".\n", path.c_str(), ChosenProgram,
      ChosenSet);
  return true;
}

// The paths are quoted so that folders with spaces stay one argument. The text has no space at
// either end, so callers add their own before or after it.
std::string HostArguments(const Tour& tour) {
  return "--plugin \"" + tour.Plugin + "\" --appdata \"" + tour.AppData + "\"";
}

// Prints remote-host's lines from the first event on, indented; without
// the plug-in's explanations when `explained` is false.
void ShowSession(const std::string& output, bool explained = true) {
  // Lines are skipped until the first one that is a "== " heading or for which Untimed returns
  // text. From then on everything is shown, even a line that would have been skipped before.
  bool started = false;
  std::size_t left = 0;
  for (const std::string& line : RemoteHostDriver::Lines(output)) {
    if (!started && line.rfind("== ", 0) != 0 && RemoteHostDriver::Untimed(line).empty()) continue;
    started = true;
    // rfind with position 0 tests whether the text starts with the prefix. Explanations left out
    // are counted, so that the log still says how many there were.
    if (!explained && RemoteHostDriver::Untimed(line).rfind("  plug-in: ", 0) == 0) {
      ++left;
      continue;
    }
    Say("   %s\n", line.c_str());
  }
  if (left > 0) Say("   (and %zu lines of the plug-in's explanations, in the log pane)\n", left);
}

// The result is true when a text is missing, so steps return its negation. It stops at the first
// missing text and names it in Failure. The texts are searched for anywhere in the output, and
// their order is not tested.
bool MissingFrom(Tour& tour, const std::string& output, std::initializer_list<const char*> expected) {
  for (const char* line : expected)
    if (output.find(line) == std::string::npos) return !Fail(tour, std::string("no \"") + line + "\" in the session");
  return false;
}

// Writes a script of presses, runs remote-host on it to its end, and looks for the effects in what
// it printed. It shows the new key, the new sequence and the new process-map row working together
// in one session.
bool ReplayPresses(Tour& tour) {
  const std::string script = tour.Work + "\\tour.script";
  // Binary mode keeps the line ends as plain "\n"; text mode on Windows would write "\r\n".
  std::FILE* file = std::fopen(script.c_str(), "wb");
  if (file == nullptr) return Fail(tour, "cannot write " + script);
  std::fputs(
      "echo == Number 5 now types Shift+T\n"
      "press 5\n"
      "echo == D, E now posts WM_APP+5\n"
      "press D\n"
      "press E\n"
      "echo == Hand chooses the set of the foreground program: remote-host.exe now chooses Media,\n"
      "echo ==    where Vol+ is the Volume Up key\n"
      "press Hand\n"
      "press Vol+\n",
      file);
  // Closing writes out the buffered text, so this has to happen before remote-host starts and
  // reads the script.
  std::fclose(file);
  RemoteHostProcess host(tour.Work);
  if (!host.Start(tour.RemoteHost, HostArguments(tour) + " --script \"" + script + "\""))
    return Fail(tour, "remote-host did not start");
  const DWORD status = host.WaitForExit(30000);
  // The session is printed before the status is judged, so a failed run still shows how far it
  // came.
  ShowSession(host.Output());
  if (status != 0) return Fail(tour, "remote-host ended with status " + std::to_string(status) + ": " + host.Errors());
  return !MissingFrom(tour, host.Output(),
                      {"Number 5 Pushed: consumed", "test window: WM_KEYDOWN T (0x54)",
                       "test window: WM_APP+5 (0x8005) wParam 5 lParam 0", "test window: WM_KEYDOWN Volume Up (0xAF)"});
}

// One press with the plug-in's explanation under it: Hand, whose focus
// activation now finds remote-host.exe's row choosing "Media".
bool ExplainOnePress(Tour& tour) {
  // Starts a fresh process with a single press, so nothing of the replay before carries over. The
  // expected texts name row 3 and set 1, which ties the step to the order of rows and sets in the
  // example configuration.
  RemoteHostProcess host(tour.Work);
  if (!host.Start(tour.RemoteHost, HostArguments(tour) + " --explain push Hand"))
    return Fail(tour, "remote-host did not start");
  const DWORD status = host.WaitForExit(30000);
  ShowSession(host.Output());
  if (status != 0) return Fail(tour, "remote-host ended with status " + std::to_string(status) + ": " + host.Errors());
  return !MissingFrom(tour, host.Output(),
                      {"plug-in: \"Hand\" \"Pushed\": consumed", "runs: Activate control set based on window focus.",
                       "the program in front is remote-host.exe (",
                       "row 3 of the process map (\"remote-host.exe\") matches it: set 1 \"Media\" is chosen"});
}

bool PressTheVirtualRemote(Tour& tour) {
  RemoteHostProcess host(tour.Work);
  if (!host.Start(tour.RemoteHost, "--remote " + HostArguments(tour)))
    return Fail(tour, "remote-host --remote did not start");
  // The clicks need an open window, so the step waits for it first; if none appears, the program's
  // error output goes into the failure text.
  if (host.WaitForWindow() == nullptr) return Fail(tour, "the virtual remote did not open: " + host.Errors());
  struct Press {
    const char* Label;
    const char* Released;
  } const presses[] = {
      {"5", "Number 5 Released"},     {"D", "D Released"}, {"E", "E Released"}, {"Hand", "Hand Released"},
      {"Vol+", "Volume Up Released"},
  };
  // Click gets the button's label and the text that counts as its answer. Waiting for the release
  // before the next click keeps the presses apart and in order, which D followed by E needs to
  // form the sequence.
  for (const Press& press : presses)
    if (!host.Click(press.Label, press.Released))
      return Fail(tour, std::string("no answer to a click on ") + press.Label);
  // Gives the window time to log the end of the volume key before the picture is taken and the
  // output is read. Running out of time here does not fail the step by itself; the texts tested at
  // the end decide.
  host.WaitForOutput("virtual remote: WM_KEYUP Volume Up", 1, 2000);
  if (!Picture(tour, host.Window(), "tour-9-virtual-remote")) return false;
  // The picture and the output are taken while the window is still open; Close then ends the
  // program and yields its exit status.
  const std::string output = host.Output();
  const DWORD status = host.Close();
  ShowSession(output, false);
  if (status != 0) return Fail(tour, "the virtual remote ended with status " + std::to_string(status));
  return !MissingFrom(tour, output,
                      {"virtual remote: WM_KEYDOWN T (0x54)", "virtual remote: WM_APP+5 (0x8005) wParam 5 lParam 0",
                       "virtual remote: WM_KEYDOWN Volume Up (0xAF)"});
}

// --- The tour ------------------------------------------------------------------

struct Step {
  const char* Title;
  bool (*Run)(Tour&);
};

// The order matters: opening sets the handle that the others use, the button is mapped while the
// Buttons view is still shown, and OK comes last because it closes the dialog.
constexpr Step DialogSteps[] = {
    {"Open the configuration dialog (Configure, owned by the host's window)", OpenTheDialog},
    {"Map a button to a key through the editors: Number 5 Pushed types Shift+T", MapAButtonToAKey},
    {"Add a sequence: D, E posts WM_APP+5 to the window with focus", AddASequence},
    {"Choose a set for a program in the process map: remote-host.exe chooses \"Media\"", ChooseASetForAProgram},
    {"OK: the changes are committed and saved", PressOk},
};

// These steps need the saved file and run after Configure has returned 1. The file is tested
// first, so a change that was not saved is reported as such and not as a press with the wrong
// effect.
constexpr Step AfterSteps[] = {
    {"The configuration file holds the changes", TheFileHoldsTheChanges},
    {"Replay presses in remote-host: the new mapping at work", ReplayPresses},
    {"Ask the plug-in why: remote-host --explain push Hand", ExplainOnePress},
    {"The virtual remote, pressed with the mouse, with its log (\"Explain\" on)", PressTheVirtualRemote},
};

// Shared by both calls of RunSteps, so the count goes on across the two tables: 1 to 5 for the
// dialog steps and 6 to 9 for the rest. The numbers in the picture names follow it, as in
// "tour-9-virtual-remote", so a step put in between shifts them.
int Number = 0;

// Taking the table by reference to an array lets the compiler deduce N, so a step added to a table
// needs no count changed.
template <std::size_t N>
bool RunSteps(Tour& tour, const Step (&steps)[N]) {
  for (const Step& step : steps) {
    Say("\n== Tour %d. %s\n", ++Number, step.Title);
    if (!step.Run(tour)) {
      Say("   FAILED: %s\n", tour.Failure.c_str());
      return false;
    }
  }
  return true;
}

bool ParseArguments(int argc, char** argv, Tour& tour) {
  // Arguments are read in pairs of option and value. An unknown option fails at once, a repeated
  // one takes its last value, and a single word left at the end is not looked at.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--appdata")
      tour.AppData = WindowsPath(argv[i + 1]);
    else if (option == "--work")
      tour.Work = WindowsPath(argv[i + 1]);
    else
      return false;
  }
  return !tour.AppData.empty() && !tour.Work.empty();
}

// Beside this program in the build: Tobrelfin.dll and remote-host.exe.
std::string BesideBuild(const char* path) { return WindowsPath(path); }

// Returns 2 for wrong arguments, 1 when the plug-in does not load or a step fails, and 0 when all
// steps passed.
int RunTour(int argc, char** argv) {
  Tour tour;
  if (!ParseArguments(argc, argv, tour)) {
    std::fprintf(stderr, "usage: dialog-tour --appdata DIR --work DIR\n");
    return 2;
  }
  tour.Plugin = BesideBuild(TOBRELFIN_DLL_PATH);
  tour.RemoteHost = BesideBuild(TOBRELFIN_REMOTE_HOST_PATH);
  // Set before the plug-in is loaded, so that code in it that looks up AppData finds the tour's
  // folder and not the user's own. A program started later inherits the variable by default.
  SetEnvironmentVariableA("AppData", tour.AppData.c_str());
  PluginLibrary plugin;
  if (!LoadPluginLibrary(tour.Plugin, plugin)) {
    std::fprintf(stderr, "dialog-tour: cannot load %s\n", tour.Plugin.c_str());
    return 1;
  }
  Say("Tobrelfin.dll: %s\nAppData: %s\n", tour.Plugin.c_str(), tour.AppData.c_str());

  bool dialogDone = false;
  std::int32_t result = 0;
  {
    // The host window lives in this block alone and is destroyed before the steps after the dialog
    // start their own programs.
    Driver::HostWindow host;
    tour.Host = host.Handle();
    bool leftOpen = false;
    // Configure takes the parent window as a 32-bit number. Narrowing the handle loses nothing,
    // since Windows uses only 32 significant bits of a window handle even in 64-bit programs.
    result = Driver::RunSession(
        [&] { return plugin.Configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tour.Host))); },
        [&] { dialogDone = RunSteps(tour, DialogSteps); }, &leftOpen);
    // Even with all dialog steps passed, a result other than 1 fails the tour. If a step failed,
    // RunSteps has already printed why, and the result of Configure is not mentioned.
    if (dialogDone && result != 1) {
      Say("   FAILED: Configure returned %ld, not 1 (OK)\n", static_cast<long>(result));
      dialogDone = false;
    } else if (dialogDone) {
      Say("   Configure returned 1.\n");
    }
  }
  // When the dialog part failed, the second table is not run at all, since its steps look for
  // changes that may not have been saved.
  const bool done = dialogDone && RunSteps(tour, AfterSteps);

  // The pictures are listed after a failed tour as well; those taken up to the failing step help
  // to find its cause.
  Say("\n== Screenshots of the tour\n");
  if (tour.Pictures.empty()) Say("   none were taken\n");
  for (const std::string& picture : tour.Pictures) Say("   %s\n", picture.c_str());
  Say(done ? "\nThe tour ran through.\n" : "\nThe tour did not run through.\n");
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever is thrown ends with a message and status 1, the same status as a failed step, so a
  // calling script need not tell the two apart.
  try {
    return RunTour(argc, argv);
  } catch (...) {
    std::fprintf(stderr, "dialog-tour: stopped by an unexpected error\n");
    return 1;
  }
}
