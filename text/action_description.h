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
