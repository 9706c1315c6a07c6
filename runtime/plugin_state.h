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

// Makes the set at `index` of LiveSets current (an index out of range is
// ignored) and returns the active set.
ControlSet* ActivateControlSet(std::int32_t index);
// The owner of a window when it has one (one level up), else the window.
Desktop::Window OwnerOrSelf(Desktop::Window window);
// LiveSets becomes a copy of EditSets and the references are re-pointed.
// False, with LiveSets unchanged, when memory runs out.
bool CommitEditSets();
// True from start-up while the file at ConfigPath did not load completely
// (or could not be read) and nothing has been kept of it yet: what the
// reader could not keep would be lost for good with the next save.
extern bool ConfigKeptAsidePending;
// Saves LiveSets to `path`, ConfigPath as the main dialog was given it. When
// ConfigKeptAsidePending, the file there is first copied beside it under a
// name no file has; `keptPath` then names the copy (UTF-8, released by the
// caller with delete[]), otherwise it is null. False when nothing was saved:
// no path, the copy could not be made (the file stays as it was, and the next
// save tries again), or the save itself failed.
bool SaveLiveSets(const char* path, char*& keptPath);
