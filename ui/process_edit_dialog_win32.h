// One row of the process map: the program and the control set it selects
// (dialog 20107), and the writer of a row of the process list.
#pragma once

#include <windows.h>

// Edits row `row` of the process list of `owner` (a process-map dialog),
// or a new row when `row` is negative. True when closed with OK.
bool OpenProcessEditDialog(HWND owner, int row);

// Writes row `row` of `listView`: `text` and the name of set `setPosition`
// of EditSets; appends a new row when `row` is negative.
void SetProcessRow(HWND listView, int row, const char* text, int setPosition);
