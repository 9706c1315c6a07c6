// The configuration as TOML text for people: what `cfgtool export` writes
// and `cfgtool import` reads back (tools/cfgtool/config_text_import.h).
#pragma once

#include <cstdint>
#include <string>

class ControlSetList;

// Appends the text of `list` to `text`, in a fixed order so that two exports
// compare line by line: a comment heading, the current set, one [[set]] per
// control set with its key-map entries in use and all its sequences, then
// one [[process]] per process-map entry. Every value the file can hold has
// a form here, so that importing the text gives the same file again.
//
// `storedCurrent` is the current index as the file stored it: the reader
// puts 0 in the list for an index that names no set, and the text keeps the
// stored one. `note`, when not null, is one more comment line under the
// heading (a file that did not load completely says so there).
//
// Key-map entries are written by their position in the table; a list read
// from a file always has every entry naming its own position.
void AppendConfigurationText(const ControlSetList& list, std::int32_t storedCurrent, const char* note,
                             std::string& text);
