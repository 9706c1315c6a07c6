// Reading the configuration file into LiveSets, and saving what was committed
// with the copy kept of a file that did not load completely.
#include "runtime/plugin_state.h"

#include <cerrno>

#include "runtime/press_record.h"
#include "runtime/sets_lock.h"

bool SaveLiveSets(const char* path, char*& keptPath) {
  keptPath = nullptr;
  if (path == nullptr || path[0] == '\0') {
    errno = ENOENT;
    return false;
  }
  // A file that was not read is kept too, where it can be read by now: the
  // user agreed to replace it, not to lose it.
  if (ConfigKeptAsidePending || ConfigState == ConfigFileState::Unread) {
    // A file that is gone has nothing left to lose.
    if (!KeepDamagedCopy(path, keptPath) && errno != ENOENT) return false;
    ConfigKeptAsidePending = false;
  }
  // What was committed, from the working copy: no press waits for the file.
  if (!EditSets.Save(path)) return false;
  ConfigState = ConfigFileState::Read;
  return true;
}

namespace {

// LiveSets (and ConfigState) from what a load into `fresh` found, and
// EditSets a copy of it. When memory runs out for the copy, nothing changes
// and the result is false; unless `evenWithoutCopy` (start-up, where there
// is nothing to keep): then the live list, the references and the state
// are taken all the same, so that presses run and the first save still
// keeps a file that did not load completely.
bool TakeLoaded(ControlSetList& fresh, LoadOutcome outcome, int reason, std::int32_t setsRead, bool evenWithoutCopy) {
  // AddNamed keeps a "Default" that a partly read file already holds.
  // Should even this fail for lack of memory, the list stays empty, both
  // references stay null and HandleKey passes every event on.
  // Sets read whole (only the settings after them were damaged) stay
  // exactly as the file has them.
  const bool setsWhole = outcome == LoadOutcome::Complete || outcome == LoadOutcome::SettingsDamaged;
  if (!setsWhole || fresh.Count == 0) fresh.AddNamed("Default");
  fresh.IndexForMatching();
  ControlSetList working;
  const bool copied = working.CopyFrom(fresh);
  if (!copied && !evenWithoutCopy) return false;
  {
    SetsLock lock;  // the dialog reads the file again while presses may run
    LiveSets.Swap(fresh);
    ForgetPress();
    DefaultSet = LiveSets.GetItem(0);
    ActiveSet = LiveSets.GetItem(LiveSets.Current);
  }
  if (copied) EditSets.Swap(working);
  ConfigReadError = reason;
  ConfigSetsRead = setsRead;
  // Whatever did not load is still in the file: the first save keeps it
  // aside (a missing file is found missing then, and nothing is kept).
  ConfigKeptAsidePending =
      outcome == LoadOutcome::Partial || outcome == LoadOutcome::Missing || outcome == LoadOutcome::SettingsDamaged;
  switch (outcome) {
    case LoadOutcome::Complete:
      ConfigState = ConfigFileState::Read;
      break;
    case LoadOutcome::Missing:
      ConfigState = ConfigFileState::Missing;
      break;
    case LoadOutcome::Partial:
      ConfigState = ConfigFileState::Damaged;
      break;
    case LoadOutcome::SettingsDamaged:
      ConfigState = ConfigFileState::SettingsDamaged;
      break;
    case LoadOutcome::Unreadable:
      ConfigState = ConfigFileState::Unread;
      break;
  }
  return copied;
}

}  // namespace

void ReadConfiguration() {
  ControlSetList fresh;
  LoadOutcome outcome = LoadOutcome::Complete;
  int reason = 0;
  std::int32_t setsRead = 0;
  if (ConfigPath[0] != '\0') {
    // A file held by another program for a moment is tried again briefly
    // (under the loader lock, so not for long).
    for (int attempt = 1;; ++attempt) {
      outcome = LoadConfigurationFile(fresh, ConfigPath, reason, setsRead);
      if (outcome != LoadOutcome::Unreadable || attempt == ConfigReadTries) break;
      Desktop::Pause(ConfigReadPause);
    }
  }
  // Should memory run out for the working copy, the live list still runs.
  TakeLoaded(fresh, outcome, reason, setsRead, true);
}

ConfigFileState RereadUnreadConfiguration() {
  if (ConfigState != ConfigFileState::Unread) return ConfigState;
  ControlSetList fresh;
  int reason = 0;
  std::int32_t setsRead = 0;
  const LoadOutcome outcome = LoadConfigurationFile(fresh, ConfigPath, reason, setsRead);
  if (outcome == LoadOutcome::Unreadable) {
    ConfigReadError = reason;
    return ConfigState;
  }
  TakeLoaded(fresh, outcome, reason, setsRead, false);
  return ConfigState;
}
