#include "plugin/press_explanation.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/entry_timing.h"
#include "runtime/desktop.h"
#include "runtime/plugin_state.h"
#include "runtime/process_path.h"
#include "runtime/sets_lock.h"
#include "text/action_description.h"
#include "text/entry_timing_text.h"
#include "text/key_names.h"
#include "text/name_tables.h"

LineWriter::LineWriter(char* text, std::uint32_t size) : text_(text), size_(size) {
  if (size_ > 0) text_[0] = '\0';
}

void LineWriter::Append(const char* piece) {
  const std::size_t length = std::strlen(piece);
  if (size_ > 0 && length_ + 1 < size_) {
    const std::size_t room = size_ - 1 - length_;
    const std::size_t copied = length < room ? length : room;
    std::memcpy(text_ + length_, piece, copied);
    text_[length_ + copied] = '\0';
  }
  length_ += length;
}

void LineWriter::Format(const char* format, ...) {
  char piece[ActionDescriptionSize + 512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(piece, sizeof piece, format, arguments);
  va_end(arguments);
  Append(piece);
}

std::uint32_t LineWriter::Length() const {
  return length_ > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length_);
}

// Compares addresses and never reads through `set`, so it can be asked about a pointer whose set
// may be gone. RecordIsCurrent depends on that. A set that is not in the list gives -1.
std::int32_t IndexOfSet(const ControlSet* set) {
  for (std::int32_t i = 0; i < LiveSets.Count; ++i) {
    if (LiveSets.Items[i] == set) return i;
  }
  return -1;
}

void SetName(LineWriter& out, const ControlSet* set) {
  out.Format("set %d", IndexOfSet(set));
  if (set->Name == nullptr) {
    out.Append(" (no name)");
    return;
  }
  // Appended, not formatted: a name of any length is told whole.
  out.Append(" \"");
  out.Append(set->Name);
  out.Append("\"");
}

namespace {

const char* NameOf(const ControlSet& set) { return set.Name != nullptr ? set.Name : "(no name)"; }

// Numbers beyond the name table are printed as plain numbers, since indexing ButtonNames with them
// would read past its end. EventName does the same for events.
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
  // The position comes from pointer subtraction, so `sequence` must be an element of this set's
  // own array, not a copy.
  out.Format("sequence %u \"", static_cast<unsigned>(&sequence - set.Sequences.Items));
  bool first = true;
  for (std::uint32_t i = 0; i < sequence.Length && sequence.Buttons != nullptr; ++i) {
    // Buttons without a name are left out. `first` rather than the index decides on the comma, so
    // a skipped button at the start or in the middle leaves no stray one.
    if (sequence.Buttons[i] >= ButtonCount) continue;
    if (!first) out.Append(",");
    out.Append(ButtonShortNames[sequence.Buttons[i]]);
    first = false;
  }
  out.Append("\"");
}

// Writes one blank and then the text, so callers end their own words without a blank, as in "
// runs:".
void Description(LineWriter& out, const Action& action) {
  char text[ActionDescriptionSize];
  ComposeActionDescription(action, LiveSets, text, sizeof text);
  // Most descriptions begin with a blank, the window message's does not.
  if (text[0] != ' ' && text[0] != '\0') out.Append(" ");
  out.Append(text);
}

// Set.Mode is read only after the type says that the action is a control-set action.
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
  // Reached by DeferTo, by unknown control-set modes and by unknown action types. DeferTo gets its
  // answer from ExplainChain instead.
  return false;
}

// An address test against the array, without reading through `sequence`. The end is exclusive, so
// an empty map contains nothing.
bool Contains(const ControlSet& set, const Sequence* sequence) {
  return sequence != nullptr && sequence >= set.Sequences.Items && sequence < set.Sequences.Items + set.Sequences.Count;
}

