// The version of Tobrelfin: the DLL's version resource and the tools' --version.
#pragma once

#define TOBRELFIN_VERSION_NUMBERS 1, 0, 0, 0
#define TOBRELFIN_VERSION_TEXT "1.0.0.0"
