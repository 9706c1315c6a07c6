/*
 * Builds script text and returns it for the caller to write, carrying between calls only the last
 * tick and whether it counts.
 */
#include "tools/remote-host/session_record.h"

#include "text/name_tables.h"
#include "tools/remote-host/host_script.h"

std::string SessionRecording::Event(std::uint32_t tick, ButtonCode button, ButtonEvent event) {
  std::string lines;
  if (Started) {
    // Unsigned: a tick count that wrapped between the two still gives the gap.
    const std::uint32_t gap = tick - LastTick;
    // Compared before subtracting, as an unsigned result below zero would wrap to a huge wait:
    // were the settle time 100, a gap of 350 would give 250, a gap of 60 none.
    std::uint32_t wait = gap > EventSettleMilliseconds ? gap - EventSettleMilliseconds : 0;
    if (wait > MaxWaitMilliseconds) wait = MaxWaitMilliseconds;  // the longest wait a script may hold
    if (wait > 0) lines += "wait " + std::to_string(wait) + "\n";
  }
  Started = true;
  LastTick = tick;
  const char* word = event == EventPushed ? "push " : event == EventHeld ? "hold " : "release ";
  lines += word;
  lines += ButtonShortNames[button];
  lines += "\n";
  return lines;
}

void SessionRecording::Done(std::uint32_t tick) {
  if (Started) LastTick = tick;
}

void SessionRecording::Restart() { Started = false; }

std::string SessionRecording::Comment(const std::string& text) {
  std::string lines = "# ";
  for (char c : text) {
    lines += c;
    // "a\nb" becomes "# a\n# b\n"; text ending in a newline gains an empty comment line.
    if (c == '\n') lines += "# ";
  }
  lines += "\n";
  return lines;
}