// Why the shell did not start a program, from the error it gave.
const char* ShellRefusal(std::uint32_t result) {
  switch (result) {
    case 0:
      return "the system ran out of memory or resources";
    case 2:  // ERROR_FILE_NOT_FOUND, SE_ERR_FNF
      return "the file was not found";
    case 3:  // ERROR_PATH_NOT_FOUND, SE_ERR_PNF
      return "the folder was not found";
    case 5:  // SE_ERR_ACCESSDENIED
      return "access was denied";
    case 8:  // SE_ERR_OOM
      return "there was not enough memory";
    case 11:  // ERROR_BAD_FORMAT
      return "it is not a program Windows can run";
    case 26:  // SE_ERR_SHARE
      return "the file is in use";
    case 27:  // SE_ERR_ASSOCINCOMPLETE
      return "the program for this kind of file is not fully registered";
    case 28:  // SE_ERR_DDETIMEOUT
    case 29:  // SE_ERR_DDEFAIL
    case 30:  // SE_ERR_DDEBUSY
      return "the program that opens it did not answer";
    case 31:  // SE_ERR_NOASSOC
      return "no program is set to open this kind of file";
    case 32:  // SE_ERR_DLLNOTFOUND
      return "a library it needs was not found";
    default:
      return nullptr;
  }
}

}  // namespace

void DriveLetters::Show(LineWriter& out, const char* path) {
  if (!read_) {
    for (int d = 0; d < DriveCount; ++d) {
      if (Desktop::DriveDevice(static_cast<char>('A' + d), devices_[d], sizeof devices_[d]) == 0) devices_[d][0] = '\0';
    }
    read_ = true;
  }
  for (int d = 0; d < DriveCount; ++d) {
    const std::size_t length = std::strlen(devices_[d]);
    if (length > 0 && std::strncmp(path, devices_[d], length) == 0 && path[length] == '\\') {
      out.Format("%c:%s", 'A' + d, path + length);
      return;
    }
  }
  out.Append(path);
}

namespace {

// A window's title is told up to this many bytes: enough to know the window.
constexpr std::uint32_t WindowTitleSize = 128;

// The file name at the end of a path.
const char* FileNameOf(const char* path) {
  const char* name = std::strrchr(path, '\\');
  return name != nullptr ? name + 1 : path;
}

// The words of one record: its press, the configuration it names, and the
// text it goes to.
class PressWords {
 public:
  PressWords(LineWriter& out, const PressRecord& press, const AttemptState* after, DriveLetters& drives)
      : out(out), press(press), after(after), drives(drives) {}
  void Tell();

 private:
  void Stages();
  LineWriter& out;
  const PressRecord& press;
  const AttemptState* after;
  DriveLetters& drives;

