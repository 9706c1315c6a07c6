#include "ui/control_set_editor_win32.h"

#include "resources/resource.h"
#include "ui/action_editor_choices.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/timing_band_win32.h"

namespace {

struct ControlSetEditor {
  Action& Edited;
  const ControlSetList& Sets;
  // The index of the set the action belongs to, which the set list leaves out.
  int OwnerSetIndex;
  TimingRow Row;
};

// The set list means nothing while the mode is activation by focus.
void EnableSetList(HWND dialog) {
  const int mode = ComboGetSelection(GetDlgItem(dialog, IDC_CONTROL_SET_MODE));
  EnableWindow(GetDlgItem(dialog, IDC_CONTROL_SET_TARGET), SetListEnabled(mode) ? TRUE : FALSE);
}

void Open(ControlSetEditor& editor, HWND dialog) {
  const ControlSetChoice choice = ControlSetChoiceOf(editor.Edited, editor.OwnerSetIndex);
  HWND sets = GetDlgItem(dialog, IDC_CONTROL_SET_TARGET);
  HWND mode = GetDlgItem(dialog, IDC_CONTROL_SET_MODE);
  FillControlSetList(sets, editor.Sets, editor.OwnerSetIndex);
  FillControlSetModeList(mode);
  ComboSetSelection(mode, choice.ModePosition);
  ComboSetSelection(sets, choice.SetPosition);
  EnableSetList(dialog);
  OpenTimingBand(dialog, editor.Row, editor.Edited);
}

bool Store(ControlSetEditor& editor, HWND dialog) {
  const ControlSetChoice choice = {ComboGetSelection(GetDlgItem(dialog, IDC_CONTROL_SET_MODE)),
                                   ComboGetSelection(GetDlgItem(dialog, IDC_CONTROL_SET_TARGET))};
  if (!StoreControlSet(editor.Edited, choice, editor.OwnerSetIndex)) {
    RefuseInput(dialog, "Please select a control set.", "No control set selected", IDC_CONTROL_SET_TARGET);
    return false;
  }
  StoreTimingBand(dialog, editor.Row, editor.Edited);
  return true;
}

bool Command(ControlSetEditor&, HWND dialog, int control, int notification) {
  // Only a changed mode matters; a new choice of set is simply read when the user confirms.
  if (control != IDC_CONTROL_SET_MODE || notification != CBN_SELCHANGE) return false;
  EnableSetList(dialog);
  return true;
}

}  // namespace

bool EditControlSetAction(HWND owner, Action& action, const ControlSetList& sets, int ownerSetIndex, TimingRow row) {
  ControlSetEditor editor{action, sets, ownerSetIndex, row};
  return RunConfirmDialog<ControlSetEditor, Open, Store, Command>(owner, IDD_CONTROL_SET_EDITOR, editor);
}
