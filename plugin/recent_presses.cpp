#include "plugin/recent_presses.h"

#include "plugin/press_explanation.h"
#include "runtime/press_record.h"
#include "runtime/sets_lock.h"

namespace {

// What the dialog shows, kept when it opened. Static: taking it allocates
// nothing and cannot fail.
struct KeptPresses {
  PressHistory History;
  std::uint32_t Tick;
  ClockTime Time;
  // How the maps the kept pushes fed stood then: each one once.
  std::uint32_t Maps;
  const ControlSet* Sets[2 * RecentPressCount];
  AttemptState Attempts[2 * RecentPressCount];
};
KeptPresses Kept;

// How `set`'s map stood after the push `told[i]`: what the next kept push
// that fed it found, or the map as it was when the presses were kept.
AttemptState StateAfter(const PressRecord* const* told, std::uint32_t i, const ControlSet* set) {
  for (std::uint32_t newer = i; newer-- > 0;) {
    for (std::uint32_t f = 0; f < told[newer]->MapsFed(); ++f)
      if (told[newer]->Feed[f].Set == set) return AttemptsFound(told[newer]->Feed[f]);
  }
  for (std::uint32_t m = 0; m < Kept.Maps; ++m)
    if (Kept.Sets[m] == set) return Kept.Attempts[m];
  return AttemptState{};
}

static_assert(RecentPressesShown <= RecentPressCount, "every press shown is kept");
constexpr std::uint32_t DayMilliseconds = 24u * 60u * 60u * 1000u;

// "14:03:27.512", the time of day `ago` milliseconds before `now`, and how
// many days before when it is not today's.
void TimeBefore(LineWriter& out, const ClockTime& now, std::uint32_t ago) {
  const std::uint32_t today = ((now.Hour * 60u + now.Minute) * 60u + now.Second) * 1000u + now.Millisecond;
  const std::uint32_t days = ago / DayMilliseconds + (ago % DayMilliseconds > today ? 1u : 0u);
  const std::uint32_t at = (today + DayMilliseconds - ago % DayMilliseconds) % DayMilliseconds;
  out.Format("%02u:%02u:%02u.%03u", at / 3600000u, at / 60000u % 60u, at / 1000u % 60u, at % 1000u);
  if (days == 1) out.Append(" the day before");
  if (days > 1) out.Format(" %u days before", days);
}

}  // namespace

void KeepRecentPresses(std::uint32_t tick, const ClockTime& now) {
  // A press on another thread waits: no record is copied half written, and
  // the maps are taken as the last of the records kept left them.
  SetsLock lock;
  Kept.History = RecentPresses;
  Kept.Tick = tick;
  Kept.Time = now;
  Kept.Maps = 0;
  for (std::uint32_t back = 0; back < RecentPressCount; ++back) {
    const PressRecord* press = RecentPress(Kept.History, back);
    if (press == nullptr || !PressIsCurrent(*press)) break;
    for (std::uint32_t f = 0; f < press->MapsFed(); ++f) {
      const ControlSet* set = press->Feed[f].Set;
      std::uint32_t m = 0;
      while (m < Kept.Maps && Kept.Sets[m] != set) ++m;
      if (m < Kept.Maps) continue;
      Kept.Sets[m] = set;
      Kept.Attempts[m] = AttemptsNow(set->Sequences);
      ++Kept.Maps;
    }
  }
}

std::uint32_t WordRecentPresses(char* text, std::uint32_t size) {
  LineWriter out(text, size);
  const PressHistory& history = Kept.History;
  // The records of the presses kept and still current, newest first.
  const PressRecord* told[RecentPressesShown];
  std::uint32_t count = 0;
  for (std::uint32_t back = 0; count < RecentPressesShown; ++back) {
    const PressRecord* press = RecentPress(history, back);
    if (press == nullptr || !PressIsCurrent(*press)) break;
    told[count++] = press;
  }
  if (count == 0) {
    out.Append("No button events since the configuration was loaded or last confirmed with OK.\n");
    return out.Length();
  }
  if (count == 1)
    out.Append("The one button event before the configuration dialog opened:\n");
  else
    out.Format("The last %u button events before the configuration dialog opened, newest first:\n", count);
  DriveLetters drives;
  for (std::uint32_t i = 0; i < count; ++i) {
    out.Append("\n");
    TimeBefore(out, Kept.Time, Kept.Tick - told[i]->Tick);
    out.Append("  ");
    AttemptState after[2] = {};
    for (std::uint32_t f = 0; f < told[i]->MapsFed(); ++f) after[f] = StateAfter(told, i, told[i]->Feed[f].Set);
    ExplainPress(out, *told[i], after, drives);
  }
  return out.Length();
}