  const ActionRecord& Slot(PressSlot slot) const { return press.Actions[static_cast<int>(slot)]; }
  void WindowName(Desktop::Window window);
  void Fallback(const FocusRecord& focus);
  void Program(const FocusRecord& focus);
  void Match(const FocusRecord& focus);
  void Focus(const FocusRecord& focus);
  void Front();
  void Effect(const Action& action, const ActionRecord& record, bool hidesDefault);
  void Loop(const ControlSet* const* chain, std::uint32_t length, std::uint32_t repeated, std::uint32_t deferrals);
  template <typename Owner>
  bool Chain(const ControlSet& set, const Owner& owner, const ActionRecord& record, bool hidesDefault);
  template <typename Owner>
  bool Run(const ControlSet& set, const Owner& owner, PressSlot slot);
  bool Feed(const SequenceFeedRecord& feed, const AttemptState& left, PressSlot slot);
  bool Entry(const ControlSet& set, PressSlot slot);
  bool Timing(const KeyMapEntry& entry, ButtonEvent event);
  bool Tap();
  void LetUp();
  void Note();
};

// The image path of the program whose process `processId` was
// `millisecondsAgo`, read now into `path` (ImagePathSize bytes); false when
// it has ended, cannot be opened, or another process has its id since.
bool ProgramOfProcess(std::uint32_t processId, std::uint32_t millisecondsAgo, char* path) {
  if (processId == 0) return false;
  ProcessRight granted;
  const Desktop::Process process = OpenForPath(processId, granted);
  if (process == 0) return false;
  // The tick count and the system's time of day move in steps of their own:
  // a program started just before the press is not taken for a later one.
  constexpr std::uint32_t Slack = 100;
  if (!Desktop::ProcessStartedBefore(process, millisecondsAgo > Slack ? millisecondsAgo - Slack : 0)) {
    Desktop::CloseProcess(process);
    return false;
  }
  return ReadImagePath(process, path) > 0;
}

// A window as the user knows it: its title and its program, as far as the
// system can tell them now (the press kept only the handle). A window keeps
// its process for life, so one still there names the program it had at the
// press; a later window under the same handle belongs to a process started
// since, which is not taken for it.
void PressWords::WindowName(Desktop::Window window) {
  const std::uint32_t processId = Desktop::WindowProcessId(window);  // 0: no such window
  if (processId == 0) {
    out.Append("a window that has closed since");
    return;
  }
  char title[WindowTitleSize];
  const bool titled = Desktop::WindowTitle(window, title, sizeof title) > 0;
  char path[ImagePathSize] = {};
  const bool read = ProgramOfProcess(processId, Desktop::TickCount() - press.Tick, path);
  const char* program = read ? FileNameOf(path) : nullptr;
  if (titled && program != nullptr)
    out.Format("\"%s\" (%s)", title, program);
  else if (titled)
    out.Format("\"%s\" (its program could not be read)", title);
  else if (program != nullptr)
    out.Format("a window of %s without a title", program);
  else
    out.Append("a window whose title and program could not be read");
}

// What stands in when the program in front chose nothing: the default set,
// or the active set where the settings keep it.
void PressWords::Fallback(const FocusRecord& focus) {
  if (focus.Kept) {
    out.Append("the active set is kept");
    return;
  }
  const ControlSet* defaultSet = LiveSets.GetItem(0);
  out.Format("the default set \"%s\" is chosen", defaultSet != nullptr ? NameOf(*defaultSet) : "Default");
}

// The program in front by name and path, with the path's drive letter.
void PressWords::Program(const FocusRecord& focus) {
  out.Format("%s (", FileNameOf(focus.ImagePath));
  drives.Show(out, focus.ImagePath);
  out.Append(focus.FrameProcessId != 0 ? "), a Store app in its frame window" : ")");
}

// What the process map made of the program's path: the row that matched,
// counted from 1 as the process map dialog shows them, and its set.
void PressWords::Match(const FocusRecord& focus) {
  const ProcessMap& processes = LiveSets.Processes;
  const std::int32_t row = processes.FindRow(focus.ImagePath);
  if (row < 0) {
    out.Append("no row of the process map matches it: ");
    Fallback(focus);
    out.Append("\n");
    return;
  }
  const char* suffix = processes.Items[row].PathSuffix;
  if (suffix != nullptr && suffix[0] != '\0')
    out.Format("row %d of the process map (\"%s\") matches it", row + 1, suffix);
  else
    out.Format("row %d of the process map (no path: it matches every program) matches it", row + 1);
  if (const ControlSet* set = LiveSets.GetItem(focus.Chosen)) {
    out.Append(": ");
    SetName(out, set);
    out.Append(" is chosen\n");
  } else {
    out.Format(", but it names set %d, which does not exist: the active set stays\n", focus.Chosen);
  }
}

// An "Activate control set based on window focus" action's choice. Process
// ids and rights are named only where they are what failed.
void PressWords::Focus(const FocusRecord& focus) {
  if (focus.Stop == FocusStop::NoWindow) {
    out.Append("    no window was in front: ");
    Fallback(focus);
    out.Append("\n");
  } else if (focus.Stop == FocusStop::NotOpened) {
    out.Format("    the program in front (process %u) could not be opened, not even with the limited query right: ",
               focus.ProcessId);
    Fallback(focus);
    out.Append("\n");
  } else {
    if (focus.PathLength == 0) {
      out.Format("    the path of the program in front (process %u) could not be read\n", focus.ProcessId);
    } else {
      out.Append("    the program in front is ");
      Program(focus);
      out.Append("\n");
    }
    out.Append("    ");
    Match(focus);
  }
}

// What the program in front did at a push, when the set follows it: one
// line before the sequences, the choice made as the action makes it.
void PressWords::Front() {
  const FocusRecord& focus = press.Front;
  switch (press.Steps.Front) {
    case FrontStep::NotAsked:
    case FrontStep::SameWindow:
      return;
    case FrontStep::SameProgram:
      out.Append("Another window of the same program is in front: the set stays\n");
      return;
    case FrontStep::Changed:
      break;
  }
  if (focus.Stop == FocusStop::NoWindow) {
    out.Append("No window is in front any more: ");
    Fallback(focus);
    out.Append("\n");
  } else if (focus.Stop == FocusStop::NotOpened) {
    out.Format(
        "The program in front changed, but it (process %u) could not be opened, not even with the limited query "
        "right: ",
        focus.ProcessId);
    Fallback(focus);
    out.Append("\n");
  } else if (focus.PathLength == 0) {
    out.Format("The program in front changed, but its path (process %u) could not be read: ", focus.ProcessId);
    Match(focus);
  } else {
    out.Append("The program in front changed to ");
    Program(focus);
    out.Append(": ");
    Match(focus);
  }
}

// What the action asked of the system, from the record of its slot.
// `hidesDefault`: it ran for the first set's entry, ahead of the default
// set's.
void PressWords::Effect(const Action& action, const ActionRecord& record, bool hidesDefault) {
  switch (action.Type) {
    case ActionType::NoAction:
      // How a set makes a button do nothing where the default set would.
      out.Append(hidesDefault ? "    No Action: nothing is done, and the event is consumed, so the default set is "
                                "not asked\n"
                              : "    No Action: nothing is done, and the event is consumed\n");
      break;
    case ActionType::RunProgram:
      if (action.Run.Program == nullptr) {
        out.Append("    no program is set: nothing to start\n");
      } else if (record.ShellResult > 32) {
        out.Format("    the shell started \"%s\"\n", action.Run.Program);
      } else if (const char* reason = ShellRefusal(record.ShellResult)) {
        out.Format("    the shell could not start \"%s\": %s\n", action.Run.Program, reason);
      } else {
        out.Format("    the shell could not start \"%s\" (its error %u)\n", action.Run.Program, record.ShellResult);
      }
      break;
    case ActionType::UseKeyboard:
      if (record.Keys.Given == 0) {
        out.Append("    nothing typed: the key is held down already\n");
      } else if (record.Target == 0) {
        out.Append(record.Keys.Taken < record.Keys.Given ? "    the system refused the keys; no window was in front\n"
                                                         : "    no window was in front to take the keys\n");
      } else if (record.Keys.Taken < record.Keys.Given) {
        out.Append("    the system refused the keys meant for ");
        WindowName(record.Target);
        out.Format(": it took %u of %u (a program with higher rights than the host refuses them)\n", record.Keys.Taken,
                   record.Keys.Given);
      } else {
        out.Append("    the keys went to ");
        WindowName(record.Target);
        out.Append("\n");
      }
      break;
    case ActionType::UseMouse:
      out.Append("    Use Mouse actions are kept but not carried out\n");
      break;
    case ActionType::WindowMessage:
      if (record.Target == 0) {
        if (action.Window.Target == WindowTarget::FocusWindow)
          out.Append("    no window: none was in front\n");
        else if (action.Window.Target != WindowTarget::LastActivationWindow)
          out.Append("    no window: the target is none the plug-in knows\n");
        else if (record.WindowGone)
          out.Append("    no window: the window of the last choice by focus has closed\n");
        else
          out.Append("    no window: no set has been chosen by focus yet\n");
      } else {
        out.Append(record.CallSucceeded ? "    posted to " : "    the system refused the message for ");
        WindowName(record.Target);
        out.Append("\n");
      }
      break;
    case ActionType::ControlSetAction:
      if (action.Set.Mode == ControlSetMode::ActivateByFocus) {
        Focus(record.Focus);
      } else if (action.Set.Mode == ControlSetMode::Activate && LiveSets.GetItem(action.Set.SetIndex) == nullptr) {
        out.Format("    there is no set %d: the active set stays\n", action.Set.SetIndex);
      } else if (action.Set.Mode != ControlSetMode::Activate) {
        out.Append("    a control-set mode the plug-in does not know\n");
      }
      break;
  }
  if (!IsKnownActionType(action.Type)) out.Append("    an action type the plug-in does not know\n");
}

// The counterpart of an entry or a sequence in another set, as a deferral
// finds it.
const KeyMapEntry* Counterpart(ControlSet& target, const KeyMapEntry& entry) {
  return target.Keys.GetEntry(entry.Button, entry.Event);
}
const Sequence* Counterpart(ControlSet& target, const Sequence& sequence) {
  return target.Sequences.FindSequence(sequence);
}

// A chain stopped by the depth went round a loop: `chain` holds the sets
// whose actions it entered, in order, the last of them (at `length` - 1)
// entered before at `repeated`. The loop is named by its sets in list order.
void PressWords::Loop(const ControlSet* const* chain, std::uint32_t length, std::uint32_t repeated,
                      std::uint32_t deferrals) {
  const std::uint32_t members = length - 1 - repeated;
  out.Append("    ");
  std::uint32_t told = 0;
  for (std::int32_t index = 0; index < LiveSets.Count; ++index) {
    bool member = false;
    for (std::uint32_t i = repeated; i < length - 1; ++i) member = member || chain[i] == LiveSets.Items[index];
    if (!member) continue;
    if (told > 0) out.Append(told + 1 == members ? " and " : ", ");
    out.Format("\"%s\"", NameOf(*LiveSets.Items[index]));
    ++told;
  }
  if (members == 1)
    out.Append(" defers to itself");
  else if (members == 2)
    out.Append(" defer to each other");
  else
    out.Append(" defer to one another in a loop");
  if (deferrals == 0)
    out.Append(": stopped at once, not handled\n");
  else
    out.Format(": stopped after %u deferral%s, not handled\n", deferrals, deferrals == 1 ? "" : "s");
}

// Walks the chain the record tells through the configuration, naming each
// set it deferred to and where it ended. `set` holds `owner`. Returns
// whether the press counted it as handled.
template <typename Owner>
bool PressWords::Chain(const ControlSet& set, const Owner& owner, const ActionRecord& record, bool hidesDefault) {
  const DeferRecord& chain = record.Defer;
  if (chain.Stop == DeferStop::DepthReached) {
    // Each set holds one counterpart, so the chain repeats from the first
    // set it enters twice, at the latest when it has entered every set.
    const std::uint32_t deferrals = chain.Steps - 1;
    const std::uint32_t most = static_cast<std::uint32_t>(LiveSets.Count) + 1;
    const ControlSet** entered = new (std::nothrow) const ControlSet*[most];
    const Owner* current = &owner;
    const ControlSet* currentSet = &set;
    for (std::uint32_t length = 0; entered != nullptr && length < most;) {
      std::uint32_t repeated = 0;
      while (repeated < length && entered[repeated] != currentSet) ++repeated;
      entered[length++] = currentSet;
      if (repeated < length - 1) {
        Loop(entered, length, repeated, deferrals);
        delete[] entered;
        return false;
      }
      ControlSet* target = LiveSets.GetItem(current->Action.Set.SetIndex);
      const Owner* next = target != nullptr ? Counterpart(*target, *current) : nullptr;
      if (next == nullptr || !IsDeferral(next->Action)) break;
      if (length <= deferrals) {
        out.Append("    defers to ");
        SetName(out, target);
        out.Append("\n");
      }
      current = next;
      currentSet = target;
    }
    delete[] entered;
    out.Format("    stopped after %u deferrals, not handled\n", deferrals);
    return false;
  }

  const Owner* current = &owner;
  for (std::uint32_t step = 0; step < chain.Steps; ++step) {
    const bool last = step + 1 == chain.Steps;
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
        out.Append(next->Action.IsEnabled() ? "\n" : " (its box is unchecked, but a deferral runs it all the same)\n");
        Effect(next->Action, record, hidesDefault);
        const bool handled = HandledByType(next->Action);
        if (!handled) out.Append("    not handled\n");
        return handled;
      }
    }
    if (next == nullptr) break;
    current = next;
  }
  out.Format("    a deferral names set %d, which does not exist: not handled\n", current->Action.Set.SetIndex);
  return false;
}

