#include "ui/main_dialog_win32.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/owned_string.h"
#include "resources/resource.h"
#include "runtime/plugin_state.h"
#include "text/action_description.h"
#include "text/file_error_text.h"
#include "text/name_tables.h"
#include "text/sequence_text.h"
#include "ui/add_set_dialog_win32.h"
#include "ui/combo_lists_win32.h"
#include "ui/confirm_no_action_win32.h"
#include "ui/control_set_editor_win32.h"
#include "ui/controls_win32.h"
#include "ui/delete_set_dialog_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/keyboard_editor_win32.h"
#include "ui/main_page.h"
#include "ui/process_map_dialog_win32.h"
#include "ui/program_editor_win32.h"
#include "ui/set_settings_dialog_win32.h"
#include "ui/window_message_editor_win32.h"

namespace {

constexpr const char* SequenceErrorCaption = "Error in sequence at...";
constexpr char SaveFailedText[] =
    "The configuration could not be saved to \"%s\": %s. The changes are in use now, but they will be lost when "
    "the program closes.";
constexpr char DamagedKeptText[] =
    "The configuration file was damaged: Tobrelfin could not read all of it. The file as it was is kept as "
    "\"%s\".";
constexpr char UnreadKeptText[] =
    "The configuration file that Tobrelfin could not read before is kept as it was, as \"%s\".";
// Told when the dialog opens, before anything is saved.
constexpr char InUseAtOpenText[] =
    "The configuration file \"%s\" is in use by another program, so Tobrelfin could not read it. This dialog "
    "shows an empty configuration in its place. Close the other program (a backup, a sync client or a virus "
    "scanner may hold the file for a while) and open this dialog again to see your configuration; OK would "
    "replace the file only after asking.";
constexpr char UnreadAtOpenText[] =
    "The configuration file \"%s\" could not be read: %s. This dialog shows an empty configuration in its "
    "place; OK would replace the file only after asking.";
constexpr char DamagedAtOpenText[] =
    "The configuration file \"%s\" is damaged. Tobrelfin could read %s, which this dialog shows. OK will keep "
    "the file as it was beside it, under a name of its own (\"Tobrelfin.damaged.cfg\" or the like), before it "
    "saves.";
constexpr char SettingsDamagedAtOpenText[] =
    "The settings in the configuration file \"%s\" are damaged. Tobrelfin read every control set, which this "
    "dialog shows, and the settings of Edit Processes are back at their defaults. OK will keep the file as it was "
    "beside it, under a name of its own (\"Tobrelfin.damaged.cfg\" or the like), before it saves.";
constexpr char ReplaceUnreadText[] =
    "The configuration file \"%s\" has not been read: %s. OK puts the configuration shown here in its place, "
    "and the settings in that file would no longer be used (it is kept beside it as a copy if it can be read "
    "by then). Replace it?";
// Posted at opening: the state of the configuration file is told once the
// dialog shows.
constexpr UINT TellFileStateMessage = WM_APP + 2;
constexpr int ButtonPages = 9;
// Resource 101 has one row of controls per row of the page arithmetic, and
// the Buttons view's pages are the tabs the dialog makes for it.
static_assert(MAIN_ROW_COUNT == MainRowsPerPage, "resource 101 has as many rows as a page");
static_assert(ButtonPages == PageCount(ButtonEntryCount), "every button event has a page");
constexpr int RowColumns = 6;  // enabled, label, type, description, edit, sequence
// Posted after a refused change of page, view or set: puts the tabs and the
// set list back on what the rows show, once the control that moved is done.
constexpr UINT RestoreChoicesMessage = WM_APP + 1;

// What the dialog keeps besides its controls. Sequence texts and check states
// live in the row controls until ReadRow reads them back into the shown set.
struct MainDialog {
  MainDialog(ControlSetList& sets, const char* configPath, RecentPressesWords recentPresses)
      : Sets(sets), ConfigPath(configPath), RecentPresses(recentPresses) {}
  // The working copy the dialog edits (EditSets), handed in at open.
  ControlSetList& Sets;
  // The configuration file OK saves to (UTF-8), empty when there is none.
  const char* ConfigPath;
  // What "Recent presses..." shows; null when there is nothing to show.
  RecentPressesWords RecentPresses;
  // The set the rows show, and its index in Sets, which is its position in
  // the set list (a refused change of set selects it again). Written only by
  // ShowSet; null before the rows show a set and after the dialog ended.
  ControlSet* Shown = nullptr;
  int AcceptedSetIndex = 0;
  // The view and page the rows show, and how many page tabs there are. Set
  // only by ShowPage (and AddRow, which adds a tab): the tab controls can
  // move without the dialog's consent (arrow keys, TCM_SETCURFOCUS), so rows
  // are never mapped through them.
  MainView View = MainView::Buttons;
  int Page = 0;
  int PageCount = 0;
  // Whether the TCN_SELCHANGING just before read the rows back: only then
  // may the following TCN_SELCHANGE show another page.
  bool TabChangeRead = false;
  // Set while the dialog writes row texts itself: EN_CHANGE from those is
  // not typing.
  bool Filling = false;
  // A row whose sequence text could not be shown (memory ran out) keeps its
  // buttons when read back, until the user types into it.
  bool TextUnshown[MainRowsPerPage] = {};
  // The controls, looked up once at WM_INITDIALOG: under Wine every lookup
  // by id asks the server for the list of all the dialog's children, and a
  // page switch made hundreds of them.
  HWND SetList = nullptr, Types = nullptr, Pages = nullptr, Learn = nullptr;
  HWND Rows[RowColumns][MainRowsPerPage] = {};
};

// Each column of rows has its block of ids, the row added to the block's first.
constexpr int FirstRowId = IDC_MAIN_ROW_ENABLED, RowIdStep = IDC_MAIN_ROW_LABEL - IDC_MAIN_ROW_ENABLED;
static_assert(IDC_MAIN_ROW_SEQUENCE == FirstRowId + (RowColumns - 1) * RowIdStep);

// Where the table keeps control `id`: null for a control it does not keep.
template <typename State>
auto SlotOf(State& state, int id) -> decltype(&state.SetList) {
  switch (id) {
    case IDC_MAIN_SET_LIST:
      return &state.SetList;
    case IDC_MAIN_TYPES_TAB:
      return &state.Types;
    case IDC_MAIN_PAGES_TAB:
      return &state.Pages;
    case IDC_MAIN_LEARN:
      return &state.Learn;
    default:
      break;
  }
  const int column = (id - FirstRowId) / RowIdStep, row = (id - FirstRowId) % RowIdStep;
  if (id >= FirstRowId && column < RowColumns && row < MainRowsPerPage) return &state.Rows[column][row];
  return nullptr;
}

struct Lookup {
  MainDialog& State;
  HWND Dialog;
};

BOOL CALLBACK TakeControl(HWND control, LPARAM parameter) {
  Lookup& lookup = *reinterpret_cast<Lookup*>(parameter);
  // The dialog's own controls only, not a tab's arrows.
  if (GetParent(control) == lookup.Dialog)
    if (HWND* slot = SlotOf(lookup.State, GetDlgCtrlID(control))) *slot = control;
  return TRUE;
}

// One walk over the children: under Wine each lookup by id lists them all
// again (129 lookups took 15-20 ms at open, the walk 8-10 ms).
void LookUpControls(MainDialog& state, HWND dialog) {
  Lookup lookup = {state, dialog};
  EnumChildWindows(dialog, TakeControl, reinterpret_cast<LPARAM>(&lookup));
}

HWND Item(const MainDialog& state, HWND dialog, int id) {
  const HWND* slot = SlotOf(state, id);
  return slot != nullptr && *slot != nullptr ? *slot : GetDlgItem(dialog, id);
}

// The Types tab's item of a view.
int ViewTab(MainView view) { return view == MainView::Sequences ? 1 : 0; }

bool OnLastPage(const MainDialog& state) { return state.Page >= state.PageCount - 1; }

std::int64_t RowEntryOf(const MainDialog& state, int row) { return RowEntry(state.Page, row); }

int LastShownRow(const MainDialog& state, HWND dialog, bool skipOne) {
  bool shown[MainRowsPerPage];
  for (int row = 0; row < MainRowsPerPage; ++row)
    shown[row] = IsWindowShown(Item(state, dialog, IDC_MAIN_ROW_ENABLED + row));
  return LastVisibleRow(OnLastPage(state), shown, skipOne);
}

// Puts the tabs and the set list back on what the rows show.
void RestoreChoices(const MainDialog& state, HWND dialog) {
  HWND types = Item(state, dialog, IDC_MAIN_TYPES_TAB);
  HWND pages = Item(state, dialog, IDC_MAIN_PAGES_TAB);
  HWND sets = Item(state, dialog, IDC_MAIN_SET_LIST);
  if (TabGetSelection(types) != ViewTab(state.View)) TabSetSelection(types, ViewTab(state.View));
  if (TabGetSelection(pages) != state.Page) TabSetSelection(pages, state.Page);
  if (ComboGetSelection(sets) != state.AcceptedSetIndex) ComboSetSelection(sets, state.AcceptedSetIndex);
}

// After a refusal: at once, and again once the control that moved has
// finished with the input that moved it.
void RefuseChoice(const MainDialog& state, HWND dialog) {
  RestoreChoices(state, dialog);
  PostMessageA(dialog, RestoreChoicesMessage, 0, 0);
}

// Shows or hides the controls of one row, touching only those that change:
// a page switch then costs only what differs. The batch hides and shows them
// all at once.
void ShowRow(const MainDialog& state, HWND dialog, ShowBatch& batch, int row, MainView view, bool shown) {
  batch.Show(Item(state, dialog, IDC_MAIN_ROW_ENABLED + row), shown);
  batch.Show(Item(state, dialog, IDC_MAIN_ROW_LABEL + row), shown && view == MainView::Buttons);
  batch.Show(Item(state, dialog, IDC_MAIN_ROW_SEQUENCE + row), shown && view == MainView::Sequences);
  batch.Show(Item(state, dialog, IDC_MAIN_ROW_ACTION_TYPE + row), shown);
  batch.Show(Item(state, dialog, IDC_MAIN_ROW_DESCRIPTION + row), shown);
  batch.Show(Item(state, dialog, IDC_MAIN_ROW_EDIT + row), shown);
}

bool AppendPageTab(HWND tabs) {
  char text[32];
  std::snprintf(text, sizeof text, "Page %d", TabCount(tabs) + 1);
  return TabAppend(tabs, text) >= 0;
}

// The one writer of the shown set: the rows show set `index` of the list
// (NoSet: none, once the dialog ends), and the process-wide EditedSet
// follows it.
constexpr int NoSet = -1;
void ShowSet(MainDialog& state, int index) {
  state.Shown = state.Sets.GetItem(index);
  state.AcceptedSetIndex = state.Shown != nullptr ? index : 0;
  EditedSet = state.Shown;
}

// A page switch changes only the descriptions that differ.
void DescribeIfChanged(HWND control, const Action& action, MainView view, std::int64_t entry,
                       const ControlSetList& sets) {
  char text[ActionDescriptionSize];
  ComposeRowDescription(action, view, entry, sets, text, sizeof text);
  SetTextIfChanged(control, text);
}

// Shows entry `entry` of `set` in row `row`; `sets` names the sets its
// description mentions.
void FillRow(MainDialog& state, HWND dialog, const ControlSetList& sets, const ControlSet& set, int row,
             std::int64_t entry) {
  const MainView view = state.View;
  const Action blank;
  const Action* action = EntryAction(set, view, entry);
  state.Filling = true;
  if (view == MainView::Buttons) {
    char label[64];
    FormatButtonLabel(entry, label, sizeof label);
    SetTextIfChanged(Item(state, dialog, IDC_MAIN_ROW_LABEL + row), label);
    state.TextUnshown[row] = false;
  } else {
    const Sequence* sequence = set.Sequences.GetItem(static_cast<std::uint32_t>(entry));
    char* text = sequence != nullptr ? FormatSequence(*sequence) : nullptr;
    SetTextIfChanged(Item(state, dialog, IDC_MAIN_ROW_SEQUENCE + row), text);
    state.TextUnshown[row] = sequence != nullptr && text == nullptr;
    ReleaseString(text);
  }
  state.Filling = false;
  if (action == nullptr) action = &blank;
  SetCheckedIfChanged(Item(state, dialog, IDC_MAIN_ROW_ENABLED + row), action->IsEnabled());
  ComboSelectIfChanged(Item(state, dialog, IDC_MAIN_ROW_ACTION_TYPE + row), ActionTypePosition(action->Type));
  DescribeIfChanged(Item(state, dialog, IDC_MAIN_ROW_DESCRIPTION + row), *action, view, entry, sets);
}

// Shows page `page` of `view` of `set`; with `rebuild`, the view's page tabs
// are made anew and page 1 is shown. The only place that says which page the
// rows show.
void ShowPage(MainDialog& state, HWND dialog, const ControlSetList& sets, ControlSet& set, MainView view, int page,
              bool rebuild) {
  HWND pages = Item(state, dialog, IDC_MAIN_PAGES_TAB);
  if (rebuild) set.Sequences.Compact();
  const std::int64_t entries = EntryCount(view, set.Sequences.Count);
  if (rebuild) {
    const std::int64_t wanted = PageCount(entries);
    while (TabCount(pages) > wanted && TabDelete(pages, TabCount(pages) - 1)) {
    }
    while (TabCount(pages) < wanted && AppendPageTab(pages)) {
    }
    page = 0;
  }
  state.View = view;
  state.PageCount = TabCount(pages);
  state.Page = page >= state.PageCount ? state.PageCount - 1 : page;
  if (state.Page < 0) state.Page = 0;
  RestoreChoices(state, dialog);
  const int shown = RowsShown(entries, state.Page);
  ShowBatch batch;
  for (int row = 0; row < MainRowsPerPage; ++row) {
    if (row < shown) FillRow(state, dialog, sets, set, row, RowEntry(state.Page, row));
    ShowRow(state, dialog, batch, row, view, row < shown);
  }
  batch.Apply();
  // A change asked for by a message (not by a click or a key, which leave
  // the focus where they were) may hide the control that has the focus: it
  // goes to the page tabs, beside the rows, rather than into nothing.
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(dialog, focus) && !IsWindowVisible(focus))
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(state, dialog, IDC_MAIN_PAGES_TAB)), TRUE);
}

