// One row of the process map: the program and the control set it selects
// (dialog 20107), and the writer of a row of the process list.
#pragma once

#include <windows.h>

#include "model/control_set_list.h"

// Edits row `row` of the process list of `owner` (a process-map dialog),
// or a new row when `row` is negative, choosing among the sets of `sets`.
// True when closed with OK.
bool OpenProcessEditDialog(HWND owner, int row, const ControlSetList& sets);

// Writes row `row` of `listView`: `text` and the name of set `setPosition`
// of `sets`; appends a new row when `row` is negative.
void SetProcessRow(HWND listView, int row, const char* text, int setPosition, const ControlSetList& sets);
