// The one-line description of an Action that every row of the main dialog shows.
#pragma once

#include <cstddef>

#include "model/action.h"
#include "model/control_set_list.h"

// Room the dialogs give a description, terminator included.
constexpr std::size_t ActionDescriptionSize = 1024;

// Writes the description of `action` into `text` (`size` characters,
// terminator included), looking up control sets in `sets`. A longer
// description is cut to size - 1 characters; nothing is written past
// `size`, and with size 0 nothing at all.
void ComposeActionDescription(const Action& action, const ControlSetList& sets, char* text, std::size_t size);

// The text of the configuration that the description quotes: the file name
// part of a program (what follows its last backslash) or the name of the set
// it activates or defers to. It stands right after the description's first
// quotation mark. Null when the description quotes nothing of the
// configuration (or the set has no name).
const char* QuotedInDescription(const Action& action, const ControlSetList& sets);
