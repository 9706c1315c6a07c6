#include "runtime/plugin_state.h"

#include "runtime/press_record.h"
#include "runtime/sets_lock.h"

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
Desktop::Window LearningWindow = 0;
Desktop::Window FollowedWindow = 0;
std::uint32_t FollowedProcessId = 0;
char FollowedPath[FollowedPathSize] = {};
bool ConfigKeptAsidePending = false;
ConfigFileState ConfigState = ConfigFileState::Read;
int ConfigReadError = 0;
std::int32_t ConfigSetsRead = 0;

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
  // The copy is built and indexed aside, so running out of memory anywhere
  // leaves LiveSets and the references pointing into it untouched.
  ControlSetList fresh;
  if (!fresh.CopyFrom(EditSets) || !fresh.IndexForMatching()) return false;
  {
    SetsLock lock;
    LiveSets.Swap(fresh);  // the old sets go with `fresh`, once the lock is given back
    ForgetPress();         // and so does everything the last press's record points at
    DefaultSet = LiveSets.GetItem(0);
    ActiveSet = LiveSets.GetItem(LiveSets.Current);
  }
  return true;
}

bool RevertEditSets() {
  ControlSetList fresh;
  {
    SetsLock lock;
    if (!fresh.CopyFrom(LiveSets)) return false;
  }
  EditSets.Swap(fresh);  // the changes go with `fresh`, outside the lock
  return true;
}

std::int32_t ActiveSetIndex() {
  SetsLock lock;
  return LiveSets.Current;
}

bool PressInProgressHere() { return SetsLock::HeldHere(); }

void SetLearningWindow(Desktop::Window window) {
  SetsLock lock;
  LearningWindow = window;
}
