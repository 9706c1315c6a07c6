/*
 * Looks up recent press records in the ring and picks the one the calling thread writes to.
 */
#include "runtime/press_record.h"

#include "runtime/sets_lock.h"

// Zeroed by static initialisation: no press recorded yet.
PressHistory RecentPresses;
ActionRecord OutsideAction;
PressRecord OutsidePress;
PressRecord* CurrentPress = &OutsidePress;

const PressRecord* RecentPress(const PressHistory& history, std::uint32_t back) {
  // With Recorded 5 and Forgotten 3, back 1 gives slot 4 and back 2 null.
  if (back >= RecentPressCount || back >= history.Recorded - history.Forgotten) return nullptr;
  return &history.Records[(history.Recorded - back) % RecentPressCount];
}

PressRecord& PressToTell() { return SetsLock::HeldHere() ? *CurrentPress : OutsidePress; }
