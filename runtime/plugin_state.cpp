#include "runtime/plugin_state.h"

// Defined in one file, in this order, so that static initialisation
// constructs LiveSets before EditSets and static destruction releases
// EditSets first.
Desktop::Module ModuleInstance = 0;
char ConfigPath[ConfigPathSize] = {};
ControlSetList LiveSets;
ControlSetList EditSets;
ControlSet* DefaultSet = nullptr;
ControlSet* ActiveSet = nullptr;
ControlSet* EditedSet = nullptr;
Desktop::Window LastActivationWindow = 0;

ControlSet* ActivateControlSet(std::int32_t index) {
  LiveSets.SetCurrent(index);
  ActiveSet = LiveSets.GetItem(LiveSets.Current);
  return ActiveSet;
}

Desktop::Window OwnerOrSelf(Desktop::Window window) {
  if (window == 0) return 0;
  const Desktop::Window owner = Desktop::WindowOwner(window);
  return owner != 0 ? owner : window;
}

bool CommitEditSets() {
  // CopyFrom builds the whole copy before it lets go of the old sets, so a
  // failure leaves LiveSets and the references pointing into it untouched.
  if (!LiveSets.CopyFrom(EditSets)) return false;
  DefaultSet = LiveSets.GetItem(0);
  ActiveSet = LiveSets.GetItem(LiveSets.Current);
  return true;
}
