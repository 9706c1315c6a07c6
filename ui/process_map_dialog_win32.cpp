// Dialog 20106: the process map of the working copy as a table, the
// settings of what it is used for, and the note of a set change. Add, Edit
// and Delete change only the rows; OK makes the map exactly the rows, in
// their order, and takes the settings; Cancel leaves both as they were.
#include "ui/process_map_dialog_win32.h"

#include <cstdio>
#include <new>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "resources/resource.h"
#include "text/name_tables.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/process_edit_dialog_win32.h"
#include "ui/set_dialog_rules.h"

namespace {

struct ProcessMapDialog {
  ControlSetList& Sets;
};

// The texts of every row of the table, read back whole; owned until destruction.
class RowTexts {
 public:
  explicit RowTexts(HWND listView) : listView_(listView), count_(ListViewRowCount(listView)) {
    if (count_ < 0) count_ = 0;
    texts_ = new (std::nothrow) char*[2 * count_ + 1]();
    rows_ = new (std::nothrow) ProcessRowText[count_ + 1];
  }
  ~RowTexts() {
    if (texts_ != nullptr)
      for (int i = 0; i < 2 * count_; ++i) ReleaseString(texts_[i]);
    delete[] texts_;
    delete[] rows_;
  }
  RowTexts(const RowTexts&) = delete;
  RowTexts& operator=(const RowTexts&) = delete;

  // False when memory runs out.
  bool Read() {
    if (texts_ == nullptr || rows_ == nullptr) return false;
    for (int row = 0; row < count_; ++row) {
      char*& path = texts_[2 * row];
      char*& name = texts_[2 * row + 1];
      path = ListViewGetCell(listView_, row, 0);
      name = ListViewGetCell(listView_, row, 1);
      if (path == nullptr || name == nullptr) return false;
      rows_[row] = {path, name};
    }
    return true;
  }
  const ProcessRowText* Rows() const { return rows_; }
  std::size_t Count() const { return static_cast<std::size_t>(count_); }

 private:
  HWND listView_;
  int count_;
  char** texts_;  // per row: path, then set name
  ProcessRowText* rows_;
};

void Open(ProcessMapDialog& state, HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_PROCESS_LIST);
  // The columns' widths are those of a 96-DPI screen, grown with the scale
  // as the dialog's own size grows with its font.
  ListViewInsertColumn(list, 0, "Process", ScaledPixels(list, 290), LVCFMT_LEFT);
  ListViewInsertColumn(list, 1, "Control Set", ScaledPixels(list, 100), LVCFMT_CENTER);
  const ProcessMap& map = state.Sets.Processes;
  // A map of a thousand rows took most of a second to show when the list
  // grew and measured itself row by row.
  SetRedraw(list, false);
  ListViewReserveRows(list, map.Count);
  for (std::int32_t i = 0; i < map.Count; ++i) {
    const ProcessMapEntry* entry = map.GetItem(i);
    SetProcessRow(list, -1, entry->PathSuffix != nullptr ? entry->PathSuffix : "", entry->SetIndex, state.Sets);
  }
  SetRedraw(list, true);

  const ConfigSettings& settings = state.Sets.Settings;
  SetChecked(dialog, IDC_PROCESS_FOLLOW, settings.FollowForeground);
  HWND rules = GetDlgItem(dialog, IDC_PROCESS_NO_MATCH);
  for (int rule = 0; rule < NoMatchRuleCount; ++rule) ComboAddString(rules, NoMatchRuleNames[rule]);
  ComboSetSelection(rules, settings.WhenNothingMatches == NoMatchRule::KeepActive ? 1 : 0);
  SetChecked(dialog, IDC_PROCESS_NOTE, settings.NoteOnSetChange);
  char duration[16];
  std::snprintf(duration, sizeof duration, "%lu", static_cast<unsigned long>(settings.NoteDurationMs));
  SetControlText(dialog, IDC_PROCESS_NOTE_TIME, duration);
  EnableWindow(GetDlgItem(dialog, IDC_PROCESS_NOTE_TIME), settings.NoteOnSetChange);
}