// One action the press ran, from its owner (held by `set`) and the record
// of its slot.
template <typename Owner>
bool PressWords::Run(const ControlSet& set, const Owner& owner, PressSlot slot) {
  const ActionRecord& record = Slot(slot);
  const bool hidesDefault = slot == PressSlot::FirstEntry && DefaultSet != nullptr && &set != DefaultSet;
  if (IsDeferral(owner.Action)) return Chain(set, owner, record, hidesDefault);
  Effect(owner.Action, record, hidesDefault);
  const bool handled = HandledByType(owner.Action);
  if (!handled) out.Append("    not handled\n");
  return handled;
}

// One sequence map fed with the push, and how it `left` the map. Returns
// whether its completed sequence's action was handled.
bool PressWords::Feed(const SequenceFeedRecord& feed, const AttemptState& left, PressSlot slot) {
  const ControlSet& set = *feed.Set;
  const SequenceMap& map = set.Sequences;
  out.Append("Sequences of ");
  SetName(out, &set);
  bool timedOut = false;
  if (feed.PreviousTick == 0) {
    // No push has reached these sequences since they were loaded or saved:
    // the tick count is time since the system started, not since a push.
    out.Format(": the first push they see, timeout %u ms\n", map.Timeout);
  } else {
    // As the map counted it at the push.
    const std::uint32_t pause = PauseBetween(feed.PreviousTick, press.Tick);
    timedOut = pause >= map.Timeout;
    out.Format(": %u ms since the last push, timeout %u ms%s\n", pause, map.Timeout,
               timedOut ? ": every attempt starts again" : "");
  }

  const std::uint32_t keptBefore =
      feed.AttemptsBefore < SequenceFeedRecord::MaxAttempts ? feed.AttemptsBefore : SequenceFeedRecord::MaxAttempts;
  const std::uint32_t keptAfter =
      left.Count < SequenceFeedRecord::MaxAttempts ? left.Count : SequenceFeedRecord::MaxAttempts;
  auto heldBefore = [&](const Sequence* sequence) {
    for (std::uint32_t i = 0; i < keptBefore; ++i) {
      if (feed.Before[i] == sequence) return true;
    }
    return false;
  };
  auto reachedAfter = [&](const Sequence* sequence) -> std::uint32_t {
    for (std::uint32_t i = 0; i < keptAfter; ++i) {
      if (left.Items[i] == sequence) return left.Reached[i];
    }
    return 0;
  };
  // In index order, whatever order the lists kept them in.
  std::uint32_t told = 0;
  for (std::uint32_t i = 0; i < map.Count; ++i) {
    const Sequence& sequence = map.Items[i];
    if (&sequence == feed.Completed || !sequence.Action.IsEnabled()) continue;
    const bool before = heldBefore(&sequence);
    const std::uint32_t reached = reachedAfter(&sequence);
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
    out.Append("  ");
    SequenceName(out, set, sequence);
    out.Format(" %s\n", what);
    ++told;
  }
  const std::uint32_t held = feed.AttemptsBefore > left.Count ? feed.AttemptsBefore : left.Count;
  if (held > SequenceFeedRecord::MaxAttempts)
    out.Format("  (%u attempts were in progress; the first %u are told)\n", held, SequenceFeedRecord::MaxAttempts);

  bool handled = false;
  if (feed.Result == MatchResult::Complete && Contains(set, feed.Completed)) {
    out.Append("  ");
    SequenceName(out, set, *feed.Completed);
    out.Append(" completed:");
    Description(out, feed.Completed->Action);
    out.Append("\n");
    handled = Run(set, *feed.Completed, slot);
  } else if (told == 0) {
    out.Append("  no sequence holds this button\n");
  }
  return handled;
}