// Whether a row that does not read back is told in a message box, or only
// refused (a page turned by learning from the remote: its user may not be
// looking at the screen).
enum class Refusal { Told, Quiet };

// Reads row `row` back into entry `entry` of `set`; false, after telling the
// user, when its sequence text does not read or memory runs out.
bool ReadRow(MainDialog& state, HWND dialog, ControlSet& set, int row, std::int64_t entry,
             Refusal refusal = Refusal::Told) {
  const MainView view = state.View;
  char* text = nullptr;
  if (view == MainView::Sequences && !state.TextUnshown[row]) {
    text = GetWindowTextCopy(Item(state, dialog, IDC_MAIN_ROW_SEQUENCE + row));
    if (text == nullptr) {
      if (refusal == Refusal::Told) RefuseOutOfMemory(dialog);
      return false;
    }
  }
  const char* rest = nullptr;
  const RowRead result =
      ReadRowInto(set, view, entry, text, IsButtonChecked(Item(state, dialog, IDC_MAIN_ROW_ENABLED + row)), &rest);
  if (result == RowRead::BadSequence && refusal == Refusal::Told) {
    char quote[SequenceQuoteSize];
    QuoteSequenceRest(rest, quote);
    RefuseInput(dialog, quote, SequenceErrorCaption, IDC_MAIN_ROW_SEQUENCE + row);
  }
  if (result == RowRead::OutOfMemory && refusal == Refusal::Told) RefuseOutOfMemory(dialog);
  ReleaseString(text);  // after the message, which shows part of it
  return result == RowRead::Read;
}

