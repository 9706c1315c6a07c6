#include "ui/keyboard_editor_win32.h"

#include "resources/resource.h"
#include "ui/action_editor_choices.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/timing_band_win32.h"

namespace {

struct KeyboardEditor {
  Action& Edited;
  TimingRow Row;
};

// The three modifier boxes and the bit each stands for.
constexpr struct {
  int Control;
  std::uint8_t Bit;
} ModifierBoxes[] = {
    {IDC_KEYBOARD_SHIFT, ModifierShift},
    {IDC_KEYBOARD_CONTROL, ModifierControl},
    {IDC_KEYBOARD_ALT, ModifierAlt},
};

void Open(KeyboardEditor& editor, HWND dialog) {
  const KeyboardChoice choice = KeyboardChoiceOf(editor.Edited);
  HWND key = GetDlgItem(dialog, IDC_KEYBOARD_KEY);
  HWND stroke = GetDlgItem(dialog, IDC_KEYBOARD_STROKE);
  FillKeyList(key);
  FillKeyStrokeList(stroke);
  ComboSetSelection(key, choice.KeyPosition);
  ComboSetSelection(stroke, choice.StrokePosition);
  for (const auto& box : ModifierBoxes) SetChecked(dialog, box.Control, (choice.Modifiers & box.Bit) != 0);
  OpenTimingBand(dialog, editor.Row, editor.Edited);
}

bool Store(KeyboardEditor& editor, HWND dialog) {
  KeyboardChoice choice = {ComboGetSelection(GetDlgItem(dialog, IDC_KEYBOARD_KEY)),
                           ComboGetSelection(GetDlgItem(dialog, IDC_KEYBOARD_STROKE)), 0};
  for (const auto& box : ModifierBoxes)
    if (IsChecked(dialog, box.Control)) choice.Modifiers |= box.Bit;
  StoreKeyboard(editor.Edited, choice);
  StoreTimingBand(dialog, editor.Row, editor.Edited);
  return true;
}

}  // namespace

bool EditKeyboardAction(HWND owner, Action& action, TimingRow row) {
  KeyboardEditor editor{action, row};
  return RunConfirmDialog<KeyboardEditor, Open, Store>(owner, IDD_KEYBOARD_EDITOR, editor);
}
