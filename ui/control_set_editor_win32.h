// Edits a ControlSetAction (dialog 20105, owned by `owner`); `editedSet` is
// the index in EditSets of the set the main dialog shows. True when the user
// confirmed and `action` was rewritten; false leaves it as it was.
#pragma once

#include <windows.h>

#include "model/action.h"

bool EditControlSetAction(HWND owner, Action& action, int editedSet);
