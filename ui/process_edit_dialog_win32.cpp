#include "ui/process_edit_dialog_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool OpenProcessEditDialog(HWND, int) { return false; }
void SetProcessRow(HWND, int, const char*, int) {}
