#include "plugin/press_explanation.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/plugin_state.h"
#include "runtime/press_record.h"
#include "runtime/sets_lock.h"
#include "text/action_description.h"
#include "text/name_tables.h"

namespace {

// Appends to the caller's buffer, cutting what does not fit, and counts
// the whole length.
class LineWriter {
 public:
  LineWriter(char* text, std::uint32_t size) : text_(text), size_(size) {
    if (size_ > 0) text_[0] = '\0';
  }

  void Append(const char* piece) {
    const std::size_t length = std::strlen(piece);
    if (size_ > 0 && length_ + 1 < size_) {
      const std::size_t room = size_ - 1 - length_;
      const std::size_t copied = length < room ? length : room;
      std::memcpy(text_ + length_, piece, copied);
      text_[length_ + copied] = '\0';
    }
    length_ += length;
  }

  __attribute__((format(printf, 2, 3))) void Format(const char* format, ...) {
    char piece[ActionDescriptionSize + 512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    Append(piece);
  }

  std::uint32_t Length() const { return length_ > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length_); }

 private:
  char* text_;
  std::uint32_t size_;
  std::size_t length_ = 0;
};

std::int32_t IndexOfSet(const ControlSet* set) {
  for (std::int32_t i = 0; i < LiveSets.Count; ++i) {
    if (LiveSets.Items[i] == set) return i;
  }
  return -1;
}

// `set 1 "Games"`, as the set lists name it.
void SetName(LineWriter& out, const ControlSet* set) {
  const std::int32_t index = IndexOfSet(set);
  if (set->Name != nullptr)
    out.Format("set %d \"%s\"", index, set->Name);
  else
    out.Format("set %d (no name)", index);
}

void ButtonName(LineWriter& out, std::uint32_t button) {
  if (button < ButtonCount)
    out.Format("\"%s\"", ButtonNames[button]);
  else
    out.Format("button %u", button);
}

void EventName(LineWriter& out, std::uint32_t event) {
  if (event < EventCount)
    out.Format("\"%s\"", EventNames[event]);
  else
    out.Format("event %u", event);
}

// A sequence by its position in its set and its text.
void SequenceName(LineWriter& out, const ControlSet& set, const Sequence& sequence) {
  out.Format("sequence %u \"", static_cast<unsigned>(&sequence - set.Sequences.Items));
  bool first = true;
  for (std::uint32_t i = 0; i < sequence.Length && sequence.Buttons != nullptr; ++i) {
    if (sequence.Buttons[i] >= ButtonCount) continue;
    if (!first) out.Append(",");
    out.Append(ButtonShortNames[sequence.Buttons[i]]);
    first = false;
  }
  out.Append("\"");
}

void Description(LineWriter& out, const Action& action) {
  char text[ActionDescriptionSize];
  ComposeActionDescription(action, LiveSets, text, sizeof text);
  // Most descriptions begin with a blank, the window message's does not.
  if (text[0] != ' ' && text[0] != '\0') out.Append(" ");
  out.Append(text);
}

bool IsDeferral(const Action& action) {
  return action.Type == ActionType::ControlSetAction && action.Set.Mode == ControlSetMode::DeferTo;
}

// Whether an action other than DeferTo reports handled, as dispatch runs it.
bool HandledByType(const Action& action) {
  switch (action.Type) {
    case ActionType::NoAction:
    case ActionType::RunProgram:
    case ActionType::UseKeyboard:
    case ActionType::UseMouse:
    case ActionType::WindowMessage:
      return true;
    case ActionType::ControlSetAction:
      return action.Set.Mode == ControlSetMode::Activate || action.Set.Mode == ControlSetMode::ActivateByFocus;
  }
  return false;
}

bool Contains(const ControlSet& set, const Sequence* sequence) {
  return sequence != nullptr && sequence >= set.Sequences.Items && sequence < set.Sequences.Items + set.Sequences.Count;
}

// Where a choice by the program in front falls back to when nothing matches.
const char* Fallback(const FocusRecord& focus) { return focus.Kept ? "the active set is kept" : "the default set"; }

// The end of a choice whose path was read: the row that matched and its
// set, or `noMatch` and the fallback.
void ExplainMatch(LineWriter& out, const FocusRecord& focus, const char* noMatch) {
  const ProcessMap& processes = LiveSets.Processes;
  std::int32_t row = 0;
  for (; row < processes.Count; ++row) {
    const char* suffix = processes.Items[row].PathSuffix;
    if (suffix != nullptr && ProcessMap::SuffixMatches(focus.ImagePath, suffix)) break;
  }
  if (row >= processes.Count) {
    out.Format("%s: %s\n", noMatch, Fallback(focus));
    return;
  }
  out.Format("process-map row %d \"%s\" matches", row, processes.Items[row].PathSuffix);
  if (const ControlSet* set = LiveSets.GetItem(focus.Chosen)) {
    out.Append(": ");
    SetName(out, set);
    out.Append("\n");
  } else {
    out.Format(": set %d, which does not exist: the active set stays\n", focus.Chosen);
  }
}

// An "Activate based on focus" action's choice, step by step.
void ExplainFocus(LineWriter& out, const FocusRecord& focus) {
  if (focus.Stop == FocusStop::NoWindow) {
    out.Format("    no foreground window: %s\n", Fallback(focus));
    return;
  }
  out.Format("    foreground window 0x%llX, process %u\n", static_cast<unsigned long long>(focus.Window),
             focus.FrameProcessId != 0 ? focus.FrameProcessId : focus.ProcessId);
  if (focus.FrameProcessId != 0)
    out.Format("    a Store app's frame: the app is its child window's process %u\n", focus.ProcessId);
  switch (focus.Granted) {
    case ProcessRight::Limited:
      out.Append("    opened with the limited query right\n");
      break;
    case ProcessRight::Full:
      out.Append("    the limited query right was refused; opened with the full query right\n");
      break;
    case ProcessRight::None:
      out.Format("    the process could not be opened (both query rights refused): %s\n", Fallback(focus));
      return;
  }
  if (focus.PathLength == 0)
    out.Append("    the image path could not be read: the path is empty\n");
  else
    out.Format("    image path \"%s\"\n", focus.ImagePath);
  out.Append("    ");
  ExplainMatch(out, focus, "no process-map row matches");
}

// What the program in front did at the push, when the set follows it: in
// one line, as the choice is the same as an "Activate based on focus"
// action's.
void ExplainFront(LineWriter& out, const FrontRecord& front) {
  const FocusRecord& focus = front.Focus;
  switch (front.Step) {
    case FrontStep::NotAsked:
    case FrontStep::SameWindow:
      return;
    case FrontStep::SameProgram:
      out.Format("Another window of the program in front (process %u): the set stays\n", focus.ProcessId);
      return;
    case FrontStep::Changed:
      break;
  }
  out.Append("The program in front changed: ");
  if (focus.Stop == FocusStop::NoWindow) {
    out.Format("no foreground window: %s\n", Fallback(focus));
    return;
  }
  if (focus.FrameProcessId != 0) out.Format("a Store app in the frame of process %u, ", focus.FrameProcessId);
  if (focus.Stop == FocusStop::NotOpened) {
    out.Format("process %u could not be opened (both query rights refused): %s\n", focus.ProcessId, Fallback(focus));
    return;
  }
  if (focus.PathLength == 0)
    out.Format("the image path of process %u could not be read, ", focus.ProcessId);
  else
    out.Format("\"%s\", ", focus.ImagePath);
  ExplainMatch(out, focus, "no program matches");
}

// What the action asked of the system, from the record of its slot.
void ExplainEffect(LineWriter& out, const Action& action, const ActionRecord& record) {
  switch (action.Type) {
    case ActionType::RunProgram:
      if (action.Run.Program == nullptr)
        out.Append("    no program to start\n");
      else
        out.Format("    the shell %s \"%s\"\n", record.CallSucceeded ? "started" : "failed to start",
                   action.Run.Program);
      break;
    case ActionType::UseKeyboard:
      if (record.Keys.Given == 0)
        out.Append("    no key input sent: the key is held down already\n");
      else
        out.Format("    the system took %u of %u key records\n", record.Keys.Taken, record.Keys.Given);
      break;
    case ActionType::WindowMessage:
      if (record.Window == 0)
        out.Append("    no window to post to\n");
      else
        out.Format("    %s window 0x%llX\n", record.CallSucceeded ? "posted to" : "the post failed for",
                   static_cast<unsigned long long>(record.Window));
      break;
    case ActionType::ControlSetAction:
      if (action.Set.Mode == ControlSetMode::ActivateByFocus) {
        ExplainFocus(out, record.Focus);
      } else if (action.Set.Mode == ControlSetMode::Activate && LiveSets.GetItem(action.Set.SetIndex) == nullptr) {
        out.Format("    there is no set %d: the active set stays\n", action.Set.SetIndex);
      } else if (action.Set.Mode != ControlSetMode::Activate) {
        out.Append("    a control-set mode the plug-in does not know\n");
      }
      break;
    case ActionType::NoAction:
    case ActionType::UseMouse:
      break;
  }
  // NoAction, UseMouse and the unknown types ask nothing of the system.
}

// The counterpart of an entry or a sequence in another set, as a deferral
// finds it.
KeyMapEntry* Counterpart(ControlSet& target, const KeyMapEntry& entry) {
  return target.Keys.GetEntry(entry.Button, entry.Event);
}
Sequence* Counterpart(ControlSet& target, const Sequence& sequence) { return target.Sequences.FindSequence(sequence); }

// Walks the chain the record tells through the configuration, naming each
// set it deferred to and where it ended. `set` holds `owner`. Returns
// whether the press counted it as handled.
template <typename Owner>
bool ExplainChain(LineWriter& out, const ControlSet& set, const Owner& owner, const ActionRecord& record) {
  const DeferRecord& chain = record.Defer;
  const Owner* current = &owner;
  const ControlSet* currentSet = &set;
  // Step k entered the action of currentSet; every step but a last one
  // stopped by the depth deferred from there.
  for (std::uint32_t step = 0; step < chain.Steps; ++step) {
    const bool last = step + 1 == chain.Steps;
    if (last && chain.Stop == DeferStop::DepthReached) {
      if (chain.Steps > DeferRecord::MaxTargets + 1) out.Format("    (%u deferrals in all)\n", chain.Steps - 1);
      out.Append("    stops at ");
      SetName(out, currentSet);
      out.Format(": its action was entered as many times as there are sets (%d): not handled\n", LiveSets.Count);
      return false;
    }
    ControlSet* target = LiveSets.GetItem(current->Action.Set.SetIndex);
    if (target == nullptr) break;
    if (step < DeferRecord::MaxTargets) {
      out.Append("    defers to ");
      SetName(out, target);
      out.Append("\n");
    }
    const Owner* next = Counterpart(*target, *current);
    if (last) {
      if (chain.Steps > DeferRecord::MaxTargets) out.Format("    (%u deferrals in all)\n", chain.Steps);
      if (next == nullptr || chain.Stop == DeferStop::NoCounterpart) {
        out.Append("    that set has no sequence of the same buttons: not handled\n");
        return false;
      }
      if (chain.Stop == DeferStop::Ran) {
        out.Append("    ends at:");
        Description(out, next->Action);
        out.Append(next->Action.IsEnabled() ? "\n" : " (disabled, run all the same)\n");
        ExplainEffect(out, next->Action, record);
        const bool handled = HandledByType(next->Action);
        if (!handled) out.Append("    not handled\n");
        return handled;
      }
    }
    if (next == nullptr) break;
    current = next;
    currentSet = target;
  }
  out.Format("    a deferral names set %d, which does not exist: not handled\n", current->Action.Set.SetIndex);
  return false;
}

// One action the press ran, from its owner (held by `set`) and the record
// of its slot.
template <typename Owner>
bool ExplainRun(LineWriter& out, const ControlSet& set, const Owner& owner, PressSlot slot) {
  const ActionRecord& record = LastPress.Actions[static_cast<int>(slot)];
  if (IsDeferral(owner.Action)) return ExplainChain(out, set, owner, record);
  ExplainEffect(out, owner.Action, record);
  const bool handled = HandledByType(owner.Action);
  if (!handled) out.Append("    not handled\n");
  return handled;
}

void ExplainAttempt(LineWriter& out, const ControlSet& set, const Sequence& sequence, const char* what) {
  out.Append("  ");
  SequenceName(out, set, sequence);
  out.Format(" %s\n", what);
}

std::uint32_t HighestFlag(const Sequence& sequence) {
  std::uint32_t reached = 0;
  for (std::uint32_t j = 0; j + 1 < sequence.Length && sequence.Progress != nullptr; ++j) {
    if (sequence.Progress[j] != 0) reached = j + 1;
  }
  return reached;
}

// One sequence map fed with the push. Returns whether its completed
// sequence's action was handled.
bool ExplainFeed(LineWriter& out, const SequenceFeedRecord& feed, PressSlot slot) {
  const ControlSet& set = *feed.Set;
  const SequenceMap& map = set.Sequences;
  out.Append("Sequences of ");
  SetName(out, &set);
  const std::uint32_t tick = LastPress.Tick;
  bool timedOut = false;
  if (feed.PreviousTick == 0) {
    // No push has reached these sequences since they were loaded or saved:
    // the tick count is time since the system started, not since a push.
    out.Format(": the first push they see, timeout %u ms\n", map.Timeout);
  } else {
    const std::uint32_t pause =
        tick >= feed.PreviousTick ? tick - feed.PreviousTick : (0xFFFFFFFFu - feed.PreviousTick) + tick;
    timedOut = pause >= map.Timeout;
    out.Format(": %u ms since the last push, timeout %u ms%s\n", pause, map.Timeout,
               timedOut ? ": every attempt starts again" : "");
  }

  std::uint32_t told = 0;
  const std::uint32_t kept =
      feed.AttemptsBefore < SequenceFeedRecord::MaxAttempts ? feed.AttemptsBefore : SequenceFeedRecord::MaxAttempts;
  auto heldBefore = [&](const Sequence* sequence) {
    for (std::uint32_t i = 0; i < kept; ++i) {
      if (feed.Before[i] == sequence) return true;
    }
    return false;
  };
  // In index order, whatever order the list kept them in.
  for (std::uint32_t i = 0; i < map.Count; ++i) {
    const Sequence& sequence = map.Items[i];
    if (&sequence == feed.Completed || !sequence.Action.IsEnabled()) continue;
    const bool before = heldBefore(&sequence);
    const std::uint32_t reached = HighestFlag(sequence);
    char what[96];
    if (reached > 0) {
      std::snprintf(what, sizeof what, "%s: %u of %u buttons", before && !timedOut ? "advanced" : "started", reached,
                    sequence.Length);
    } else if (!before) {
      continue;
    } else if (feed.Result == MatchResult::Complete) {
      std::snprintf(what, sizeof what, "ended by the completion");
    } else if (timedOut) {
      std::snprintf(what, sizeof what, "reset by the timeout");
    } else {
      std::snprintf(what, sizeof what, "cut by a wrong button");
    }
    ExplainAttempt(out, set, sequence, what);
    ++told;
  }
  if (feed.AttemptsBefore > kept)
    out.Format("  (%u attempts were in progress before; the first %u are told)\n", feed.AttemptsBefore, kept);

  bool handled = false;
  if (feed.Result == MatchResult::Complete && Contains(set, feed.Completed)) {
    out.Append("  ");
    SequenceName(out, set, *feed.Completed);
    out.Append(" completed:");
    Description(out, feed.Completed->Action);
    out.Append("\n");
    handled = ExplainRun(out, set, *feed.Completed, slot);
  } else if (told == 0) {
    out.Append("  no sequence holds this button\n");
  }
  return handled;
}

// The key-map entry of one set. Returns whether it was handled.
bool ExplainEntry(LineWriter& out, ControlSet& set, PressSlot slot) {
  out.Append("Key map of ");
  SetName(out, &set);
  out.Append(": ");
  KeyMapEntry* entry =
      set.Keys.GetEntry(static_cast<std::uint8_t>(LastPress.Button), static_cast<std::uint8_t>(LastPress.Event));
  if (entry == nullptr) {
    out.Append("no entry for this button and event\n");
    return false;
  }
  ButtonName(out, entry->Button);
  out.Append(" ");
  EventName(out, entry->Event);
  if (!entry->Action.IsEnabled()) {
    out.Append(" is disabled\n");
    return false;
  }
  out.Append(" runs:");
  Description(out, entry->Action);
  out.Append("\n");
  return ExplainRun(out, set, *entry, slot);
}

bool RecordIsCurrent() {
  if (LastPress.Number == 0) return false;
  if (LastPress.Learned) return true;  // it points at no set
  const bool pushed = (LastPress.Event & 0xFFFF) == EventPushed;
  for (std::uint32_t i = 0; pushed && i < LastPress.Feeds && i < 2; ++i) {
    if (IndexOfSet(LastPress.Feed[i].Set) < 0) return false;
  }
  return LastPress.KeySet == nullptr || IndexOfSet(LastPress.KeySet) >= 0;
}

}  // namespace

