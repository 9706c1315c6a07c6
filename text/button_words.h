// What a button does in a control set, event by event, in the words of the
// dialogs' descriptions: what cfgtool's sheet prints on each button, and what
// the virtual remote's tooltip shows for the active set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/buttons.h"
#include "model/control_set_list.h"

// An action's description as the dialogs show it, without its leading blank,
// whole however long it is: code-page bytes, as the plug-in keeps them.
struct DescriptionWords {
  std::string Text;
  // Where it quotes the configuration (a set's name, a program's file name):
  // QuotedLength bytes from QuotedBegin; 0 for none.
  std::size_t QuotedBegin = 0;
  std::size_t QuotedLength = 0;
};
DescriptionWords DescribeWholeAction(const Action& action, const ControlSetList& sets);

struct EventWords {
  ButtonEvent Event = EventPushed;
  // The set passes the event on (its entry is disabled, or cannot handle it)
  // and the default set's entry runs instead.
  bool FromDefault = false;
  // When the entry runs, from the host's timing (EntryTimingWords).
  std::string Timing;
  // The action that runs.
  DescriptionWords Description;
};

struct ButtonWords {
  // The events that run an action, in the order Pushed, Held, Released.
  EventWords Events[EventCount];
  int Count = 0;
};

// What `button` does in set `setIndex` of `sets`, as HandleKey decides it:
// each event runs the set's own entry when it is enabled and can handle the
// event; otherwise, in a set other than the default one, the default set's
// entry when that is enabled; otherwise (an enabled entry that cannot handle
// it, the default's being unmapped) it is shown as it is. Nothing for an
// index or button out of range.
ButtonWords DescribeButton(const ControlSetList& sets, std::int32_t setIndex, ButtonCode button);

// When the entry of `button` and `event` in `keys` runs, if not simply when
// its event arrives ("on release, unless held", "once per press", "once,
// from 2nd Held"; text/entry_timing_text.h), else nothing. Every word of
// timing on the sheet and in the tooltips comes from here.
std::string EntryTimingWords(const KeyMap& keys, ButtonCode button, ButtonEvent event);

// The event's name with its timing, "Held" or "Held (from 2nd Held)".
std::string EventLabel(const EventWords& words);
// What the event runs: "Press Shift+H." or "Default: Press F5.".
std::string EventAction(const EventWords& words);

// Every event of `words` as a line "Pushed: Press Shift+H.", "Held:
// Default: Press F5.", each ended by "\n"; empty when no event is mapped.
std::string ButtonWordsText(const ButtonWords& words);
