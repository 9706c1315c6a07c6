#include "ui/window_message_editor_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool EditWindowMessageAction(HWND, Action&) { return false; }
