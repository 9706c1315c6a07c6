// The one frame every dialog procedure of Tobrelfin runs in.
//
// A dialog is a state struct, a handler and one public function. The state
// arrives as the dialog's initial parameter (WM_INITDIALOG's lParam), is kept
// in the window's DWLP_USER slot and is handed to the handler with every
// message after that.
//
// Nothing thrown below the handler may reach the dialog manager: an exception
// cannot unwind through the system's frames between the handler and the
// DialogBoxParam call, and a throw that tries ends the host with
// std::terminate. The frame catches everything, lets the dialog put its
// working data back in order (Abandon, optional, may not throw through) and
// ends the dialog with code 0, as a Cancel. The host goes on.
#pragma once

#include <windows.h>

#include "runtime/module_instance.h"

// What a dialog answers a notification that wants a value (WM_NOTIFY,
// WM_CTLCOLOR... through DWLP_MSGRESULT): the frame's handler returns this.
inline INT_PTR DialogAnswer(HWND dialog, LRESULT value) {
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, value);
  return TRUE;
}

template <typename State>
State* DialogStateOf(HWND dialog) {
  return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

template <typename State, INT_PTR (*Handle)(State&, HWND, UINT, WPARAM, LPARAM),
          void (*Abandon)(State&, HWND) = nullptr>
INT_PTR CALLBACK FramedDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  State* state = nullptr;
  try {
    if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    state = DialogStateOf<State>(dialog);
    // Messages before WM_INITDIALOG (WM_SETFONT and the like) have no state yet.
    if (state == nullptr) return FALSE;
    return Handle(*state, dialog, message, wParam, lParam);
  } catch (...) {
    if constexpr (Abandon != nullptr) {
      if (state != nullptr) {
        try {
          Abandon(*state, dialog);
        } catch (...) {
        }
      }
    }
    EndDialog(dialog, 0);
    return TRUE;
  }
}

// Runs dialog template `templateId` of the plug-in modally, owned by `owner`,
// with `state` as its state. The dialog's end code, or -1 when it could not
// be created.
template <typename State, INT_PTR (*Handle)(State&, HWND, UINT, WPARAM, LPARAM),
          void (*Abandon)(State&, HWND) = nullptr>
INT_PTR RunFramedDialog(HWND owner, int templateId, State& state) {
  return DialogBoxParamA(reinterpret_cast<HINSTANCE>(ModuleInstance), MAKEINTRESOURCEA(templateId), owner,
                         FramedDialogProcedure<State, Handle, Abandon>, reinterpret_cast<LPARAM>(&state));
}

// The handler of a dialog that is opened, then confirmed or cancelled. Open
// fills the controls; Confirm takes them back on OK and says whether the
// dialog ends (with 1) or stays open after the refusal it showed; the
// optional Command takes the dialog's other controls. Cancel, the Esc key
// and the close box end the dialog with 0 and change nothing.
template <typename State, void (*Open)(State&, HWND), bool (*Confirm)(State&, HWND),
          bool (*Command)(State&, HWND, int control, int notification) = nullptr>
INT_PTR HandleConfirmDialog(State& state, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Open(state, dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (Confirm(state, dialog)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          if constexpr (Command != nullptr) return Command(state, dialog, LOWORD(wParam), HIWORD(wParam));
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// Runs such a dialog modally from template `templateId`, owned by `owner`.
// True when it ended with 1 (confirmed).
template <typename State, void (*Open)(State&, HWND), bool (*Confirm)(State&, HWND),
          bool (*Command)(State&, HWND, int control, int notification) = nullptr>
bool RunConfirmDialog(HWND owner, int templateId, State& state) {
  return RunFramedDialog<State, HandleConfirmDialog<State, Open, Confirm, Command>>(owner, templateId, state) == 1;
}
