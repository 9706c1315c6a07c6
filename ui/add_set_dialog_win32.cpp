// Dialog 20103: the name of a new control set and, optionally, the set it
// starts as a copy of.
#include "ui/add_set_dialog_win32.h"

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "resources/resource.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/set_dialog_rules.h"
#include "ui/set_positions.h"

namespace {

// Refers to the list itself, so a set added by Add is in it at once, with no later step to copy it
// back.
struct AddSet {
  ControlSetList& Sets;
};

void Open(AddSet& state, HWND dialog) {
  HWND sources = GetDlgItem(dialog, IDC_ADD_SET_SOURCE);
  // With -1 no set is left out, so the positions in this list equal the set indexes.
  FillControlSetList(sources, state.Sets, -1);
  ComboSetSelection(sources, 0);
}

bool Store(AddSet& state, HWND dialog) {
  char* name = GetControlText(dialog, IDC_ADD_SET_NAME);
  if (name == nullptr) {
    RefuseOutOfMemory(dialog);
    return false;
  }
  const ControlSet* source = nullptr;
  if (IsChecked(dialog, IDC_ADD_SET_COPY))
    source = state.Sets.GetItem(SetOfPosition(ComboGetSelection(GetDlgItem(dialog, IDC_ADD_SET_SOURCE)), -1));
  const AddSetOutcome outcome = AddSetByName(state.Sets, name, source);
  ReleaseString(name);
  switch (outcome) {
    case AddSetOutcome::NoName:
      RefuseInput(dialog, "Please enter a name.", "No name", IDC_ADD_SET_NAME);
      return false;
    case AddSetOutcome::OutOfMemory:
      RefuseOutOfMemory(dialog);
      return false;
    case AddSetOutcome::Added:
    case AddSetOutcome::NameInUse:
      break;
  }
  return true;
}

}  // namespace

bool AddSetDialog(HWND owner, ControlSetList& sets) {
  AddSet state = {sets};
  return RunConfirmDialog<AddSet, Open, Store>(owner, IDD_ADD_SET, state);
}
