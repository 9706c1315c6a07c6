// Edits a RunProgram action (dialog 20102, owned by `owner`). True when the
// user confirmed and `action` was rewritten; false leaves it as it was.
#pragma once

#include <windows.h>

#include "model/action.h"

bool EditProgramAction(HWND owner, Action& action);
