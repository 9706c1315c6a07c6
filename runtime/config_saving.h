// Writing LiveSets to the configuration file, keeping a file that did not
// load completely aside before the first save replaces it.
#pragma once

// True from start-up while the file at ConfigPath did not load completely
// (or could not be read) and nothing has been kept of it yet: what the
// reader could not keep would be lost for good with the next save.
extern bool ConfigKeptAsidePending;

// Saves LiveSets to ConfigPath. When ConfigKeptAsidePending, the file there
// is first copied beside it under a name no file has; `keptPath` then names
// the copy (UTF-8, released by the caller with delete[]), otherwise it is
// null. False when nothing was saved: no path, the copy could not be made
// (the file stays as it was, and the next save tries again), or the save
// itself failed.
bool SaveLiveSets(char*& keptPath);
