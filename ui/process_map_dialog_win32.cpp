#include "ui/process_map_dialog_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool OpenProcessMapDialog(HWND) { return false; }