// Reads back every shown row of the page into `set`, but the blank row.
bool ValidatePage(MainDialog& state, HWND dialog, ControlSet& set, Refusal refusal = Refusal::Told) {
  const int last = LastShownRow(state, dialog, state.View == MainView::Sequences);
  for (int row = 0; row <= last; ++row)
    if (!ReadRow(state, dialog, set, row, RowEntryOf(state, row), refusal)) return false;
  return true;
}

// After a sequence was appended for the blank row: the row below becomes
// the blank row, or a full page gets a page tab for it (the page stays).
void AddRow(MainDialog& state, HWND dialog) {
  const int last = LastShownRow(state, dialog, false);
  if (last < MainRowsPerPage - 1) {
    ShowBatch batch;
    ShowRow(state, dialog, batch, last + 1, MainView::Sequences, true);
    batch.Apply();
  } else if (AppendPageTab(Item(state, dialog, IDC_MAIN_PAGES_TAB)))
    ++state.PageCount;
}

// Opens the editor of type `type` on the Action of row `row` of `set`, whose
// entry exists (ReadRow ran first); `sets` is the list a Control Set action
// chooses from. True when the editor rewrote the Action.
// A Pushed or Held row's editor also offers when its entry runs.
bool EditAction(const MainDialog& state, HWND dialog, const ControlSetList& sets, ControlSet& set, int row, int type) {
  const std::int64_t entry = RowEntryOf(state, row);
  Action* action = EntryAction(set, state.View, entry);
  if (action == nullptr) return false;
  const TimingRow timing = RowTiming(state.View, entry);
  bool edited = false;
  switch (static_cast<ActionType>(type)) {
    case ActionType::NoAction:
      edited = ConfirmNoAction(dialog, *action);
      break;
    case ActionType::RunProgram:
      edited = EditProgramAction(dialog, *action, timing);
      break;
    case ActionType::UseKeyboard:
      edited = EditKeyboardAction(dialog, *action, timing);
      break;
    case ActionType::ControlSetAction:
      edited = EditControlSetAction(dialog, *action, sets, state.AcceptedSetIndex, timing);
      break;
    case ActionType::WindowMessage:
      edited = EditWindowMessageAction(dialog, *action, timing);
      break;
    case ActionType::UseMouse:  // no editor
      return false;
  }
  // The unknown types have no editor either: edited stays false.
  if (edited) DescribeIfChanged(Item(state, dialog, IDC_MAIN_ROW_DESCRIPTION + row), *action, state.View, entry, sets);
  return edited;
}

