#include "ui/add_set_dialog_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool AddSetDialog(HWND) { return false; }
