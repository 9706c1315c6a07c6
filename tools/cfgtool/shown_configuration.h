// The configuration FILE as the commands that show it in another form read
// it (export, sheet): refused before it is opened when it is no regular
// file, drawn as far as it could be read when it does not load completely,
// and told the same way by both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/control_set_list.h"
#include "storage/config_load.h"

struct ShownConfiguration {
  ControlSetList List;
  LoadReport Report{};
  // True when the file loaded completely.
  bool Loaded = false;
  // The current index as the file holds it: the reader keeps 0 for one that
  // names no set. Read only from a file that loaded completely.
  std::int32_t StoredCurrent = 0;
};

// Reads `path` into `shown`. False, after saying why on `err` (ending with
// "; " and `nothingDone`, "nothing was exported"), when it is no regular
// file, cannot be read, or holds not even one set.
bool ReadShownConfiguration(const char* path, const char* nothingDone, ShownConfiguration& shown, std::FILE* err);

// What the output of a file that did not load completely says of it ("The
// file did not load completely (...): this is what could be read."); empty
// for one that loaded completely.
std::string IncompleteNote(const ShownConfiguration& shown);

// Once the output is written: a file that did not load completely is told
// on `err` (ending with "; " and `whatWasDone`, "exported what could be
// read"), and false is returned; the reader's remark about a file that did
// load (bytes after its end) is told as a note.
bool TellHowItLoaded(const char* path, const ShownConfiguration& shown, const char* whatWasDone, std::FILE* err);