// Whether the dialog has the configuration file's state to tell as it opens
// (TellFileState): a file it could not read, or damage not yet kept aside.
bool FileStateToTell() {
  return ConfigState == ConfigFileState::Unread ||
         ((ConfigState == ConfigFileState::Damaged || ConfigState == ConfigFileState::SettingsDamaged) &&
          ConfigKeptAsidePending);
}

INT_PTR OnInit(MainDialog& state, HWND dialog) {
  LookUpControls(state, dialog);
  // A file another program held at start-up is looked at again: the lock
  // may have gone, and then the dialog shows the user's configuration.
  RereadUnreadConfiguration();
  if (FileStateToTell()) PostMessageA(dialog, TellFileStateMessage, 0, 0);
  // The dialog opens on the active set.
  ShowSet(state, ActiveSetIndex());
  if (state.Shown == nullptr) {
    // The working copy lost step with the live list (memory ran out in a
    // copy): show what it has.
    ShowSet(state, state.Sets.GetItem(state.Sets.Current) != nullptr ? state.Sets.Current : 0);
  }
  if (state.Shown == nullptr) {
    RefuseOutOfMemory(dialog);
    EndDialog(dialog, 0);
    return TRUE;
  }
  HWND sets = Item(state, dialog, IDC_MAIN_SET_LIST);
  FillControlSetList(sets, state.Sets, -1);
  ComboSetSelection(sets, state.AcceptedSetIndex);
  for (int row = 0; row < MainRowsPerPage; ++row)
    AddComboStrings(Item(state, dialog, IDC_MAIN_ROW_ACTION_TYPE + row), ActionTypeNames, ActionTypeCount);
  HWND types = Item(state, dialog, IDC_MAIN_TYPES_TAB);
  TabAppend(types, "Buttons");
  TabAppend(types, "Sequences");
  HWND pages = Item(state, dialog, IDC_MAIN_PAGES_TAB);
  for (int page = 0; page < ButtonPages; ++page) AppendPageTab(pages);
  if (state.RecentPresses == nullptr) EnableWindow(GetDlgItem(dialog, IDC_MAIN_RECENT_PRESSES), FALSE);
  ShowPage(state, dialog, state.Sets, *state.Shown, MainView::Buttons, 0, true);
  // Learning from the remote from the start: a press from here on shows its
  // row, and one under way has run before.
  SetButtonChecked(Item(state, dialog, IDC_MAIN_LEARN), true);
  SetLearningWindow(reinterpret_cast<Desktop::Window>(dialog));
  return TRUE;
}

