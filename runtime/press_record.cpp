#include "runtime/press_record.h"

// Zeroed by static initialisation: no press recorded yet.
PressRecord LastPress;
