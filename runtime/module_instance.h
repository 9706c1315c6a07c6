// The module the plug-in was loaded as: its dialog templates are loaded from
// it. Part of the process-wide state (runtime/plugin_state.cpp defines it),
// in a header of its own so that the dialog frame needs nothing else of it.
#pragma once

#include "runtime/desktop.h"

extern Desktop::Module ModuleInstance;