void OnSetChosen(MainDialog& state, HWND dialog) {
  HWND sets = Item(state, dialog, IDC_MAIN_SET_LIST);
  const int chosen = ComboGetSelection(sets);
  if (state.Sets.GetItem(chosen) == nullptr || !ValidatePage(state, dialog, *state.Shown)) {
    RefuseChoice(state, dialog);
    return;
  }
  ShowSet(state, chosen);
  ShowPage(state, dialog, state.Sets, *state.Shown, state.View, 0, true);
}

void OnActionTypeChosen(MainDialog& state, HWND dialog, int row) {
  ControlSet& set = *state.Shown;
  const std::int64_t entry = RowEntryOf(state, row);
  HWND list = Item(state, dialog, IDC_MAIN_ROW_ACTION_TYPE + row);
  if (ReadRow(state, dialog, set, row, entry) &&
      EditAction(state, dialog, state.Sets, set, row, ComboGetSelection(list)))
    return;
  const Action* stored = EntryAction(set, state.View, entry);
  ComboSetSelection(list, ActionTypePosition(stored != nullptr ? stored->Type : ActionType::NoAction));
}

void OnEditClicked(MainDialog& state, HWND dialog, int row) {
  ControlSet& set = *state.Shown;
  const std::int64_t entry = RowEntryOf(state, row);
  if (!ReadRow(state, dialog, set, row, entry)) return;
  if (const Action* action = EntryAction(set, state.View, entry))
    EditAction(state, dialog, state.Sets, set, row, static_cast<int>(action->Type));
}

// Typing into the blank row gives it a sequence of its own in `set` and shows
// a new blank row below it (or a new page tab when the page is full).
void OnSequenceTextChanged(MainDialog& state, HWND dialog, const ControlSetList& sets, ControlSet& set, int row) {
  if (state.Filling) return;
  state.TextUnshown[row] = false;
  if (state.View != MainView::Sequences || !OnLastPage(state) || row != LastShownRow(state, dialog, false)) return;
  if (set.Sequences.Append() == nullptr) {
    RefuseOutOfMemory(dialog);
    return;
  }
  if (row < MainRowsPerPage - 1) FillRow(state, dialog, sets, set, row + 1, RowEntryOf(state, row + 1));
  AddRow(state, dialog);
}

// The check box: ticked, the remote's events come to the dialog; unticked,
// they run as they do without it.
void OnLearnClicked(const MainDialog& state, HWND dialog) {
  const bool learning = IsButtonChecked(Item(state, dialog, IDC_MAIN_LEARN));
  SetLearningWindow(learning ? reinterpret_cast<Desktop::Window>(dialog) : 0);
}

// Buttons view: the row of the entry the event would run gets the focus on
// its action list, so that an action is chosen at once by keyboard; the
// page turns to it as a click on its tab would, but a page that does not
// read back stays, with a beep and no box.
void ShowLearnedRow(MainDialog& state, HWND dialog, std::uint32_t button, std::uint32_t event) {
  const std::int64_t entry = LearnedEntry(button, event);
  if (entry < 0) return;
  const int page = static_cast<int>(EntryPage(entry));
  if (page != state.Page) {
    if (page >= state.PageCount || !ValidatePage(state, dialog, *state.Shown, Refusal::Quiet)) {
      MessageBeep(MB_ICONWARNING);
      return;
    }
    ShowPage(state, dialog, state.Sets, *state.Shown, state.View, page, false);
  }
  HWND list = Item(state, dialog, IDC_MAIN_ROW_ACTION_TYPE + EntryRow(entry));
  SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
}

