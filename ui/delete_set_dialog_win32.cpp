// Dialog 20104: asks before deleting a control set and chooses the set that
// takes over the references to it.
#include "ui/delete_set_dialog_win32.h"

#include "model/control_set_list.h"
#include "resources/resource.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/set_dialog_rules.h"
#include "ui/set_positions.h"

namespace {

struct DeleteSet {
  ControlSetList& Sets;
  int Doomed;  // 1 or more, below Sets.Count
};

void Open(DeleteSet& state, HWND dialog) {
  HWND replacements = GetDlgItem(dialog, IDC_DELETE_SET_REPLACEMENT);
  FillControlSetList(replacements, state.Sets, state.Doomed);
  ComboSetSelection(replacements, 0);
  char question[DeleteQuestionSize];
  ComposeDeleteQuestion(question, sizeof question, state.Sets.GetItem(state.Doomed)->Name);
  SetControlText(dialog, IDC_DELETE_SET_QUESTION, question);
}

bool Store(DeleteSet& state, HWND dialog) {
  int position = ComboGetSelection(GetDlgItem(dialog, IDC_DELETE_SET_REPLACEMENT));
  if (position < 0) position = 0;  // nothing chosen: the default set takes over
  // Redirect first: Delete renumbers the references above the set, not those to it.
  state.Sets.ReplaceReference(state.Doomed, SetOfPosition(position, state.Doomed));
  state.Sets.Delete(state.Doomed);
  return true;
}

}  // namespace

bool DeleteSetDialog(HWND owner, ControlSetList& sets, int index) {
  // The default set is every other set's fallback and cannot go.
  if (index <= 0 || index >= sets.Count) {
    RefuseInput(owner, "You cannot delete the default control set.", "Error deleting control set");
    return false;
  }
  DeleteSet state = {sets, index};
  return RunConfirmDialog<DeleteSet, Open, Store>(owner, IDD_DELETE_SET, state);
}
