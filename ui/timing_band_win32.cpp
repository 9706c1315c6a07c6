#include "ui/timing_band_win32.h"

#include "resources/resource.h"
#include "text/entry_timing_text.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"

namespace {

// Moves a control down by `dy` pixels.
void MoveDown(HWND dialog, int id, int dy) {
  HWND control = GetDlgItem(dialog, id);
  const RECT box = ChildRect(dialog, control);
  SetWindowPos(control, nullptr, box.left, box.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Makes room for the band above OK and Cancel.
void Grow(HWND dialog) {
  RECT band{0, 0, 0, TIMING_BAND_HEIGHT};
  MapDialogRect(dialog, &band);
  const int dy = band.bottom;
  MoveDown(dialog, IDOK, dy);
  MoveDown(dialog, IDCANCEL, dy);
  RECT frame{};
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowList(HWND dialog, int id, const char* const* names, int count, int position) {
  HWND list = GetDlgItem(dialog, id);
  AddComboStrings(list, names, count);
  ComboSetSelection(list, position);
  ShowControl(dialog, id, true);
}

}  // namespace

void OpenTimingBand(HWND dialog, TimingRow row, const Action& action) {
  if (row == TimingRow::None) return;
  const TimingChoice choice = TimingChoiceOf(action, row);
  Grow(dialog);
  ShowControl(dialog, IDC_TIMING_LABEL, true);
  if (row == TimingRow::Pushed) {
    ShowList(dialog, IDC_TIMING_TAP, TapChoiceNames, TapChoiceCount, choice.RunPosition);
  } else {
    ShowList(dialog, IDC_TIMING_ONCE, HeldRepeatChoiceNames, HeldRepeatChoiceCount, choice.RunPosition);
    ShowList(dialog, IDC_TIMING_FROM, HeldFromChoiceNames, HeldFromChoiceCount, choice.FromPosition);
  }
}

void StoreTimingBand(HWND dialog, TimingRow row, Action& action) {
  if (row == TimingRow::None) return;
  const int run = ComboGetSelection(GetDlgItem(dialog, row == TimingRow::Pushed ? IDC_TIMING_TAP : IDC_TIMING_ONCE));
  StoreTiming(action, row, {run, ComboGetSelection(GetDlgItem(dialog, IDC_TIMING_FROM))});
}