// Sequences view: a push adds its button to the sequence edit that has the
// focus, as typing its name would (the blank row then gets a sequence of its
// own); without such an edit it does nothing.
void AppendLearnedPush(const MainDialog& state, HWND dialog, std::uint32_t button, std::uint32_t event) {
  const int code = LearnedSequenceButton(button, event);
  if (code == NoLearnedButton) return;
  HWND focus = GetFocus();
  int row = 0;
  while (row < MainRowsPerPage && Item(state, dialog, IDC_MAIN_ROW_SEQUENCE + row) != focus) ++row;
  if (focus == nullptr || row == MainRowsPerPage || !IsWindowShown(focus)) return;
  char* text = GetWindowTextCopy(focus);
  char* joined = text != nullptr ? AppendLearnedButton(text, static_cast<ButtonCode>(code)) : nullptr;
  ReleaseString(text);
  if (joined == nullptr) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  SetWindowTextA(focus, joined);  // EN_CHANGE, as typing raises it
  const LPARAM end = static_cast<LPARAM>(std::strlen(joined));
  SendMessageA(focus, EM_SETSEL, static_cast<WPARAM>(end), end);
  ReleaseString(joined);
}

// A button event HandleKey posted while the dialog learns. Taken only while
// the dialog itself takes input: a sub-dialog or message box of its own
// disables it (a posted message is dispatched inside those too), and the
// box may have been unticked since the event was posted.
void OnLearned(MainDialog& state, HWND dialog, std::uint32_t button, std::uint32_t event) {
  if (state.Shown == nullptr || !IsWindowEnabled(dialog) || !IsButtonChecked(Item(state, dialog, IDC_MAIN_LEARN)))
    return;
  if (state.View == MainView::Buttons)
    ShowLearnedRow(state, dialog, button, event);
  else
    AppendLearnedPush(state, dialog, button, event);
}

void OnNewSet(MainDialog& state, HWND dialog) {
  const std::int32_t before = state.Sets.Count;
  if (AddSetDialog(dialog, state.Sets) && state.Sets.Count > before)
    ComboAddString(Item(state, dialog, IDC_MAIN_SET_LIST), state.Sets.GetItem(state.Sets.Count - 1)->Name);
}

void OnDeleteSet(MainDialog& state, HWND dialog) {
  HWND sets = Item(state, dialog, IDC_MAIN_SET_LIST);
  const int deleted = state.AcceptedSetIndex;
  if (!DeleteSetDialog(dialog, state.Sets, deleted)) return;
  // The set before takes its place; "Default" is never deleted, so there is one.
  const int shown = state.Sets.GetItem(deleted - 1) != nullptr ? deleted - 1 : 0;
  ComboDeleteString(sets, deleted);
  ComboSetSelection(sets, shown);
  ShowSet(state, shown);
  ShowPage(state, dialog, state.Sets, *state.Shown, state.View, 0, true);
}

// Room for the longest message: a path, a reason and a list of set names.
constexpr std::size_t MessageSize = 1024 + 2 * ConfigPathSize;

// A message naming a path (UTF-8) and a detail; the answer of its box.
int ShowPathMessage(HWND dialog, const char* format, const char* path, UINT flags, const char* detail = "") {
  char text[MessageSize];
  std::snprintf(text, sizeof text, format, path, detail);
  return AskUtf8Message(dialog, text, flags);
}

const char* ShownPath(const MainDialog& state) {
  return state.ConfigPath[0] != '\0' ? state.ConfigPath : "the AppData folder";
}

void ReportSaveFailure(const MainDialog& state, HWND dialog, int reason) {
  ShowPathMessage(dialog, SaveFailedText, ShownPath(state), MB_OK | MB_ICONERROR, FileErrorWords(reason));
}

// Why the file was not read, as the end of a sentence.
void UnreadReason(char* out, std::size_t size) {
  if (ConfigReadError == EBUSY)
    std::snprintf(out, size, "it was in use by another program when Tobrelfin started and when this dialog opened");
  else
    std::snprintf(out, size, "it could not be read (%s)", FileErrorWords(ConfigReadError));
}

