// The process-wide state of the plug-in. It exists once and lives as long as
// the library is loaded; runtime/plugin_state.cpp defines it, in this order,
// by static initialisation.
#pragma once

#include <cstdint>

#include "model/control_set_list.h"
#include "runtime/config_path.h"
#include "runtime/desktop.h"
#include "runtime/module_instance.h"

// ModuleInstance, the module the dialogs are loaded from: runtime/module_instance.h.
extern char ConfigPath[ConfigPathSize];  // full path of the configuration file (UTF-8), or empty
extern ControlSetList LiveSets;          // what button events use
extern ControlSetList EditSets;          // the working copy the dialogs edit
extern ControlSet* DefaultSet;           // item 0 of LiveSets
extern ControlSet* ActiveSet;            // the current item of LiveSets
extern ControlSet* EditedSet;            // the item of EditSets the main dialog shows
extern Desktop::Window LastActivationWindow;
// The program in front at the last Pushed event while the set followed it:
// its foreground window, and the process and image path that chose the set.
constexpr std::uint32_t FollowedPathSize = 261;
extern Desktop::Window FollowedWindow;
extern std::uint32_t FollowedProcessId;
extern char FollowedPath[FollowedPathSize];

// Makes the set at `index` of LiveSets current (an index out of range is
// ignored) and returns the active set. When that is another set than
// before, ActiveSetChanged follows.
ControlSet* ActivateControlSet(std::int32_t index);
// The one place where whatever follows a change of the active set to another
// set belongs, by an action, by the program in front or by a commit: every
// key the plug-in holds down is let up in one SendInput (a commit does that
// itself, before), and the note of the set now active.
void ActiveSetChanged();
// What the note of a set change shows: the set's name, or "Control set 2"
// for item 2 of LiveSets when it has none (or is null). The text lasts as
// long as this object.
class NoteText {
 public:
  const char* Of(const ControlSet* set, std::int32_t index);

 private:
  char untitled_[32];
};
// Every key the plug-in holds down is let up and every pending tap is
// dropped: at a commit and when the library is unloaded.
void LetGoOfEverything();
// The owner of a window when it has one (one level up), else the window.
// Inline: every message posted to the window in front asks it.
inline Desktop::Window OwnerOrSelf(Desktop::Window window) {
  if (window == 0) return 0;
  const Desktop::Window owner = Desktop::WindowOwner(window);
  return owner != 0 ? owner : window;
}
// LiveSets becomes a copy of EditSets and the references are re-pointed;
// then LetGoOfEverything. False, with LiveSets unchanged (and every key and
// tap as it was), when memory runs out. The copy is made aside; only the
// swap waits for a press on another thread, under the sets lock
// (runtime/sets_lock.h).
bool CommitEditSets();
// EditSets becomes a copy of LiveSets again, read under the sets lock.
// False, with EditSets as it was, when memory runs out.
bool RevertEditSets();
// The index of the active set, read under the sets lock.
std::int32_t ActiveSetIndex();
// True while a press is being handled on the calling thread beneath the
// caller (an action pumped messages): LiveSets must not be replaced now.
bool PressInProgressHere();

// While the configuration dialog learns from the remote, the window that
// every button event is posted to, instead of being run: LearnMessage with
// the button and the event as the host passed them. 0 otherwise. HandleKey
// reads it and SetLearningWindow writes it under the sets lock, so a press
// either ran before the dialog began learning or is learned.
extern Desktop::Window LearningWindow;
constexpr std::uint32_t LearnMessage = 0x8000 + 0x4C;  // WM_APP + 'L'
void SetLearningWindow(Desktop::Window window);
// True from start-up while the file at ConfigPath did not load completely
// (or was missing) and nothing has been kept of it yet: what the reader
// could not keep would be lost for good with the next save.
extern bool ConfigKeptAsidePending;
// How the file at ConfigPath was found when it was last read: at start-up,
// or when the dialog looked again at a file it could not read.
enum class ConfigFileState : std::uint8_t {
  Read,             // read whole, or saved since, or there is no path
  Missing,          // not there
  Damaged,          // read in part: LiveSets holds what could be read
  SettingsDamaged,  // every set read, the settings after them damaged and at their defaults
  Unread,           // there, but it could not be opened or read (another program
                    // held it): LiveSets holds the empty "Default" in its place
};
extern ConfigFileState ConfigState;
// With Unread, the system's reason (errno); with Damaged, how many sets of
// the file could be read (the first ones of LiveSets).
extern int ConfigReadError;
extern std::int32_t ConfigSetsRead;
// How often start-up tries a file that is there but cannot be read, and
// how long it waits between tries: a backup, a sync client or a virus
// scanner holds a file for a moment.
constexpr int ConfigReadTries = 6;
constexpr std::uint32_t ConfigReadPause = 100;
// Reads ConfigPath into LiveSets as start-up does, trying a file that
// cannot be read ConfigReadTries times, and sets ConfigState,
// ConfigKeptAsidePending and the rest. LiveSets holds at least the
// "Default" set afterwards (unless memory ran out).
void ReadConfiguration();
// When the file was Unread: reads it once more, and when it can be read
// now (or is gone), LiveSets and EditSets become what it holds, as after
// start-up. Returns ConfigState; Unread when it still cannot be read, or
// when memory ran out (nothing changed then).
ConfigFileState RereadUnreadConfiguration();
// Saves what the last CommitEditSets put in use to `path`, ConfigPath as the
// main dialog was given it: from EditSets, equal to LiveSets right after the
// commit and touched by the dialog's thread alone, so that no press waits
// for the file and none changes what is written (its current set). When
// ConfigKeptAsidePending, the file there is first copied beside it under a
// name no file has; `keptPath` then names the copy (UTF-8, released by the
// caller with delete[]), otherwise it is null. False when nothing was saved:
// no path, the copy could not be made (the file stays as it was, and the next
// save tries again), or the save itself failed; errno then holds the
// reason. A file that was Unread is kept the same way (where it can be read
// by now) once the user has agreed to replace it. A save that worked makes
// ConfigState Read.
bool SaveLiveSets(const char* path, char*& keptPath);
