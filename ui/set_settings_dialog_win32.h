// Edits the sequence settings of set `index` of `sets` (dialog 20109,
// owned by `owner`). True when closed with OK.
#pragma once

#include <windows.h>

#include "model/control_set_list.h"

bool SetSettingsDialog(HWND owner, ControlSetList& sets, int index);
