// Saving LiveSets, with the copy kept of a file that did not load completely.
#include "runtime/plugin_state.h"

#include <cerrno>

bool SaveLiveSets(char*& keptPath) {
  keptPath = nullptr;
  if (ConfigPath[0] == '\0') return false;
  if (ConfigKeptAsidePending) {
    // A file that is gone has nothing left to lose.
    if (!KeepDamagedCopy(ConfigPath, keptPath) && errno != ENOENT) return false;
    ConfigKeptAsidePending = false;
  }
  return LiveSets.Save(ConfigPath);
}
