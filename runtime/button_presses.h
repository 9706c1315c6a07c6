// What dispatch keeps of each button's press from one of its events to the
// next, for the entries that run by the press's timing (model/entry_timing.h):
// a tap held until the release, the Held events counted since the push, the
// once-per-press Held entry that ran. Plain arrays by button code, zero when
// nothing is pending, so that an event of a button without timing costs a
// store or two; they point into LiveSets, so a commit forgets them.
#pragma once

#include <cstdint>

#include "model/buttons.h"
#include "model/key_map.h"

struct ButtonPresses {
  KeyMapEntry* PendingTap[ButtonCount];     // the Pushed entry the Released runs, or null
  const KeyMapEntry* RanOnce[ButtonCount];  // the once-per-press Held entry that ran in this press
  // Held events since the last Pushed (wraps after 34 years of four a second).
  std::uint32_t HeldCount[ButtonCount];
};

extern ButtonPresses Presses;

// Every press forgotten: no tap pending, no Held counted.
void ForgetButtonPresses();
