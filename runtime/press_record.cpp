#include "runtime/press_record.h"

// Zeroed by static initialisation: no press recorded yet.
PressHistory RecentPresses;
ActionRecord OutsideAction;
NoteRecord PressNote = {NoteStep::NotAsked, nullptr};

const PressRecord* RecentPress(const PressHistory& history, std::uint32_t back) {
  if (back >= RecentPressCount || back >= history.Recorded - history.Forgotten) return nullptr;
  return &history.Records[(history.Recorded - back) % RecentPressCount];
}
