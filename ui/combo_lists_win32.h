// Fills the drop-down lists of the dialogs from the name tables and the
// working copy. The lists are unsorted, so a name's index equals the value it
// names (the key list is the exception: entry i stands for virtual key i + 1;
// a control-set list with a set left out is read through ui/set_positions.h).
#pragma once

#include <windows.h>

#include "model/control_set_list.h"

// Appends the first `count` names of `names`, in order.
void AddComboStrings(HWND combo, const char* const* names, int count);
// The names of the virtual keys 1 to 254 (KeyListCount entries, see key_names.h).
void FillKeyList(HWND combo);
void FillKeyStrokeList(HWND combo);
void FillShowStateList(HWND combo);
void FillControlSetModeList(HWND combo);
// Appends the Name of every control set of `sets`, in index order, leaving
// out the set at index `omit` (-1: none); an absent name shows as "".
void FillControlSetList(HWND combo, const ControlSetList& sets, int omit);
