#include "ui/program_editor_win32.h"

// Not in this build yet: shows nothing and changes nothing.
bool EditProgramAction(HWND, Action&) { return false; }
