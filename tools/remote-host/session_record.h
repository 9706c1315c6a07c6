// The virtual remote's session as a remote-host script: each button event
// as its line, with the time since the one before as a wait, so that
// `remote-host --script` replays it with the same answers of the plug-in.
#pragma once

#include <cstdint>
#include <string>

#include "model/buttons.h"

class SessionRecording {
 public:
  // The lines of one button event at `tick` (milliseconds): a wait line for
  // the time since the previous event, then "push Vol+", "hold Vol+" or
  // "release Vol+". The replay spends EventSettleMilliseconds after each
  // event already, so the wait is what is left of the gap; the first event
  // comes without a wait.
  std::string Event(std::uint32_t tick, ButtonCode button, ButtonEvent event);
  // The plug-in has answered the event that began at the last Event: the gap
  // to the next one counts from `tick`, as the replay's wait does.
  void Done(std::uint32_t tick);
  // The next event comes without a wait (after a pause the replay need not
  // sit through, such as the configuration dialog).
  void Restart();

  // A comment line (the text may hold several lines; each becomes a comment).
  static std::string Comment(const std::string& text);

 private:
  bool Started = false;
  std::uint32_t LastTick = 0;
};