// The key-map entry of one set. Returns whether it was handled.
bool PressWords::Entry(const ControlSet& set, PressSlot slot) {
  out.Append("Key map of ");
  SetName(out, &set);
  out.Append(": ");
  const KeyMapEntry* entry =
      set.Keys.GetEntry(static_cast<std::uint8_t>(press.Button), static_cast<std::uint8_t>(press.Event));
  if (entry == nullptr) {
    out.Append("no entry for this button and event\n");
    return false;
  }
  ButtonName(out, entry->Button);
  out.Append(" ");
  EventName(out, entry->Event);
  if (!entry->Action.IsEnabled()) {
    // Never given an action, or given one and switched off: the box the
    // user would look for is unchecked only in the second case.
    out.Append(entry->Action.Type == ActionType::NoAction ? " has no action\n"
                                                          : " is switched off (its box is unchecked)\n");
    return false;
  }
  out.Append(" runs:");
  Description(out, entry->Action);
  const auto event = static_cast<ButtonEvent>(press.Event & 0xFF);
  const char* timing = EntryTimingText(entry->Action.Flags, event);
  if (timing[0] != '\0') out.Format(" (%s)", timing);
  out.Append("\n");
  if (!Timing(*entry, event)) return true;
  return Run(set, *entry, slot);
}

