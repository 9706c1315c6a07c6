#include "ui/confirm_no_action_win32.h"

bool ConfirmNoAction(HWND owner, Action& action) {
  // The same question whether the action already does nothing or not.
  const int answer = MessageBoxA(owner, "Are you sure you want to set this button to do nothing?",
                                 "Ignore this button?", MB_YESNO | MB_ICONWARNING);
  if (answer != IDYES) return false;
  action.Reset(ActionType::NoAction);
  return true;
}
