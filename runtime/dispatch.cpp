#include "runtime/dispatch.h"

#include <cstdint>

#include "runtime/desktop.h"
#include "runtime/keyboard.h"
#include "runtime/plugin_state.h"

namespace {

constexpr std::uint32_t ImagePathSize = 261;

bool IsDeferral(const Action& action) {
  return action.Type == ActionType::ControlSetAction && action.Set.Mode == ControlSetMode::DeferTo;
}

// The item of the target set that stands for `owner`: the entry of the same
// button and event, or the first sequence of the same buttons.
KeyMapEntry* Counterpart(ControlSet& target, const KeyMapEntry& entry) {
  return target.Keys.GetEntry(entry.Button, entry.Event);
}
Sequence* Counterpart(ControlSet& target, const Sequence& sequence) { return target.Sequences.FindSequence(sequence); }

void PostWindowMessage(const WindowMessageFields& fields) {
  Desktop::Window window = 0;
  switch (fields.Target) {
    case WindowTarget::FocusWindow:
      window = OwnerOrSelf(Desktop::ForegroundWindow());
      break;
    case WindowTarget::LastActivationWindow:
      if (LastActivationWindow != 0 && Desktop::IsWindowValid(LastActivationWindow)) window = LastActivationWindow;
      break;
  }
  // Posted, not sent: a receiver that hangs must not hang the host.
  if (window != 0) Desktop::PostWindowMessage(window, fields.Message, fields.WParam, fields.LParam);
}

// Every action but DeferTo, which needs its owner. True when handled.
bool RunAction(const Action& action) {
  switch (action.Type) {
    case ActionType::NoAction:
    case ActionType::UseMouse:
      return true;
    case ActionType::RunProgram:
      // An absent program is nothing to start; an empty one goes to the shell.
      if (action.Run.Program != nullptr)
        Desktop::ShellOpen(action.Run.Program, action.Run.Parameters, action.Run.Directory, action.Run.ShowCommand);
      return true;
    case ActionType::UseKeyboard:
      SynthesizeKeys(action);
      return true;
    case ActionType::ControlSetAction:
      switch (action.Set.Mode) {
        case ControlSetMode::Activate:
          ActivateControlSet(action.Set.SetIndex);
          return true;
        case ControlSetMode::ActivateByFocus:
          ActivateByFocus();
          return true;
        default:
          // A mode only a file can hold: not ours, so the default set's
          // entry gets its turn.
          return false;
      }
    case ActionType::WindowMessage:
      PostWindowMessage(action.Window);
      return true;
  }
  return false;  // types above 5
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
bool Defer(ControlSet& target, Owner& owner) {
  const std::int32_t limit = LiveSets.Count;
  Owner* current = &owner;
  ControlSet* to = &target;
  std::uint64_t raised = 0;
  bool handled = false;
  for (;;) {
    std::int32_t& depth = current->Action.Set.DeferDepth;
    depth = depth < limit ? depth + 1 : limit;
    ++raised;
    if (depth >= limit) break;
    Owner* next = Counterpart(*to, *current);
    if (next == nullptr) break;
    if (!IsDeferral(next->Action)) {
      // The target's own Enabled flag is not asked: deferring runs it anyway.
      handled = RunAction(next->Action);
      break;
    }
    ControlSet* nextTarget = LiveSets.GetItem(next->Action.Set.SetIndex);
    if (nextTarget == nullptr) break;
    current = next;
    to = nextTarget;
  }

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

template <typename Owner>
bool Execute(Owner& owner) {
  const Action& action = owner.Action;
  if (!IsDeferral(action)) return RunAction(action);
  ControlSet* target = LiveSets.GetItem(action.Set.SetIndex);
  return target != nullptr && Defer(*target, owner);
}

// The set asked first. ActiveSet is null only when LiveSets is empty (start-up
// ran out of memory) or a commit left a stale current index; the default set,
// if any, then stands in.
ControlSet* FirstSet() { return ActiveSet != nullptr ? ActiveSet : DefaultSet; }
// The default set when it is another set than the first, else null.
ControlSet* SecondSet(const ControlSet* first) { return DefaultSet != first ? DefaultSet : nullptr; }

bool RunEntry(ControlSet* set, std::uint8_t button, std::uint8_t event) {
  if (set == nullptr) return false;
  KeyMapEntry* entry = set->Keys.GetEntry(button, event);
  return entry != nullptr && entry->Action.IsEnabled() && ExecuteAction(*entry);
}

}  // namespace

std::uint32_t HandleKey(std::uint32_t, std::uint32_t button, std::uint32_t event) {
  const std::uint32_t now = Desktop::TickCount();
  const auto code = static_cast<std::uint8_t>(button);
  const auto keyEvent = static_cast<std::uint8_t>(event);

  if ((event & 0xFFFF) == EventPushed) {
    ControlSet* first = FirstSet();
    if (first == nullptr) return 0;
    Sequence* completed = nullptr;
    bool suppress = first->FeedSequence(code, now, &completed);
    if (completed == nullptr || !ExecuteAction(*completed)) {
      // The default set is fed only when the active set's completion, if
      // any, was not handled; then its decision is the one that counts.
      ControlSet* second = SecondSet(FirstSet());
      if (second != nullptr) {
        suppress = second->FeedSequence(code, now, &completed);
        if (completed != nullptr) ExecuteAction(*completed);
      }
    }
    if (suppress) return 1;
  }

  // A sequence's action may have moved ActiveSet: ask the sets as they are now.
  ControlSet* first = FirstSet();
  if (RunEntry(first, code, keyEvent)) return 1;
  if (RunEntry(SecondSet(first), code, keyEvent)) return 1;
  return 0;
}

bool ExecuteAction(KeyMapEntry& entry) { return Execute(entry); }
bool ExecuteAction(Sequence& sequence) { return Execute(sequence); }
bool DeferEntry(ControlSet& target, KeyMapEntry& entry) { return Defer(target, entry); }
bool DeferSequence(ControlSet& target, Sequence& sequence) { return Defer(target, sequence); }

void ActivateByFocus() {
  const Desktop::Window window = Desktop::ForegroundWindow();
  if (window == 0) {
    ActivateControlSet(0);
    return;
  }
  // The limited right first: the full one is refused for an elevated
  // program, whose row would then never apply.
  const std::uint32_t processId = Desktop::WindowProcessId(window);
  Desktop::Process process = Desktop::OpenProcessForQuery(processId, Desktop::ProcessAccess::LimitedQuery);
  if (process == 0) process = Desktop::OpenProcessForQuery(processId, Desktop::ProcessAccess::Query);
  if (process == 0) {
    ActivateControlSet(0);
    return;
  }
  char path[ImagePathSize] = {};
  if (Desktop::ProcessImagePath(process, path, ImagePathSize) == 0) path[0] = '\0';
  path[ImagePathSize - 1] = '\0';
  Desktop::CloseProcess(process);

  const std::int32_t index = LiveSets.Processes.Lookup(path);
  ActivateControlSet(index < 0 ? 0 : index);
  LastActivationWindow = OwnerOrSelf(window);
}