// The step of an enabled entry's timing at this event; false when the entry
// did not run but waited, which consumes the event.
bool PressWords::Timing(const KeyMapEntry& entry, ButtonEvent event) {
  const std::uint8_t flags = entry.Action.Flags & TimingBitsOf(event);
  if (flags == 0) return true;
  if (event == EventPushed) {
    out.Append("    tap held until the release\n");
    return false;
  }
  const unsigned held = press.Timing.HeldNumber;
  const int pass = HeldToLetPass(flags);
  const unsigned from = static_cast<unsigned>(pass) + 1;
  if (held <= static_cast<unsigned>(pass)) {
    out.Format("    Held %u of %u: not yet\n", held, from);
    return false;
  }
  if ((flags & RunOncePerPress) != 0 && press.Timing.OnceBefore == &entry) {
    out.Append("    once per press: already ran\n");
    return false;
  }
  if (pass == 0)
    out.Append("    once per press: runs\n");
  else if (held == from)
    out.Format("    Held %u of %u: runs\n", held, from);
  else
    out.Format("    Held %u, %s: runs\n", held, HeldFromChoiceNames[pass]);
  return true;
}

// The set whose key map holds `entry`, or null.
const ControlSet* SetHolding(const KeyMapEntry* entry) {
  for (std::int32_t i = 0; i < LiveSets.Count; ++i) {
    const ControlSet* set = LiveSets.Items[i];
    if (entry >= set->Keys.Entries && entry < set->Keys.Entries + KeyMapSize) return set;
  }
  return nullptr;
}

