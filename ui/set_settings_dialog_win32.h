// Edits the sequence settings of set `index` of EditSets (dialog 20109,
// owned by `owner`). True when closed with OK.
#pragma once

#include <windows.h>

bool SetSettingsDialog(HWND owner, int index);
