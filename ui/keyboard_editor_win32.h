// Edits a UseKeyboard action (dialog 20101, owned by `owner`). True when the
// user confirmed and `action` was rewritten; false leaves it as it was.
#pragma once

#include <windows.h>

#include "model/action.h"

bool EditKeyboardAction(HWND owner, Action& action);
