// The words for when a key-map entry runs (model/entry_timing.h): the
// suffix of a row's description, the editors' "Run:" lists, the press
// explanation and cfgtool. Constant strings with static lifetime.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/action.h"
#include "model/buttons.h"
#include "model/control_set_list.h"

// When an entry of `event` with `flags` runs, if not simply when its event
// arrives: "on release, unless held", "once per press", "from 2nd Held",
// "once, from 3rd Held" (short: the main dialog's rows are narrow). "" for
// an entry that runs as its event arrives, and for bits that mean nothing
// on its event.
const char* EntryTimingText(std::uint8_t flags, ButtonEvent event);

// The description of the entry's action as ComposeActionDescription writes
// it, followed by " (" EntryTimingText ")" when that says something; cut to
// size - 1 characters like it.
void ComposeEntryDescription(const Action& action, ButtonEvent event, const ControlSetList& sets, char* text,
                             std::size_t size);

// The editors' lists, by position: a Pushed row's "Run:" (bit
// RunAtReleaseUnlessHeld clear, set), a Held row's "Run:" (RunOncePerPress
// clear, set) and its "from the" list (HeldToLetPass 0 to MaxHeldToLetPass).
constexpr int TapChoiceCount = 2;
extern const char* const TapChoiceNames[];
constexpr int HeldRepeatChoiceCount = 2;
extern const char* const HeldRepeatChoiceNames[];
constexpr int HeldFromChoiceCount = 4;
extern const char* const HeldFromChoiceNames[];
