// One-line summaries and a full comparison of control-set lists for tests.
#pragma once

#include <sstream>
#include <string>

#include "model/control_set_list.h"
#include "tests/support/action_builders.h"

// Names, current index and process map: enough to tell which list a load left.
inline std::string Summary(const ControlSetList& list) {
  std::ostringstream out;
  out << "current " << list.Current << ", sets [";
  // The separator is written before each item but the first, so an empty list prints as "sets []".
  for (std::int32_t i = 0; i < list.Count; ++i)
    out << (i ? ", " : "") << Shown(list.Items[i]->Name) << " (" << list.Items[i]->Sequences.Count << " seq)";
  out << "], processes [";
  for (std::int32_t i = 0; i < list.Processes.Count; ++i)
    out << (i ? ", " : "") << Shown(list.Processes.Items[i].PathSuffix) << " -> " << list.Processes.Items[i].SetIndex;
  out << "]";
  return out.str();
}

// The type picks which payload is printed, so values left in another payload cannot make two equal
// actions look different.
inline std::string DescribeAction(const Action& action) {
  std::ostringstream out;
  out << "flags " << int(action.Flags) << " type " << int(action.Type);
  switch (action.Type) {
    case ActionType::RunProgram:
      // Shown keeps a null string apart from an empty one: a null program with empty parameters
      // starts as " [<absent>||".
      out << " [" << Shown(action.Run.Program) << "|" << Shown(action.Run.Parameters) << "|"
          << Shown(action.Run.Directory) << "] show " << action.Run.ShowCommand;
      break;
    case ActionType::UseKeyboard:
      out << " key " << int(action.Keys.VirtualKey) << " mods " << int(action.Keys.Modifiers) << " stroke "
          << int(action.Keys.Stroke);
      break;
    case ActionType::UseMouse:
      for (std::uint16_t value : action.Mouse.MouseData) out << " " << value;
      break;
    case ActionType::ControlSetAction:
      out << " set " << action.Set.SetIndex << " mode " << int(action.Set.Mode) << " depth " << action.Set.DeferDepth;
      break;
    case ActionType::WindowMessage:
      out << " target " << int(action.Window.Target) << " msg " << action.Window.Message << " w "
          << action.Window.WParam << " l " << action.Window.LParam;
      break;
    case ActionType::NoAction:
      break;
  }
  // The unknown types carry no payload.
  return out.str();
}

inline std::string DescribeKeyEntry(const KeyMapEntry& entry) {
  std::ostringstream out;
  out << int(entry.Button) << "/" << int(entry.Event) << " " << DescribeAction(entry.Action);
  return out.str();
}

// Progress is printed along with the buttons, so two sequences with the same buttons still differ
// when one is partly matched.
inline std::string DescribeSequence(const Sequence& sequence) {
  std::ostringstream out;
  for (std::uint32_t b = 0; b < sequence.Length; ++b) out << " " << int(sequence.Buttons[b]);
  out << " progress";
  // A null array says "none"; an allocated one for a single button prints nothing here, so the two
  // stay distinct.
  if (sequence.Progress == nullptr) out << " none";
  // Progress has one entry fewer than Buttons: a length of 3 prints entries 0 and 1. Adding to b,
  // not subtracting from the unsigned Length, keeps a length of 0 from wrapping round.
  for (std::uint32_t b = 0; sequence.Progress != nullptr && b + 1 < sequence.Length; ++b)
    out << " " << int(sequence.Progress[b]);
  out << " " << DescribeAction(sequence.Action);
  return out.str();
}

// Everything a set holds that a file stores, plus the run-time state a load
// must leave cleared.
inline std::string DescribeSet(const ControlSet& set) {
  std::ostringstream out;
  out << "name " << Shown(set.Name) << "\n";
  // Each slot is printed with its index, even one without an action, so a binding that moved to
  // another key shows up.
  for (int i = 0; i < KeyMapSize; ++i) out << " key " << i << ": " << DescribeKeyEntry(set.Keys.Entries[i]) << "\n";
  const SequenceMap& map = set.Sequences;
  out << " timeout " << map.Timeout << " suppress " << int(map.Suppress) << " last " << map.LastTick << "\n";
  for (std::uint32_t q = 0; q < map.Count; ++q) out << " seq " << q << ":" << DescribeSequence(map.Items[q]) << "\n";
  return out.str();
}

// The settings tests compare this text literally, so a change of wording here must be made there
// too. Flags print as 0 or 1, unknown bytes in decimal.
inline std::string DescribeSettings(const ConfigSettings& settings) {
  std::ostringstream out;
  out << "follow " << settings.FollowForeground << " no-match " << int(settings.WhenNothingMatches) << " note "
      << settings.NoteOnSetChange << " for " << settings.NoteDurationMs << " ms, unknown [";
  for (std::uint32_t i = 0; i < settings.UnknownSize; ++i) out << (i ? " " : "") << int(settings.UnknownRecords[i]);
  out << "]";
  return out.str();
}

// Two lists are the same list when these are equal.
inline std::string Describe(const ControlSetList& list) {
  std::ostringstream out;
  out << Summary(list) << "\n";
  // The settings need a line of their own between the summary and "set 0": Load in the settings
  // tests cuts out the text between those two line starts to compare the rest alone.
  out << "settings " << DescribeSettings(list.Settings) << "\n";
  for (std::int32_t s = 0; s < list.Count; ++s) out << "set " << s << "\n" << DescribeSet(*list.Items[s]);
  return out.str();
}
