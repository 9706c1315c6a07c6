// Small builders shared by the model tests.
#pragma once

#include <cstring>
#include <string>

#include "model/action.h"
#include "model/control_set_list.h"
#include "model/owned_string.h"

inline char* Owned(const char* text) {
  char* copy = nullptr;
  DuplicateString(text, &copy);
  return copy;
}

// Makes `action` a RunProgram action owning copies of the given strings.
inline void MakeRunProgram(Action& action, const char* program, const char* parameters, const char* directory) {
  action.Reset(ActionType::RunProgram);
  action.Run.Program = Owned(program);
  action.Run.Parameters = Owned(parameters);
  action.Run.Directory = Owned(directory);
  action.Run.ShowCommand = 1;
}

inline void MakeSetAction(Action& action, std::int32_t index, ControlSetMode mode) {
  action.Reset(ActionType::ControlSetAction);
  action.Set.SetIndex = index;
  action.Set.Mode = mode;
}

inline std::string Text(const char* text) { return text ? std::string(text) : std::string("<absent>"); }
