// Dialog 20107: one row of the process table, a path suffix without a drive
// and the control set it chooses. The row is written only on OK.
#include "ui/process_edit_dialog_win32.h"

#include <commdlg.h>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "resources/resource.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/set_dialog_rules.h"

namespace {

// The open-file dialog's buffer; it starts with at most the first 259
// characters of the typed text.
constexpr DWORD PathBufferSize = 261;
constexpr int PathStartLength = 259;

struct ProcessEdit {
  int Row;                     // the row it edits, -1 for a new one
  HWND ListView;               // the table of the owning dialog
  const ControlSetList& Sets;  // the sets a row may choose
};

void Open(ProcessEdit& state, HWND dialog) {
  HWND sets = GetDlgItem(dialog, IDC_PROCESS_EDIT_SET);
  FillControlSetList(sets, state.Sets, -1);
  int position = 0;
  // A row index that names no row (-1: a new one) opens empty, on the default set.
  char* path = state.Row >= 0 && state.Row < ListViewRowCount(state.ListView)
                   ? ListViewGetCell(state.ListView, state.Row, 0)
                   : nullptr;
  SetControlText(dialog, IDC_PROCESS_EDIT_PATH, path);
  if (path != nullptr) {
    ReleaseString(path);
    char* name = ListViewGetCell(state.ListView, state.Row, 1);
    if (name != nullptr) {
      const std::int32_t found = state.Sets.FindByName(name);
      if (found >= 0) position = found;
      ReleaseString(name);
    }
  }
  ComboSetSelection(sets, position);
}

// The system's open-file dialog, starting from the typed text; the picked
// path comes back without its drive.
void OnBrowse(HWND dialog) {
  char file[PathBufferSize] = {};
  GetDlgItemTextA(dialog, IDC_PROCESS_EDIT_PATH, file, PathStartLength + 1);
  OPENFILENAMEA request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = dialog;
  request.lpstrFile = file;
  request.nMaxFile = PathBufferSize;
  request.Flags = OFN_DONTADDTORECENT;
  if (GetOpenFileNameA(&request)) SetControlText(dialog, IDC_PROCESS_EDIT_PATH, PathWithoutDrive(file));
}

bool Command(ProcessEdit&, HWND dialog, int control, int notification) {
  if (control != IDC_PROCESS_EDIT_BROWSE || notification != BN_CLICKED) return FALSE;
  OnBrowse(dialog);
  return TRUE;
}

bool Store(ProcessEdit& state, HWND dialog) {
  char* text = GetControlText(dialog, IDC_PROCESS_EDIT_PATH);
  if (text == nullptr) {
    RefuseOutOfMemory(dialog);
    return false;
  }
  // The system names a running program by its device path, which no drive
  // letter can match.
  if (HasColon(text)) {
    ReleaseString(text);
    RefuseInput(dialog, "Do not include a drive letter in your path.", "No Drive Letters", IDC_PROCESS_EDIT_PATH);
    return false;
  }
  const short position = static_cast<short>(ComboGetSelection(GetDlgItem(dialog, IDC_PROCESS_EDIT_SET)));
  SetProcessRow(state.ListView, state.Row, text, position, state.Sets);
  ReleaseString(text);
  return true;
}

}  // namespace

bool OpenProcessEditDialog(HWND owner, int row, const ControlSetList& sets) {
  ProcessEdit state = {row, GetDlgItem(owner, IDC_PROCESS_LIST), sets};
  return RunConfirmDialog<ProcessEdit, Open, Store, Command>(owner, IDD_PROCESS_EDIT, state);
}

void SetProcessRow(HWND listView, int row, const char* text, int setPosition, const ControlSetList& sets) {
  // A negative row goes after the last one.
  if (row < 0)
    row = ListViewInsertRow(listView, -1, text);
  else
    ListViewSetCell(listView, row, 0, text);
  if (row < 0) return;  // the table refused the new row
  const ControlSet* set = sets.GetItem(setPosition);
  ListViewSetCell(listView, row, 1, set == nullptr ? "Invalid Control Set" : set->Name);
}