// The selected row, or -1 after asking the user to choose one.
int SelectedRowOrReport(HWND dialog) {
  const int row = FirstSelectedRow(GetDlgItem(dialog, IDC_PROCESS_LIST), 0);
  if (row < 0) RefuseInput(dialog, "Please make a selection.", "No Selection");
  return row;
}

void OnEdit(const ProcessMapDialog& state, HWND dialog) {
  const int row = SelectedRowOrReport(dialog);
  if (row >= 0) OpenProcessEditDialog(dialog, row, state.Sets);
}

void OnDelete(HWND dialog) {
  const int row = SelectedRowOrReport(dialog);
  if (row < 0) return;
  if (MessageBoxA(dialog, "Are you sure you want to delete this module?", "Delete Item?", MB_YESNO | MB_ICONERROR) ==
      IDYES)
    ListViewDeleteRow(GetDlgItem(dialog, IDC_PROCESS_LIST), row);
}

bool Command(ProcessMapDialog& state, HWND dialog, int control, int notification) {
  if (notification != BN_CLICKED) return FALSE;
  switch (control) {
    case IDC_PROCESS_ADD:
      OpenProcessEditDialog(dialog, -1, state.Sets);
      return TRUE;
    case IDC_PROCESS_EDIT:
      OnEdit(state, dialog);
      return TRUE;
    case IDC_PROCESS_DELETE:
      OnDelete(dialog);
      return TRUE;
    case IDC_PROCESS_NOTE:
      // The time is asked for only while there is a note to time.
      EnableWindow(GetDlgItem(dialog, IDC_PROCESS_NOTE_TIME), IsChecked(dialog, IDC_PROCESS_NOTE));
      return TRUE;
    default:
      return FALSE;
  }
}

// The note's time from its edit; false after the refusal. While the note is
// off the time is not asked for, and a text that is no time keeps the one
// the settings hold.
bool ReadNoteDuration(HWND dialog, bool noteOn, std::uint32_t& duration) {
  char* text = GetControlText(dialog, IDC_PROCESS_NOTE_TIME);
  if (text == nullptr) {
    RefuseOutOfMemory(dialog);
    return false;
  }
  const TimeoutText read = ReadNoteDurationText(text);
  ReleaseString(text);
  if (read.Kind == TimeoutTextKind::Number) {
    duration = read.Milliseconds;
    return true;
  }
  if (!noteOn) return true;
  char refusal[80];
  std::snprintf(refusal, sizeof refusal, "Please enter a time from %lu to %lu milliseconds.",
                static_cast<unsigned long>(MinNoteDurationMs), static_cast<unsigned long>(MaxNoteDurationMs));
  RefuseInput(dialog, refusal, "Note time", IDC_PROCESS_NOTE_TIME);
  return false;
}

bool Store(ProcessMapDialog& state, HWND dialog) {
  const bool noteOn = IsChecked(dialog, IDC_PROCESS_NOTE);
  std::uint32_t duration = state.Sets.Settings.NoteDurationMs;
  // Checked before anything is taken, so that a refusal changes nothing.
  if (!ReadNoteDuration(dialog, noteOn, duration)) return false;
  RowTexts rows(GetDlgItem(dialog, IDC_PROCESS_LIST));
  // Out of memory: the map stays as it was and the rows stay on screen.
  if (!rows.Read() || !RebuildProcessMap(state.Sets, rows.Rows(), rows.Count())) {
    RefuseOutOfMemory(dialog);
    return false;
  }
  ConfigSettings& settings = state.Sets.Settings;
  settings.FollowForeground = IsChecked(dialog, IDC_PROCESS_FOLLOW);
  settings.WhenNothingMatches = ComboGetSelection(GetDlgItem(dialog, IDC_PROCESS_NO_MATCH)) == 1
                                    ? NoMatchRule::KeepActive
                                    : NoMatchRule::DefaultSet;
  settings.NoteOnSetChange = noteOn;
  settings.NoteDurationMs = duration;
  return true;
}

}  // namespace

bool OpenProcessMapDialog(HWND owner, ControlSetList& sets) {
  ProcessMapDialog state = {sets};
  return RunConfirmDialog<ProcessMapDialog, Open, Store, Command>(owner, IDD_PROCESS_MAP, state);
}
