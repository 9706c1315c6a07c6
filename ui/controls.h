// Small typed helpers for the controls of the dialogs, so that a dialog
// reads as what it does rather than as a row of SendMessage calls.
#pragma once

#include <windows.h>

// Appends a string to a combo box; its index, or -1 when the box refused it.
inline int ComboAddString(HWND combo, const char* text) {
  const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  return (index == CB_ERR || index == CB_ERRSPACE) ? -1 : static_cast<int>(index);
}

inline int ComboCount(HWND combo) {
  const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  return count == CB_ERR ? 0 : static_cast<int>(count);
}

// The selected index, or -1 when nothing is selected.
inline int ComboGetSelection(HWND combo) {
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

// Selects an index; -1 clears the selection. False for an index out of range.
inline bool ComboSetSelection(HWND combo, int index) {
  const LRESULT result = SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  return index == -1 || result != CB_ERR;
}

inline void ComboClear(HWND combo) { SendMessageA(combo, CB_RESETCONTENT, 0, 0); }