// "2 of its control sets (\"Default\", \"Media\")", the names cut short
// when there are many.
void SetsReadText(char* out, std::size_t size) {
  if (ConfigSetsRead <= 0) {
    std::snprintf(out, size, "none of its control sets; the empty \"Default\" set stands in for them");
    return;
  }
  int at = std::snprintf(out, size, "%ld of its control sets (", static_cast<long>(ConfigSetsRead));
  for (std::int32_t i = 0; i < ConfigSetsRead && at > 0 && static_cast<std::size_t>(at) < size; ++i) {
    const ControlSet* set = LiveSets.GetItem(i);
    const char* name = set != nullptr && set->Name != nullptr ? set->Name : "";
    if (at > 400) {
      at += std::snprintf(out + at, size - static_cast<std::size_t>(at), ", ...");
      break;
    }
    at += std::snprintf(out + at, size - static_cast<std::size_t>(at), "%s\"%s\"", i > 0 ? ", " : "", name);
  }
  if (at > 0 && static_cast<std::size_t>(at) < size) std::snprintf(out + at, size - static_cast<std::size_t>(at), ")");
}

// At opening: a file that could not be read, or that is damaged, is told
// before the user changes anything.
void TellFileState(const MainDialog& state, HWND dialog) {
  if (!FileStateToTell()) return;
  char detail[600];
  // The posted message comes before the modal loop shows the dialog: the
  // box stands in front of the dialog it is about, not alone.
  if (!IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
  }
  if (ConfigState == ConfigFileState::Unread) {
    if (ConfigReadError == EBUSY)
      ShowPathMessage(dialog, InUseAtOpenText, ShownPath(state), MB_OK | MB_ICONWARNING);
    else
      ShowPathMessage(dialog, UnreadAtOpenText, ShownPath(state), MB_OK | MB_ICONWARNING,
                      FileErrorWords(ConfigReadError));
  } else if (ConfigState == ConfigFileState::Damaged) {
    SetsReadText(detail, sizeof detail);
    ShowPathMessage(dialog, DamagedAtOpenText, ShownPath(state), MB_OK | MB_ICONWARNING, detail);
  } else {
    ShowPathMessage(dialog, SettingsDamagedAtOpenText, ShownPath(state), MB_OK | MB_ICONWARNING);
  }
}

// OK over a file that was never read replaces it only when the user says so.
bool ConfirmReplacingUnread(const MainDialog& state, HWND dialog) {
  if (ConfigState != ConfigFileState::Unread) return true;
  char reason[200];
  UnreadReason(reason, sizeof reason);
  return ShowPathMessage(dialog, ReplaceUnreadText, ShownPath(state), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
                         reason) == IDYES;
}

// The working copy becomes the live list, with the shown set current, and
// is saved.
void OnOk(MainDialog& state, HWND dialog) {
  // OK taken inside a press on this thread (its action pumped messages)
  // would replace the sets that press runs on: it is refused, and the next
  // click, after the press, is taken.
  if (PressInProgressHere()) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  if (!ValidatePage(state, dialog, *state.Shown)) return;
  // The file that was not read is asked about first; No keeps the dialog open.
  if (!ConfirmReplacingUnread(state, dialog)) return;
  state.Shown->Sequences.Compact();
  EditSets.SetCurrent(state.AcceptedSetIndex);
  if (!CommitEditSets()) {
    // Nothing is committed; the compacted page is shown again.
    RefuseOutOfMemory(dialog);
    ShowPage(state, dialog, state.Sets, *state.Shown, state.View, 0, true);
    return;
  }
  // The changes are in use from here on, saved or not; a failed save is
  // said, so that nobody believes it kept them.
  char* kept = nullptr;
  const bool wasUnread = ConfigState == ConfigFileState::Unread;
  const bool saved = SaveLiveSets(state.ConfigPath, kept);
  const int reason = saved ? 0 : errno;
  if (kept != nullptr)
    ShowPathMessage(dialog, wasUnread ? UnreadKeptText : DamagedKeptText, kept, MB_OK | MB_ICONINFORMATION);
  delete[] kept;
  if (!saved) ReportSaveFailure(state, dialog, reason);
  // Learning lasts through the messages above: a press meanwhile runs nothing.
  SetLearningWindow(0);
  ShowSet(state, NoSet);
  EndDialog(dialog, 1);
}

// The working copy goes back to the live list.
void OnCancel(MainDialog& state, HWND dialog) {
  if (!RevertEditSets()) {
    // The working copy keeps the changes; closing now would show them again
    // at the next opening as if they had been kept.
    RefuseOutOfMemory(dialog);
    return;
  }
  SetLearningWindow(0);
  ShowSet(state, NoSet);
  EndDialog(dialog, 0);
}

// Between first and first + MainRowsPerPage - 1: the row, else -1.
int RowOf(int id, int first) { return (id >= first && id < first + MainRowsPerPage) ? id - first : -1; }

