// Adds a control set to `sets` (dialog 20103, owned by `owner`). True when
// closed with Add; the caller sees whether a set was added from sets.Count.
#pragma once

#include <windows.h>

#include "model/control_set_list.h"

bool AddSetDialog(HWND owner, ControlSetList& sets);
