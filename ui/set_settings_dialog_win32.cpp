// Dialog 20109: the sequence timeout of a control set and when a sequence
// match keeps the button's own action from running.
#include "ui/set_settings_dialog_win32.h"

#include <cstdio>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "resources/resource.h"
#include "text/name_tables.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/set_dialog_rules.h"

namespace {

// Holds an index instead of a set pointer, so Open and Store each fetch the set through
// SetOrReport and must handle null themselves.
struct SetSettings {
  ControlSetList& Sets;
  int Index;
};

// The set is looked up at each step. When there is none the dialog says so
// and ends as confirmed, having changed nothing.
ControlSet* SetOrReport(SetSettings& state, HWND dialog) {
  ControlSet* set = state.Sets.GetItem(state.Index);
  if (set == nullptr) RefuseInput(dialog, "Control Set Error", "Invalid Control Set");
  return set;
}

void Open(SetSettings& state, HWND dialog) {
  const ControlSet* set = SetOrReport(state, dialog);
  if (set == nullptr) {
    EndDialog(dialog, 1);
    return;
  }
  char timeout[16];
  std::snprintf(timeout, sizeof timeout, "%u", static_cast<unsigned>(set->Sequences.Timeout));
  SetControlText(dialog, IDC_SET_SETTINGS_TIMEOUT, timeout);
  HWND modes = GetDlgItem(dialog, IDC_SET_SETTINGS_SUPPRESS);
  for (int mode = 0; mode < SuppressModeCount; ++mode) ComboAddString(modes, SuppressModeNames[mode]);
  ComboSetSelection(modes, SuppressPosition(set->Sequences.Suppress));
}

bool Store(SetSettings& state, HWND dialog) {
  ControlSet* set = SetOrReport(state, dialog);
  // Returning true lets the dialog close; false would keep it open over a set that cannot be
  // found.
  if (set == nullptr) return true;
  char* text = GetControlText(dialog, IDC_SET_SETTINGS_TIMEOUT);
  if (text == nullptr) {
    RefuseOutOfMemory(dialog);
    return false;
  }
  const TimeoutText timeout = ReadTimeoutText(text);
  // The result holds only a kind and a number, so the text can go before the switch and no refusal
  // has to release it.
  ReleaseString(text);
  switch (timeout.Kind) {
    case TimeoutTextKind::Empty:
      RefuseInput(dialog, "Please enter a timeout.", "No timeout specified", IDC_SET_SETTINGS_TIMEOUT);
      return false;
    case TimeoutTextKind::Invalid:
      RefuseInput(dialog, "Please enter a valid timeout.", "Timeout must be a positive number.",
                  IDC_SET_SETTINGS_TIMEOUT);
      return false;
    case TimeoutTextKind::Number:
      break;
  }
  // Both fields are written only after the timeout has been accepted, so a refused text leaves the
  // suppress mode unchanged too. A list position other than 1 or 2 is stored as Never.
  set->Sequences.Timeout = timeout.Milliseconds;
  set->Sequences.Suppress = SuppressOfPosition(ComboGetSelection(GetDlgItem(dialog, IDC_SET_SETTINGS_SUPPRESS)));
  return true;
}

}  // namespace

bool SetSettingsDialog(HWND owner, ControlSetList& sets, int index) {
  SetSettings state = {sets, index};
  return RunConfirmDialog<SetSettings, Open, Store>(owner, IDD_SET_SETTINGS, state);
}