// What this event did to its button's tap, before the stages. True when a
// tap ran at the release and was handled.
bool PressWords::Tap() {
  const TimingRecord& timing = press.Timing;
  if (press.Steps.Tap == TapStep::None) return false;
  const ControlSet* set = SetHolding(timing.TapEntry);
  if (set == nullptr) return false;
  switch (press.Steps.Tap) {
    case TapStep::Dropped:
      out.Append("An earlier tap is dropped, its Released never came: ");
      break;
    case TapStep::Cancelled:
      out.Append("The hold cancels the tap: ");
      break;
    case TapStep::Ran:
    case TapStep::None:
      out.Append("Tap runs at the release: ");
      break;
  }
  const auto position = static_cast<std::uint32_t>(timing.TapEntry - set->Keys.Entries);
  ButtonName(out, position / EventCount);
  out.Append(" ");
  EventName(out, position % EventCount);
  out.Append(" of ");
  SetName(out, set);
  out.Append(":");
  Description(out, timing.TapEntry->Action);
  out.Append("\n");
  return press.Steps.Tap == TapStep::Ran && Run(*set, *timing.TapEntry, PressSlot::Tap);
}

// The keys a set change of this event let up.
void PressWords::LetUp() {
  if (!press.Steps.LetUp) return;
  const KeysLetUp& letUp = press.LetUp;
  out.Append("Let up ");
  const std::uint32_t told = letUp.Count < KeysLetUp::MaxTold ? letUp.Count : KeysLetUp::MaxTold;
  for (std::uint32_t i = 0; i < told; ++i) {
    if (i > 0) out.Append(i + 1 == told && told == letUp.Count ? " and " : ", ");
    char name[KeyNameBufferSize];
    GetKeyName(name, sizeof name, letUp.Keys[i]);
    out.Append(name);
  }
  if (told < letUp.Count) out.Format(" and %u more", letUp.Count - told);
  out.Append(", held down by this plug-in, at the set change");
  if (letUp.Taken < letUp.Count) out.Format(" (the system took %u of %u key records)", letUp.Taken, letUp.Count);
  out.Append("\n");
}

// Whether the press's set change showed a note, or why not.
void PressWords::Note() {
  switch (press.Steps.Note) {
    case NoteStep::NotAsked:
      return;
    case NoteStep::SameSet:
      // Said only when notes are on: otherwise no press ever gives one.
      if (LiveSets.Settings.NoteOnSetChange) out.Append("No note: the set stays the same\n");
      return;
    case NoteStep::Off:
      out.Append("No note: notes are off\n");
      return;
    case NoteStep::FullScreen:
      out.Append("No note: a program in front runs full screen\n");
      return;
    case NoteStep::Shown:
      break;
  }
  const std::int32_t index = IndexOfSet(press.NoteSet);
  NoteText text;
  out.Append("Note shown: \"");
  out.Append(text.Of(index >= 0 ? press.NoteSet : nullptr, index));
  out.Append("\"\n");
}

void PressWords::Tell() {
  Stages();
  if (press.Steps.Learned) return;
  LetUp();
  Note();
}

// What became of an event no entry handled: a release whose tap was
// handled is consumed all the same.
const char* Unhandled(bool tapHandled) {
  return tapHandled ? "the tap that ran consumes the release" : "passed on to the host";
}