std::uint32_t ExplainLastPress(char* text, std::uint32_t size) {
  SetsLock lock;  // neither a press nor a commit changes what is told meanwhile
  LineWriter out(text, size);
  if (!RecordIsCurrent()) {
    out.Append("No button event to explain\n");
    return out.Length();
  }
  const std::uint32_t button = LastPress.Button & 0xFF;
  const std::uint32_t event = LastPress.Event & 0xFF;
  ButtonName(out, button);
  out.Append(" ");
  EventName(out, event);
  out.Append(LastPress.Result != 0 ? ": consumed\n" : ": passed on\n");
  if (LastPress.Learned) {
    out.Append("learning: shown in the configuration dialog, nothing run\n");
    return out.Length();
  }

  if ((LastPress.Event & 0xFFFF) == EventPushed) {
    ExplainFront(out, LastPress.Front);
    if (LastPress.Feeds == 0) {
      out.Append("No control set: passed on\n");
      return out.Length();
    }
    const bool activeHandled = ExplainFeed(out, LastPress.Feed[0], PressSlot::ActiveSequence);
    if (LastPress.Feeds > 1) {
      ExplainFeed(out, LastPress.Feed[1], PressSlot::DefaultSequence);
    } else if (activeHandled && DefaultSet != nullptr && DefaultSet != LastPress.Feed[0].Set) {
      out.Append("The default set's sequences are not fed: the completed sequence was handled\n");
    }
    const SequenceFeedRecord& last = LastPress.Feed[LastPress.Feeds > 1 ? 1 : 0];
    const SequenceMap& map = last.Set->Sequences;
    out.Format("Suppress \"%s\": ", SuppressModeNames[SuppressPosition(map.Suppress)]);
    out.Append(map.ShouldSuppress(last.Result) ? "the key map is not asked\n" : "the key map is asked\n");
  }

  ControlSet* first = LiveSets.GetItem(IndexOfSet(LastPress.KeySet));
  if (first == nullptr) return out.Length();
  if (ExplainEntry(out, *first, PressSlot::FirstEntry)) return out.Length();
  ControlSet* second = DefaultSet != first ? DefaultSet : nullptr;
  if (second != nullptr && ExplainEntry(out, *second, PressSlot::SecondEntry)) return out.Length();
  out.Append("No entry handled the event\n");
  return out.Length();
}
