// Deletes set `index` of EditSets after asking (dialog 20104, owned by `owner`). True when
// the set was deleted; false when the user cancelled or it was refused.
#pragma once

#include <windows.h>

bool DeleteSetDialog(HWND owner, int index);
