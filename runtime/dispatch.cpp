#include "runtime/dispatch.h"

#include <cstdint>
#include <cstring>

#include "model/entry_timing.h"
#include "runtime/button_presses.h"
#include "runtime/desktop.h"
#include "runtime/keyboard.h"
#include "runtime/plugin_state.h"
#include "runtime/press_record.h"
#include "runtime/process_path.h"
#include "runtime/sets_lock.h"

namespace {

bool IsDeferral(const Action& action) {
  return action.Type == ActionType::ControlSetAction && action.Set.Mode == ControlSetMode::DeferTo;
}

// The item of the target set that stands for `owner`: the entry of the same
// button and event, or the first sequence of the same buttons.
KeyMapEntry* Counterpart(ControlSet& target, const KeyMapEntry& entry) {
  return target.Keys.GetEntry(entry.Button, entry.Event);
}
Sequence* Counterpart(ControlSet& target, const Sequence& sequence) { return target.Sequences.FindSequence(sequence); }

[[gnu::noinline]] bool PostMessageAction(const WindowMessageFields& fields, ActionRecord& record) {
  Desktop::Window window = 0;
  record.WindowGone = false;
  switch (fields.Target) {
    case WindowTarget::FocusWindow:
      window = OwnerOrSelf(Desktop::ForegroundWindow());
      break;
    case WindowTarget::LastActivationWindow:
      if (LastActivationWindow != 0 && Desktop::IsWindowValid(LastActivationWindow))
        window = LastActivationWindow;
      else
        record.WindowGone = LastActivationWindow != 0;
      break;
  }
  record.Target = window;  // its title and program are read when the press is worded
  // Posted, not sent: a receiver that hangs must not hang the host.
  record.CallSucceeded =
      window != 0 && Desktop::PostWindowMessage(window, fields.Message, fields.WParam, fields.LParam);
  return true;
}

void ActivateByFocus(FocusRecord& record);
inline void FollowProgramInFront(PressRecord& press);

// Every action but DeferTo, which needs its owner. True when handled.
bool RunSystemAction(const Action& action, ActionRecord& record) {
  switch (action.Type) {
    case ActionType::NoAction:
    case ActionType::UseMouse:
      return true;
    case ActionType::RunProgram:
      // An absent program is nothing to start; an empty one goes to the shell.
      if (action.Run.Program != nullptr)
        record.ShellResult =
            Desktop::ShellOpen(action.Run.Program, action.Run.Parameters, action.Run.Directory, action.Run.ShowCommand);
      return true;
    case ActionType::UseKeyboard:
      // The keys go to the focus of the window in front.
      record.Target = Desktop::ForegroundWindow();
      record.Keys = SynthesizeKeys(action);
      return true;
    case ActionType::ControlSetAction:
      switch (action.Set.Mode) {
        case ControlSetMode::Activate:
          ActivateControlSet(action.Set.SetIndex);
          return true;
        case ControlSetMode::ActivateByFocus:
          ActivateByFocus(record.Focus);
          return true;
        case ControlSetMode::DeferTo:  // run by the caller, which has the owner
          return false;
      }
      // A mode only a file can hold: not ours, so the default set's entry
      // gets its turn.
      return false;
    case ActionType::WindowMessage:
      return PostMessageAction(action.Window, record);
  }
  return false;  // types above 5
}

// The actions that ask nothing of the system are the common ones (an enabled
// No Action is how a set hides a button): they skip the call and the record.
// A message, what most mappings do, is posted without the others' switch.
inline bool RunAction(const Action& action, ActionRecord& record) {
  if (action.Type == ActionType::NoAction || action.Type == ActionType::UseMouse) return true;
  if (action.Type == ActionType::WindowMessage) return PostMessageAction(action.Window, record);
  return RunSystemAction(action, record);
}

// A DeferTo through `owner` to `target`. Each action raises its DeferDepth on
// entry; the chain stops, not handled, at the action that reaches
// LiveSets.Count, at a missing counterpart or at a DeferTo naming no set;
// otherwise the result is that of the first action that does not defer.
// Every counter raised is 0 again afterwards.
//
// The chain is followed in a loop rather than by recursion: with n sets it
// can be about n * n steps long, deeper than the host's stack allows. It
// depends only on SetIndex values and button lists, which no action changes,
// so the second loop walks the same steps to clear the counters.
template <typename Owner>
bool Defer(ControlSet& target, Owner& owner, ActionRecord& record) {
  const std::int32_t limit = LiveSets.Count;
  Owner* current = &owner;
  ControlSet* to = &target;
  std::uint64_t raised = 0;
  bool handled = false;
  DeferRecord& chain = record.Defer;
  for (;;) {
    if (raised < DeferRecord::MaxTargets) chain.Targets[raised] = to;
    std::int32_t& depth = current->Action.Set.DeferDepth;
    depth = depth < limit ? depth + 1 : limit;
    ++raised;
    if (depth >= limit) {
      chain.Stop = DeferStop::DepthReached;
      break;
    }
    Owner* next = Counterpart(*to, *current);
    if (next == nullptr) {
      chain.Stop = DeferStop::NoCounterpart;
      break;
    }
    if (!IsDeferral(next->Action)) {
      // The target's own Enabled flag is not asked: deferring runs it anyway.
      chain.Stop = DeferStop::Ran;
      handled = RunAction(next->Action, record);
      break;
    }
    ControlSet* nextTarget = LiveSets.GetItem(next->Action.Set.SetIndex);
    if (nextTarget == nullptr) {
      chain.Stop = DeferStop::NoSuchSet;
      break;
    }
    current = next;
    to = nextTarget;
  }
  chain.Steps = raised > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(raised);

  current = &owner;
  to = &target;
  for (std::uint64_t step = 1;; ++step) {
    current->Action.Set.DeferDepth = 0;
    if (step == raised) break;
    current = Counterpart(*to, *current);
    to = LiveSets.GetItem(current->Action.Set.SetIndex);
  }
  return handled;
}

// Inlined wherever it is called: on the path of every entry its few
// instructions would otherwise double as a call.
template <typename Owner>
[[gnu::always_inline]] inline bool Execute(Owner& owner, ActionRecord& record) {
  const Action& action = owner.Action;
  if (!IsDeferral(action)) return RunAction(action, record);
  ControlSet* target = LiveSets.GetItem(action.Set.SetIndex);
  if (target == nullptr) {
    record.Defer.Steps = 0;
    record.Defer.Stop = DeferStop::NoSuchSet;
    return false;
  }
  return Defer(*target, owner, record);
}

// The set asked first. ActiveSet is null only when LiveSets is empty (start-up
// ran out of memory) or a commit left a stale current index; the default set,
// if any, then stands in.
ControlSet* FirstSet() { return ActiveSet != nullptr ? ActiveSet : DefaultSet; }
// The default set when it is another set than the first, else null.
ControlSet* SecondSet(const ControlSet* first) { return DefaultSet != first ? DefaultSet : nullptr; }

ActionRecord& SlotRecord(PressRecord& press, PressSlot slot) { return press.Actions[static_cast<int>(slot)]; }

// An enabled entry with timing bits (model/entry_timing.h), found for this
// event: a tapping Pushed entry waits for its release, a Held entry for its
// turn in the press. Waiting consumes the event. Bits that mean nothing for
// the event leave the entry running as it comes. Out of line, as the other
// rare paths of a press: the entries without timing keep today's path.
[[gnu::noinline]] bool RunTimedEntry(PressRecord& press, KeyMapEntry& entry, std::uint8_t button, std::uint8_t event,
                                     PressSlot slot) {
  const std::uint8_t flags = entry.Action.Flags;
  if (event == EventPushed && (flags & RunAtReleaseUnlessHeld) != 0) {
    Presses.PendingTap[button] = &entry;
    return true;
  }
  if (event != EventHeld || (flags & TimingBitsOf(EventHeld)) == 0) return Execute(entry, SlotRecord(press, slot));
  const std::uint32_t held = Presses.HeldCount[button];
  const KeyMapEntry*& ranOnce = Presses.RanOnce[button];
  press.Timing.HeldNumber = held;
  press.Timing.OnceBefore = ranOnce;
  if (held <= static_cast<std::uint32_t>(HeldToLetPass(flags))) return true;
  if ((flags & RunOncePerPress) != 0) {
    if (ranOnce == &entry) return true;
    ranOnce = &entry;
  }
  return Execute(entry, SlotRecord(press, slot));
}

[[gnu::always_inline]] inline bool RunEntry(PressRecord& press, ControlSet* set, std::uint8_t button,
                                            std::uint8_t event, PressSlot slot) {
  if (set == nullptr) return false;
  KeyMapEntry* entry = set->Keys.GetEntry(button, event);
  if (entry == nullptr) return false;
  const std::uint8_t flags = entry->Action.Flags;  // read once: both tests are of one byte
  if ((flags & ActionEnabled) == 0) return false;
  if ((flags & EntryTimingBits) != 0) return RunTimedEntry(press, *entry, button, event, slot);
  return Execute(*entry, SlotRecord(press, slot));
}

// What an event does to its button's pending tap: a Pushed drops it (its
// Released was lost), a Held cancels it, a Released runs the entry found at
// the push, whatever set is active now (a DeferTo defers now, from there).
// True when it ran and was handled.
[[gnu::noinline]] bool SettleTap(PressRecord& press, std::uint8_t button, std::uint8_t event) {
  KeyMapEntry& tap = *Presses.PendingTap[button];
  Presses.PendingTap[button] = nullptr;
  press.Timing.TapEntry = &tap;
  if (event == EventPushed) {
    press.Steps.Tap = TapStep::Dropped;
    return false;
  }
  if (event == EventHeld) {
    press.Steps.Tap = TapStep::Cancelled;
    return false;
  }
  press.Steps.Tap = TapStep::Ran;
  return Execute(tap, SlotRecord(press, PressSlot::Tap));
}

// The key-map stage: the first set's entry, then the default set's; with a
// tap of this button that ran and was handled, the event is consumed in any
// case.
[[gnu::always_inline]] inline std::uint32_t AskKeyMaps(PressRecord& press, std::uint8_t code, std::uint8_t keyEvent,
                                                       bool tapHandled) {
  // A sequence's action may have moved ActiveSet: ask the sets as they are now.
  ControlSet* first = FirstSet();
  press.KeySet = first;
  if (RunEntry(press, first, code, keyEvent, PressSlot::FirstEntry)) return 1;
  if (RunEntry(press, SecondSet(first), code, keyEvent, PressSlot::SecondEntry)) return 1;
  return tapHandled ? 1 : 0;
}

// An event other than Pushed whose button has a tap pending: the tap is
// settled first, unless the event is none the host sends.
[[gnu::noinline]] std::uint32_t DecideWithTap(PressRecord& press, std::uint8_t code, std::uint8_t keyEvent) {
  const bool tapHandled = keyEvent < EventCount && SettleTap(press, code, keyEvent);
  return AskKeyMaps(press, code, keyEvent, tapHandled);
}

// Feeds the push to one set's sequences, keeping which attempts were in
// progress before it and how far each had got: the explanation needs them
// to tell those this push cut or the time-out reset, and those the push
// before it advanced. The index lists them; a map without one (memory ran
// out building it) tells none.
inline bool Feed(ControlSet& set, ButtonCode code, std::uint32_t now, Sequence** completed,
                 SequenceFeedRecord& record) {
  SequenceMap& map = set.Sequences;
  record.Set = &set;
  record.PreviousTick = map.LastTick;
  const SequenceIndex& index = map.AttemptList();
  const std::uint32_t held = index.AttemptCount();
  record.AttemptsBefore = held;
  Sequence* const* attempts = index.Attempts();
  // A push usually finds a few attempts of two buttons, one of which has
  // matched; the walk is for the longer ones. Entered at the number kept,
  // so that no attempt costs a test of the count.
  const auto keep = [&](std::uint32_t i) {
    const Sequence& sequence = *attempts[i];
    record.Before[i] = &sequence;
    if (__builtin_expect(sequence.Length > 2, 0)) record.ReachedBefore[i] = sequence.ButtonsMatched();
  };
  static_assert(SequenceFeedRecord::MaxAttempts == 8, "one case for each number kept");
  switch (held == 0 ? 0 : held < SequenceFeedRecord::MaxAttempts ? held : SequenceFeedRecord::MaxAttempts) {
    case 8:
      keep(7);
      [[fallthrough]];
    case 7:
      keep(6);
      [[fallthrough]];
    case 6:
      keep(5);
      [[fallthrough]];
    case 5:
      keep(4);
      [[fallthrough]];
    case 4:
      keep(3);
      [[fallthrough]];
    case 3:
      keep(2);
      [[fallthrough]];
    case 2:
      keep(1);
      [[fallthrough]];
    case 1:
      keep(0);
      break;
    default:
      break;
  }
  const MatchResult result = map.FeedButton(code, now, completed);
  record.Result = result;
  record.Completed = *completed;
  return map.ShouldSuppress(result);
}

// A Pushed event: it begins a new press of its button; the sequences come
// first, then the key maps unless a sequence's decision suppresses the
// event. Inlined into the push's own road (PressPushed), so that the other
// events' road (PressOther) stays shorter.
[[gnu::always_inline]] inline std::uint32_t DecidePushed(PressRecord& press, std::uint32_t now, std::uint8_t code,
                                                         std::uint8_t keyEvent) {
  // The press begins: its Held events are counted from here.
  Presses.HeldCount[code] = 0;
  Presses.RanOnce[code] = nullptr;
  const bool tapHandled = Presses.PendingTap[code] != nullptr && SettleTap(press, code, keyEvent);
  // Only a push follows the program in front: the press's Held and
  // Released events stay in the set its push ran in.
  if (LiveSets.Settings.FollowForeground) FollowProgramInFront(press);
  ControlSet* first = FirstSet();
  if (first == nullptr) {
    press.Feeds = 0;
    press.KeySet = nullptr;
    return 0;
  }
  Sequence* completed = nullptr;
  press.Feeds = 1;
  bool suppress = Feed(*first, code, now, &completed, press.Feed[0]);
  if (completed == nullptr || !Execute(*completed, SlotRecord(press, PressSlot::ActiveSequence))) {
    // The default set is fed only when the active set's completion, if
    // any, was not handled; then its decision is the one that counts. An
    // action that ran may have moved ActiveSet.
    ControlSet* second = SecondSet(completed == nullptr ? first : FirstSet());
    if (second != nullptr) {
      press.Feeds = 2;
      suppress = Feed(*second, code, now, &completed, press.Feed[1]);
      if (completed != nullptr) Execute(*completed, SlotRecord(press, PressSlot::DefaultSequence));
    }
  }
  if (suppress) {
    press.KeySet = nullptr;
    return 1;
  }
  return AskKeyMaps(press, code, keyEvent, tapHandled);
}

// The other events than Pushed: a Held is counted in its button's press,
// and an event of a button with a tap pending settles it. For a button
// without timing that is one count and one test.
[[gnu::always_inline]] inline std::uint32_t DecideOther(PressRecord& press, std::uint8_t code, std::uint8_t keyEvent) {
  if (keyEvent == EventHeld) ++Presses.HeldCount[code];
  if (Presses.PendingTap[code] != nullptr) [[unlikely]]
    return DecideWithTap(press, code, keyEvent);
  return AskKeyMaps(press, code, keyEvent, false);
}

// A Store app's window in front belongs to the frame host: the app is the
// process of the frame's child window that another process owns.
constexpr char StoreAppFrameHost[] = "\\ApplicationFrameHost.exe";

// The set the program in front of `window` chooses, as "Activate based on
// focus" chooses it: the process of the window (looked through a Store
// app's frame), its image path, the first process-map row whose suffix ends
// it. When nothing matches, or the program cannot be told, the setting
// decides: the default set, or the active set stays (Kept). Fills the
// record and changes nothing.
void ChooseByProgramInFront(Desktop::Window window, FocusRecord& record) {
  record.Window = window;
  record.FrameProcessId = 0;
  record.PathLength = 0;
  record.ImagePath[0] = '\0';
  record.Stop = FocusStop::PathRead;
  if (window == 0) {
    record.Stop = FocusStop::NoWindow;
  } else {
    std::uint32_t processId = Desktop::WindowProcessId(window);
    Desktop::Process process = OpenForPath(processId, record.Granted);
    if (process != 0) {
      // Straight into the record: the explanation shows it.
      record.PathLength = ReadImagePath(process, record.ImagePath);
      const Desktop::Window app = ProcessMap::SuffixMatches(record.ImagePath, StoreAppFrameHost)
                                      ? Desktop::ChildOfOtherProcess(window, processId)
                                      : 0;
      if (app != 0) {
        record.FrameProcessId = processId;
        processId = Desktop::WindowProcessId(app);
        process = OpenForPath(processId, record.Granted);
        if (process != 0) record.PathLength = ReadImagePath(process, record.ImagePath);
      }
    }
    record.ProcessId = processId;
    if (process == 0) {
      record.Stop = FocusStop::NotOpened;
      record.PathLength = 0;
      record.ImagePath[0] = '\0';
    }
  }
  const std::int32_t index = record.Stop == FocusStop::PathRead ? LiveSets.Processes.Lookup(record.ImagePath) : -1;
  record.Kept = index < 0 && LiveSets.Settings.WhenNothingMatches == NoMatchRule::KeepActive;
  record.Chosen = index < 0 ? 0 : index;
}

// Puts the choice in force. The window that chose a set is remembered only
// when its path was read and it did choose (a kept set was not its choice).
void ApplyChoice(const FocusRecord& record) {
  if (record.Kept) return;
  ActivateControlSet(record.Chosen);
  if (record.Stop == FocusStop::PathRead) LastActivationWindow = OwnerOrSelf(record.Window);
}

void ActivateByFocus(FocusRecord& record) {
  ChooseByProgramInFront(Desktop::ForegroundWindow(), record);
  ApplyChoice(record);
}

// At a Pushed event, when the set follows the program in front: the set is
// chosen again only when the foreground window changed and, behind it, the
// program did (another process, or another image path in a process id used
// again). A push on the same window costs one call and a comparison, inline;
// an Activate action's set then holds until the program in front changes.
static_assert(FollowedPathSize == ImagePathSize, "the followed path is a copy of the record's");
[[gnu::noinline]] void FollowNewWindow(PressRecord& press, Desktop::Window window) {
  FollowedWindow = window;
  FocusRecord& focus = press.Front;
  ChooseByProgramInFront(window, focus);
  const std::uint32_t processId = focus.Stop == FocusStop::NoWindow ? 0 : focus.ProcessId;
  if (window != 0 && processId == FollowedProcessId && std::strcmp(focus.ImagePath, FollowedPath) == 0) {
    press.Steps.Front = FrontStep::SameProgram;
    return;
  }
  FollowedProcessId = processId;
  std::memcpy(FollowedPath, focus.ImagePath, FollowedPathSize);
  press.Steps.Front = FrontStep::Changed;
  ApplyChoice(focus);
}

inline void FollowProgramInFront(PressRecord& press) {
  const Desktop::Window window = Desktop::ForegroundWindow();
  if (window == FollowedWindow)
    press.Steps.Front = FrontStep::SameWindow;
  else
    FollowNewWindow(press, window);
}

// A press as HandleKey takes it, whichever road it then goes, with the sets
// lock held: in the ring's next slot, which becomes CurrentPress, and shown
// to the dialog instead while it learns. Every event clears its steps
// first, in one store; what else it writes depends on the road.
template <bool Pushed>
[[gnu::always_inline]] inline std::uint32_t Record(std::uint32_t button, std::uint32_t event) {
  const std::uint32_t now = Desktop::TickCount();
  PressHistory& history = RecentPresses;
  PressRecord* slot = &history.Records[++history.Recorded % RecentPressCount];
  // Opaque to the optimiser, which would otherwise work the slot's address
  // out again, multiplication and all, at every store of the press.
  asm("" : "+r"(slot));
  PressRecord& press = *slot;
  CurrentPress = slot;
  press.Button = button;
  press.Event = event;
  press.Steps = PressSteps{};
  press.Tick = now;
  std::uint32_t result = 1;
  if (LearningWindow != 0) [[unlikely]] {
    // The dialog shows the event's row; nothing runs and no set changes.
    // Posted: the dialog's thread may be this one, or busy.
    press.Steps.Learned = true;
    Desktop::PostWindowMessage(LearningWindow, LearnMessage, button, static_cast<std::int32_t>(event));
  } else {
    const auto code = static_cast<std::uint8_t>(button);
    // The low byte of a push's event is EventPushed: the compiler is told.
    const auto keyEvent = Pushed ? std::uint8_t{EventPushed} : static_cast<std::uint8_t>(event);
    result = Pushed ? DecidePushed(press, now, code, keyEvent) : DecideOther(press, code, keyEvent);
  }
  press.Result = result;
  return result;
}

// A press the host dispatched while an action of another press on this
// thread pumped its messages: the lock is held already, and the outer press
// goes on in its own record afterwards.
template <bool Pushed>
[[gnu::noinline]] std::uint32_t PressBeneath(std::uint32_t button, std::uint32_t event) {
  PressRecord* const outer = CurrentPress;
  const std::uint32_t result = Record<Pushed>(button, event);
  CurrentPress = outer;
  return result;
}

template <bool Pushed>
[[gnu::always_inline]] inline std::uint32_t Press(std::uint32_t button, std::uint32_t event) {
  const std::uint32_t self = Desktop::CurrentThreadId();
  if (SetsLock::HeldBy(self)) [[unlikely]]
    return PressBeneath<Pushed>(button, event);
  SetsLock::Take(self);  // a commit on another thread waits until this press is done
  const std::uint32_t result = Record<Pushed>(button, event);
  SetsLock::Give();
  return result;
}

// Each road in a function of its own, so that the short one keeps only the
// registers it needs; both take HandleKey's arguments as they come, so that
// HandleKey only chooses.
// GCC's noipa also keeps it from cloning them; Clang (the fuzz build) knows
// only noinline.
#if defined(__clang__)
#define TOBRELFIN_OWN_ROAD [[gnu::noinline]]
#else
#define TOBRELFIN_OWN_ROAD [[gnu::noipa]]
#endif
TOBRELFIN_OWN_ROAD std::uint32_t PressPushed(std::uint32_t, std::uint32_t button, std::uint32_t event) {
  return Press<true>(button, event);
}
TOBRELFIN_OWN_ROAD std::uint32_t PressOther(std::uint32_t, std::uint32_t button, std::uint32_t event) {
  return Press<false>(button, event);
}

}  // namespace

std::uint32_t HandleKey(std::uint32_t ignored, std::uint32_t button, std::uint32_t event) {
  return (event & 0xFFFF) == EventPushed ? PressPushed(ignored, button, event) : PressOther(ignored, button, event);
}

bool ExecuteAction(KeyMapEntry& entry) { return Execute(entry, OutsideAction); }
bool ExecuteAction(Sequence& sequence) { return Execute(sequence, OutsideAction); }
bool DeferEntry(ControlSet& target, KeyMapEntry& entry) { return Defer(target, entry, OutsideAction); }
bool DeferSequence(ControlSet& target, Sequence& sequence) { return Defer(target, sequence, OutsideAction); }
void ActivateByFocus() { ActivateByFocus(OutsideAction.Focus); }
