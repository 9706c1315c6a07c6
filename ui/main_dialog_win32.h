// The main configuration dialog (101): one control set of EditSets at a time,
// as its key map or its sequence list, with the editors and the set dialogs
// one click away. OK commits EditSets and saves; Cancel drops every change.
#pragma once

#include <windows.h>

#include "ui/recent_presses_dialog_win32.h"

// Runs the dialog modally, owned by `owner`, saving to `configPath` (UTF-8;
// empty or null: no file, and OK says the save failed): 1 after OK, 0 after
// Cancel, -1 when the dialog could not be created. "Recent presses..."
// shows what `recentPresses` words (null: the button is disabled).
int OpenMainDialog(HWND owner, const char* configPath, RecentPressesWords recentPresses);
