// Edits a ControlSetAction (dialog 20105, owned by `owner`) that belongs to
// set `ownerSetIndex` of `sets`, whose other sets it may name. True when the
// user confirmed and `action` was rewritten; false leaves it as it was.
// Opened from a Pushed or Held row (`row`), it also sets when the entry runs.
#pragma once

#include <windows.h>

#include "model/action.h"
#include "model/control_set_list.h"
#include "ui/action_editor_choices.h"

bool EditControlSetAction(HWND owner, Action& action, const ControlSetList& sets, int ownerSetIndex,
                          TimingRow row = TimingRow::None);
