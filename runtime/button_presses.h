// What dispatch keeps of each button's press from one of its events to the
// next, for the entries that run by the press's timing (model/entry_timing.h):
// a tap held until the release, the Held events counted since the push, the
// once-per-press Held entry that ran. Plain arrays by the byte of the button
// code the host passed (dispatch reads no other), zero when nothing is
// pending, so that an event of a button without timing costs a store or two
// and no test of the code; they point into LiveSets, so a commit forgets
// them.
#pragma once

#include <cstdint>

#include "model/buttons.h"
#include "model/key_map.h"

constexpr std::uint32_t ButtonCodes = 256;  // every code of a byte; those above ButtonCount have no entries
static_assert(ButtonCount <= ButtonCodes, "every button has its place");

struct ButtonPresses {
  KeyMapEntry* PendingTap[ButtonCodes];     // the Pushed entry the Released runs, or null
  const KeyMapEntry* RanOnce[ButtonCodes];  // the once-per-press Held entry that ran in this press
  // Held events since the last Pushed (wraps after 34 years of four a second).
  std::uint32_t HeldCount[ButtonCodes];
};

extern ButtonPresses Presses;

// Every press forgotten: no tap pending, no Held counted.
void ForgetButtonPresses();
