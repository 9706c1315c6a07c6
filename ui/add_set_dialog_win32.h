// Adds a control set to EditSets (dialog 20103, owned by `owner`). True when
// closed with Add; the caller sees whether a set was added from EditSets.Count.
#pragma once

#include <windows.h>

bool AddSetDialog(HWND owner);
