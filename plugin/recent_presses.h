// The recent button events as the configuration dialog shows them: the
// records are copied aside when the dialog opens (so that presses while it
// is open change nothing it shows) and worded, newest first, only when the
// user asks for them. Portable: the clock comes from the caller.
#pragma once

#include <cstdint>

// A time of day, as the system's local clock gives it.
struct ClockTime {
  std::uint32_t Hour, Minute, Second, Millisecond;
};

// Copies the recent presses aside, with the tick count and the time of day
// of this moment, by which the time of each press is told.
void KeepRecentPresses(std::uint32_t tick, const ClockTime& now);

// At most this many presses are told, the newest first.
constexpr std::uint32_t RecentPressesShown = 20;

// Writes the presses kept, newest first, each with its time of day and its
// explanation, as lines ended by "\n" into `text` (`size` bytes, terminator
// included, cut to fit); returns the whole length.
std::uint32_t WordRecentPresses(char* text, std::uint32_t size);