void PressWords::Stages() {
  ButtonName(out, press.Button & 0xFF);
  out.Append(" ");
  EventName(out, press.Event & 0xFF);
  out.Append(press.Result != 0 ? ": consumed\n" : ": passed on\n");
  if (press.Steps.Learned) {
    out.Append("learning: shown in the configuration dialog, nothing run\n");
    return;
  }

  const bool tapHandled = Tap();
  if ((press.Event & 0xFFFF) == EventPushed) {
    Front();
    if (press.Feeds == 0) {
      out.Append("No control set: passed on\n");
      return;
    }
    const bool activeHandled = Feed(press.Feed[0], after[0], PressSlot::ActiveSequence);
    if (press.Feeds > 1) {
      Feed(press.Feed[1], after[1], PressSlot::DefaultSequence);
    } else if (activeHandled && DefaultSet != nullptr && DefaultSet != press.Feed[0].Set) {
      out.Append("The default set's sequences are not fed: the completed sequence was handled\n");
    }
    const SequenceFeedRecord& last = press.Feed[press.Feeds > 1 ? 1 : 0];
    const SequenceMap& map = last.Set->Sequences;
    out.Format("Suppress \"%s\": ", SuppressModeNames[SuppressPosition(map.Suppress)]);
    if (!map.ShouldSuppress(last.Result))
      out.Append("the key map is asked\n");
    else if (last.Result == MatchResult::Complete)
      out.Append("the sequence replaces the button's own action, so the key map is not asked\n");
    else
      out.Append("the push matches part of a sequence, so the key map is not asked\n");
  }

  const ControlSet* first = LiveSets.GetItem(IndexOfSet(press.KeySet));
  if (first == nullptr) return;
  if (Entry(*first, PressSlot::FirstEntry)) return;
  const ControlSet* second = DefaultSet != first ? DefaultSet : nullptr;
  if (second != nullptr) {
    out.Format("not handled in \"%s\", so the default set \"%s\" is asked\n", NameOf(*first), NameOf(*second));
    if (Entry(*second, PressSlot::SecondEntry)) return;
    out.Format("not handled in \"%s\" either: %s\n", NameOf(*second), Unhandled(tapHandled));
    return;
  }
  out.Format("not handled in \"%s\": %s\n", NameOf(*first), Unhandled(tapHandled));
}

}  // namespace

bool PressIsCurrent(const PressRecord& press) {
  if (press.Steps.Learned) return true;  // it points at no set
  for (std::uint32_t i = 0; i < press.MapsFed(); ++i) {
    if (IndexOfSet(press.Feed[i].Set) < 0) return false;
  }
  return press.KeySet == nullptr || IndexOfSet(press.KeySet) >= 0;
}

AttemptState AttemptsFound(const SequenceFeedRecord& feed) {
  AttemptState state;
  state.Count = feed.AttemptsBefore;
  for (std::uint32_t i = 0; i < feed.AttemptsBefore && i < SequenceFeedRecord::MaxAttempts; ++i) {
    state.Items[i] = feed.Before[i];
    state.Reached[i] = feed.Before[i]->Length > 2 ? feed.ReachedBefore[i] : 1;
  }
  return state;
}

AttemptState AttemptsNow(const SequenceMap& map) {
  AttemptState state;
  const SequenceIndex& index = map.AttemptList();
  state.Count = index.AttemptCount();
  for (std::uint32_t i = 0; i < state.Count && i < SequenceFeedRecord::MaxAttempts; ++i) {
    const Sequence& sequence = *index.Attempts()[i];
    state.Items[i] = &sequence;
    state.Reached[i] = sequence.ButtonsMatched();
  }
  return state;
}

void ExplainPress(LineWriter& out, const PressRecord& press, const AttemptState* after, DriveLetters& drives) {
  PressWords(out, press, after, drives).Tell();
}

std::uint32_t ExplainLastPress(char* text, std::uint32_t size) {
  SetsLock lock;  // neither a press nor a commit changes what is told meanwhile
  LineWriter out(text, size);
  const PressRecord* press = LastPress();
  if (press == nullptr || !PressIsCurrent(*press)) {
    out.Append("No button event to explain\n");
    return out.Length();
  }
  // No push has come since the last one: its maps are as it left them.
  AttemptState after[2] = {};
  for (std::uint32_t i = 0; i < press->MapsFed(); ++i) after[i] = AttemptsNow(press->Feed[i].Set->Sequences);
  DriveLetters drives;
  ExplainPress(out, *press, after, drives);
  return out.Length();
}
