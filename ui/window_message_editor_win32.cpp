#include "ui/window_message_editor_win32.h"

#include "model/owned_string.h"
#include "resources/resource.h"
#include "text/name_tables.h"
#include "ui/action_editor_choices.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"
#include "ui/decimal_text.h"
#include "ui/dialog_frame_win32.h"
#include "ui/timing_band_win32.h"

namespace {

struct WindowMessageEditor {
  Action& Edited;
  TimingRow Row;
};

constexpr const char* UnsignedRange = "Please enter a number from 0 to 4294967295.";
constexpr const char* SignedRange = "Please enter a number from -2147483648 to 2147483647.";

void Open(WindowMessageEditor& editor, HWND dialog) {
  const WindowMessageChoice choice = WindowMessageChoiceOf(editor.Edited);
  HWND target = GetDlgItem(dialog, IDC_MESSAGE_TARGET);
  AddComboStrings(target, WindowTargetNames, WindowTargetCount);
  ComboSetSelection(target, choice.TargetPosition);
  SetDlgItemInt(dialog, IDC_MESSAGE_NUMBER, choice.Message, FALSE);
  SetDlgItemInt(dialog, IDC_MESSAGE_WPARAM, choice.WParam, FALSE);
  SetDlgItemInt(dialog, IDC_MESSAGE_LPARAM, static_cast<UINT>(choice.LParam), TRUE);
  OpenTimingBand(dialog, editor.Row, editor.Edited);
}

// Reads one field; false, with the editor left open and the field's text as
// typed, when the text was refused (or memory ran out).
template <typename Number>
bool ReadField(HWND dialog, int control, bool (*read)(const char*, Number*), Number* value, const char* range) {
  char* text = GetControlText(dialog, control);
  if (text == nullptr) {
    RefuseOutOfMemory(dialog);
    return false;
  }
  const bool accepted = read(text, value);
  // Released before the result is tested, so a refusal frees the text too.
  ReleaseString(text);
  if (!accepted) RefuseInput(dialog, range, "Invalid number", control);
  return accepted;
}

bool Store(WindowMessageEditor& editor, HWND dialog) {
  WindowMessageChoice choice = {ComboGetSelection(GetDlgItem(dialog, IDC_MESSAGE_TARGET)), 0, 0, 0};
  if (!ReadField(dialog, IDC_MESSAGE_NUMBER, ReadUnsigned32, &choice.Message, UnsignedRange) ||
      !ReadField(dialog, IDC_MESSAGE_WPARAM, ReadUnsigned32, &choice.WParam, UnsignedRange) ||
      !ReadField(dialog, IDC_MESSAGE_LPARAM, ReadSigned32, &choice.LParam, SignedRange))
    return false;
  StoreWindowMessage(editor.Edited, choice);
  StoreTimingBand(dialog, editor.Row, editor.Edited);
  return true;
}

}  // namespace

bool EditWindowMessageAction(HWND owner, Action& action, TimingRow row) {
  WindowMessageEditor editor{action, row};
  return RunConfirmDialog<WindowMessageEditor, Open, Store>(owner, IDD_WINDOW_MESSAGE_EDITOR, editor);
}
