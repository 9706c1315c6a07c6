#include "ui/confirm_no_action_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool ConfirmNoAction(HWND, Action&) { return false; }
