#include "ui/keyboard_editor_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool EditKeyboardAction(HWND, Action&) { return false; }
