// Lists the storage tests start from.
#pragma once

#include <initializer_list>

#include "model/control_set_list.h"
#include "tests/support/action_builders.h"

inline void SetProgram(Action& action, std::uint8_t flags, const char* program, const char* parameters,
                       const char* directory, std::int16_t show) {
  action.Reset(ActionType::RunProgram);
  action.Flags = flags;
  action.Run.Program = Owned(program);
  action.Run.Parameters = Owned(parameters);
  action.Run.Directory = Owned(directory);
  action.Run.ShowCommand = show;
}

inline void SetButtons(Sequence& sequence, std::initializer_list<ButtonCode> codes) {
  sequence.SetButtons(codes.begin(), static_cast<std::uint32_t>(codes.size()));
}

// Two sets, Current 1 and one process-map entry: what a load that fails
// early must leave untouched.
inline void MakeOldList(ControlSetList& list) {
  list.AddNamed("Old A");
  list.AddNamed("Old B");
  list.SetCurrent(1);
  list.Processes.Add("old.exe", 1);
}
