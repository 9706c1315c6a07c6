// Edits the process map of EditSets (dialog 20106, owned by `owner`). True
// when closed with OK.
#pragma once

#include <windows.h>

bool OpenProcessMapDialog(HWND owner);
