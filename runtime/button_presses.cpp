#include "runtime/button_presses.h"

#include <cstring>

// Zeroed by static initialisation: no button pressed yet.
ButtonPresses Presses;

void ForgetButtonPresses() { std::memset(static_cast<void*>(&Presses), 0, sizeof Presses); }
