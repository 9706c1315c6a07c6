#include "ui/set_settings_dialog_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool SetSettingsDialog(HWND, int) { return false; }
