// Asks whether the entry should do nothing (owned by `owner`).
// True when the user answered Yes and `action` became a NoAction.
#pragma once

#include <windows.h>

#include "model/action.h"

bool ConfirmNoAction(HWND owner, Action& action);
