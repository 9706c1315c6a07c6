// Deletes set `index` of `sets` after asking (dialog 20104, owned by `owner`). True when
// the set was deleted; false when the user cancelled or it was refused.
#pragma once

#include <windows.h>

#include "model/control_set_list.h"

bool DeleteSetDialog(HWND owner, ControlSetList& sets, int index);
