// The procedure every action editor shares, inside the dialog frame. An
// editor is a state struct with the Action it edits and three handlers:
// Open fills the controls from the Action, Store writes the Action from the
// controls on OK (or refuses, with its message, and the editor stays open),
// and the optional Command takes the editor's other buttons and lists.
// Cancel, the Esc key and the close box end the editor with the Action
// untouched. It is the frame's confirm dialog (ui/dialog_frame_win32.h).
#pragma once

#include <windows.h>

#include "ui/dialog_frame_win32.h"

// Runs an editor modally from dialog template `templateId`, owned by
// `owner`. True when the user confirmed and the Action was rewritten.
template <typename Editor, void (*Open)(Editor&, HWND), bool (*Store)(Editor&, HWND),
          bool (*Command)(Editor&, HWND, int control, int notification) = nullptr>
bool RunActionEditor(HWND owner, int templateId, Editor& editor) {
  return RunConfirmDialog<Editor, Open, Store, Command>(owner, templateId, editor);
}
