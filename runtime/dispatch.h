// Button dispatch and action execution.
#pragma once

#include <cstdint>

#include "model/control_set.h"

// One button event from the host: 1 when it was consumed, else 0.
std::uint32_t HandleKey(std::uint32_t ignored, std::uint32_t button, std::uint32_t event);

// Runs the action of a key-map entry or of a sequence, with its owner (a
// DeferTo looks up the owner's counterpart in the target set); true when handled.
bool ExecuteAction(KeyMapEntry& entry);
bool ExecuteAction(Sequence& sequence);
bool DeferEntry(ControlSet& target, KeyMapEntry& entry);
bool DeferSequence(ControlSet& target, Sequence& sequence);
void ActivateByFocus();
