// What happens when the host loads the library.
#pragma once

#include "runtime/desktop.h"

// Start-up on process attach: module handle, common controls, ConfigPath,
// the configuration file, the "Default" set, the references, the working copy.
void StartPlugin(Desktop::Module module);
