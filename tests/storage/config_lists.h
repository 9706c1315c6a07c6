// Lists the storage tests start from.
#pragma once

#include <cstring>

#include "model/control_set_list.h"
#include "model/owned_string.h"

inline char* OwnedCopy(const char* text) {
  char* copy = nullptr;
  DuplicateString(text, &copy);
  return copy;
}

inline void SetProgram(Action& action, std::uint8_t flags, const char* program, const char* parameters,
                       const char* directory, std::int16_t show) {
  action.Reset(ActionType::RunProgram);
  action.Flags = flags;
  action.Run.Program = OwnedCopy(program);
  action.Run.Parameters = OwnedCopy(parameters);
  action.Run.Directory = OwnedCopy(directory);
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
