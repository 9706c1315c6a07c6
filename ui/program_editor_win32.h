// Edits a RunProgram action (dialog 20102, owned by `owner`). True when the
// user confirmed and `action` was rewritten; false leaves it as it was.
// Opened from a Pushed or Held row (`row`), it also sets when the entry runs.
#pragma once

#include <windows.h>

#include "model/action.h"
#include "ui/action_editor_choices.h"

bool EditProgramAction(HWND owner, Action& action, TimingRow row = TimingRow::None);