INT_PTR OnCommand(MainDialog& state, HWND dialog, int id, int code) {
  if (code == BN_CLICKED) {
    switch (id) {
      case IDOK:
        OnOk(state, dialog);
        return TRUE;
      case IDCANCEL:
        OnCancel(state, dialog);
        return TRUE;
      case IDC_MAIN_NEW_SET:
        OnNewSet(state, dialog);
        return TRUE;
      case IDC_MAIN_DELETE_SET:
        OnDeleteSet(state, dialog);
        return TRUE;
      case IDC_MAIN_EDIT_PROCESSES:
        OpenProcessMapDialog(dialog, state.Sets);
        return TRUE;
      case IDC_MAIN_SETTINGS:
        SetSettingsDialog(dialog, state.Sets, state.AcceptedSetIndex);
        return TRUE;
      case IDC_MAIN_LEARN:
        OnLearnClicked(state, dialog);
        return TRUE;
      case IDC_MAIN_RECENT_PRESSES:
        // Reads nothing of the page: it only shows what presses did.
        ShowRecentPresses(dialog, state.RecentPresses);
        return TRUE;
    }
    if (const int row = RowOf(id, IDC_MAIN_ROW_EDIT); row >= 0) {
      OnEditClicked(state, dialog, row);
      return TRUE;
    }
    return FALSE;
  }
  if (code == CBN_SELCHANGE) {
    if (id == IDC_MAIN_SET_LIST) {
      OnSetChosen(state, dialog);
      return TRUE;
    }
    if (const int row = RowOf(id, IDC_MAIN_ROW_ACTION_TYPE); row >= 0) {
      OnActionTypeChosen(state, dialog, row);
      return TRUE;
    }
    return FALSE;
  }
  if (code == EN_CHANGE) {
    if (const int row = RowOf(id, IDC_MAIN_ROW_SEQUENCE); row >= 0) {
      OnSequenceTextChanged(state, dialog, state.Sets, *state.Shown, row);
      return TRUE;
    }
  }
  return FALSE;
}

// A tab change that would leave a bad sequence text behind is refused in
// TCN_SELCHANGING, after the message. A click honours that; the arrow keys
// and TCM_SETCURFOCUS move the tab regardless, so the tab is put back.
INT_PTR OnTabChanging(MainDialog& state, HWND dialog) {
  state.TabChangeRead = ValidatePage(state, dialog, *state.Shown);
  if (!state.TabChangeRead) RefuseChoice(state, dialog);
  return DialogAnswer(dialog, state.TabChangeRead ? FALSE : TRUE);
}

// The tab's new item is shown only when the rows were read back just before.
void OnTabChanged(MainDialog& state, HWND dialog, bool typesTab) {
  HWND tab = Item(state, dialog, typesTab ? IDC_MAIN_TYPES_TAB : IDC_MAIN_PAGES_TAB);
  const int chosen = TabGetSelection(tab);
  const bool read = state.TabChangeRead;
  state.TabChangeRead = false;
  const bool moved = typesTab ? chosen != ViewTab(state.View) : chosen != state.Page;
  if (!moved) return;
  if (chosen < 0 || (!read && !ValidatePage(state, dialog, *state.Shown))) {
    RefuseChoice(state, dialog);
    return;
  }
  if (typesTab)
    ShowPage(state, dialog, state.Sets, *state.Shown, chosen == 1 ? MainView::Sequences : MainView::Buttons, 0, true);
  else
    ShowPage(state, dialog, state.Sets, *state.Shown, state.View, chosen, false);
}

INT_PTR OnNotify(MainDialog& state, HWND dialog, const NMHDR& header) {
  if (header.idFrom != IDC_MAIN_PAGES_TAB && header.idFrom != IDC_MAIN_TYPES_TAB) return FALSE;
  if (header.code == TCN_SELCHANGING) return OnTabChanging(state, dialog);
  if (header.code == TCN_SELCHANGE) {
    OnTabChanged(state, dialog, header.idFrom == IDC_MAIN_TYPES_TAB);
    return TRUE;
  }
  return FALSE;
}

INT_PTR HandleMainDialog(MainDialog& state, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInit(state, dialog);
    case WM_COMMAND:
      return OnCommand(state, dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
      return OnNotify(state, dialog, *reinterpret_cast<const NMHDR*>(lParam));
    case RestoreChoicesMessage:
      RestoreChoices(state, dialog);
      return TRUE;
    case TellFileStateMessage:
      TellFileState(state, dialog);
      return TRUE;
    case LearnMessage:
      OnLearned(state, dialog, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
      return TRUE;
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// Something below threw: the working copy goes back to the live list, whole,
// and the dialog ends as a Cancel.
void AbandonMainDialog(MainDialog& state, HWND) {
  SetLearningWindow(0);
  RevertEditSets();
  ShowSet(state, NoSet);
}

}  // namespace

int OpenMainDialog(HWND owner, const char* configPath, RecentPressesWords recentPresses) {
  MainDialog state(EditSets, configPath != nullptr ? configPath : "", recentPresses);
  const INT_PTR result = RunFramedDialog<MainDialog, HandleMainDialog, AbandonMainDialog>(owner, IDD_MAIN, state);
  // However the dialog went (its owner destroyed, say), presses run again.
  SetLearningWindow(0);
  return result == -1 ? -1 : result == 1 ? 1 : 0;
}
