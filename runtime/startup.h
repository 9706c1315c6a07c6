// What happens when the host loads the library, and when it frees it.
#pragma once

#include "runtime/desktop.h"

// Start-up on process attach: module handle, common controls, ConfigPath,
// the configuration file, the "Default" set, the references, the working copy.
void StartPlugin(Desktop::Module module);

// When the host frees the library (not at process exit, when the system
// tears the process down itself): every key the plug-in holds down goes up.
void StopPlugin();
