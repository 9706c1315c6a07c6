// Edits the process map of `sets` (dialog 20106, owned by `owner`). True
// when closed with OK.
#pragma once

#include <windows.h>

#include "model/control_set_list.h"

bool OpenProcessMapDialog(HWND owner, ControlSetList& sets);
