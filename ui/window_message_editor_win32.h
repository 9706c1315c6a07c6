// Edits a WindowMessage action (dialog 20108, owned by `owner`). True when
// the user confirmed and `action` was rewritten; false leaves it as it was.
#pragma once

#include <windows.h>

#include "model/action.h"

bool EditWindowMessageAction(HWND owner, Action& action);
