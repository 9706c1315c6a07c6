// Button dispatch and action execution. Nothing here allocates or throws.
#pragma once

#include <cstdint>

#include "model/control_set.h"

// One button event from the host: 1 when it was consumed, else 0. With no
// control set at all (start-up out of memory) every event is passed on.
std::uint32_t HandleKey(std::uint32_t ignored, std::uint32_t button, std::uint32_t event);

// Runs the action of a key-map entry or of a sequence, with its owner (a
// DeferTo looks up the owner's counterpart in the target set); true when handled.
bool ExecuteAction(KeyMapEntry& entry);
bool ExecuteAction(Sequence& sequence);
// DeferTo from an entry or a sequence to `target`: the counterpart's action
// runs whatever its Enabled flag; a chain that comes back to an action for the
// LiveSets.Count-th time is not handled. Every DeferDepth is 0 afterwards.
bool DeferEntry(ControlSet& target, KeyMapEntry& entry);
bool DeferSequence(ControlSet& target, Sequence& sequence);
// Makes the set current that the process map gives for the foreground
// window's process (when none matches, or the program cannot be told, the
// default set, or the active set stays where Settings.WhenNothingMatches
// keeps it) and remembers that window, or its owner, as LastActivationWindow
// when it chose.
void ActivateByFocus();
