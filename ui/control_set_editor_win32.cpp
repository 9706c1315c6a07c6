#include "ui/control_set_editor_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool EditControlSetAction(HWND, Action&, int) { return false; }
