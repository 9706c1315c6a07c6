#include "runtime/plugin_state.h"

#include <cstdio>
#include <cstring>

#include "runtime/button_presses.h"
#include "runtime/keyboard.h"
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

const char* NoteText::Of(const ControlSet* set, std::int32_t index) {
  if (set != nullptr && set->Name != nullptr && set->Name[0] != '\0') return set->Name;
  std::snprintf(untitled_, sizeof untitled_, "Control set %ld", static_cast<long>(index));
  return untitled_;
}

ControlSet* ActivateControlSet(std::int32_t index) {
  const ControlSet* previous = ActiveSet;
  LiveSets.SetCurrent(index);
  ActiveSet = LiveSets.GetItem(LiveSets.Current);
  if (ActiveSet != previous) {
    ActiveSetChanged();
  } else if (LiveSets.GetItem(index) != nullptr) {
    // The set asked for is the active one: the press tells why no note came.
    PressRecord& press = PressToTell();
    if (press.Steps.Note == NoteStep::NotAsked) press.Steps.Note = NoteStep::SameSet;
  }
  return ActiveSet;
}

namespace {
// The note of the set now active, when the user wants one and no program
// in front runs full screen. Only the text is handed over: the note's own
// thread shows it, and HandleKey never waits for it.
void AskForSetNote() {
  if (ActiveSet == nullptr) return;
  PressRecord& press = PressToTell();
  press.NoteSet = ActiveSet;
  const ConfigSettings& settings = LiveSets.Settings;
  if (!settings.NoteOnSetChange) {
    press.Steps.Note = NoteStep::Off;
    return;
  }
  if (Desktop::ForegroundIsFullScreen()) {
    press.Steps.Note = NoteStep::FullScreen;
    return;
  }
  press.Steps.Note = NoteStep::Shown;
  NoteText text;
  Desktop::ShowNote(text.Of(ActiveSet, LiveSets.Current), settings.NoteDurationMs);
}

bool SameName(const ControlSet* a, const ControlSet* b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a->Name == nullptr || b->Name == nullptr) return a->Name == b->Name;
  return std::strcmp(a->Name, b->Name) == 0;
}
}  // namespace

void ActiveSetChanged() {
  // A key held down for one set's mappings must not stay down under another
  // set's, where no mapping may let it up. A press being handled here tells
  // it in its record.
  const KeysLetUp letUp = LetUpHeldKeys();
  if (letUp.Count != 0) {
    PressRecord& press = PressToTell();
    press.LetUp = letUp;
    press.Steps.LetUp = true;
  }
  AskForSetNote();
}

void LetGoOfEverything() {
  LetUpHeldKeys();
  ForgetButtonPresses();
}

bool CommitEditSets() {
  // The copy is built and indexed aside, so running out of memory anywhere
  // leaves LiveSets and the references pointing into it untouched.
  ControlSetList fresh;
  if (!fresh.CopyFrom(EditSets) || !fresh.IndexForMatching()) return false;
  {
    SetsLock lock;
    CurrentPress = &OutsidePress;            // a commit's set change is no press's
    const ControlSet* previous = ActiveSet;  // lives on in `fresh` until the lock is given back
    LiveSets.Swap(fresh);                    // the old sets go with `fresh`, once the lock is given back
    ForgetPress();                           // and so does everything the last press's record points at,
    LetGoOfEverything();                     // and every pending tap; no key stays down across it
    DefaultSet = LiveSets.GetItem(0);
    ActiveSet = LiveSets.GetItem(LiveSets.Current);
    // The sets are all new copies: the set is another one when its name is.
    if (!SameName(previous, ActiveSet)) ActiveSetChanged();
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
