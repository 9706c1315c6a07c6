// The "Run:" controls of an action editor opened from a Pushed or a Held row
// of the main dialog (ui/action_editor_choices.h says what they stand for).
// Every editor's template carries them hidden, where its OK and Cancel
// stand (TIMING_BAND in resources/action_editors.rc); shown, they push the
// two buttons down and the dialog grows by the band's height. Opened from
// any other row, the editor looks and works as without them.
#pragma once

#include <windows.h>

#include "model/action.h"
#include "ui/action_editor_choices.h"

// At the editor's opening: shows and fills the row's lists from `action`'s
// Flags (whatever its type), nothing for TimingRow::None.
void OpenTimingBand(HWND dialog, TimingRow row, const Action& action);
// On OK, once the editor stored its fields: the row's bits from the lists.
void StoreTimingBand(HWND dialog, TimingRow row, Action& action);
