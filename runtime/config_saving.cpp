// Saving LiveSets, with the copy kept of a file that did not load completely.
#include "runtime/plugin_state.h"

#include <cerrno>

bool SaveLiveSets(const char* path, char*& keptPath) {
  keptPath = nullptr;
  if (path == nullptr || path[0] == '\0') return false;
  if (ConfigKeptAsidePending) {
    // A file that is gone has nothing left to lose.
    if (!KeepDamagedCopy(path, keptPath) && errno != ENOENT) return false;
    ConfigKeptAsidePending = false;
  }
  return LiveSets.Save(path);
}
