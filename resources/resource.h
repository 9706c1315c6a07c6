// Resource and control identifiers of Tobrelfin.dll, grouped by dialog.
// Shared by resources/Tobrelfin.rc and the dialog code in ui/.
#pragma once

// Version information.
#define TOBRELFIN_VERSION_NUMBERS 1, 0, 0, 0
#define TOBRELFIN_VERSION_TEXT "1.0.0.0"

// Main configuration dialog.
#define IDD_MAIN 101
