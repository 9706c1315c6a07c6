// Shows an action's description in a dialog control.
#pragma once

#include <windows.h>

#include "model/action.h"
#include "model/control_set_list.h"

// Composes the description of `action`, naming control sets from `sets`, and
// sets it as the text of control `control` of `dialog`.
void DescribeAction(HWND dialog, int control, const Action& action, const ControlSetList& sets);
