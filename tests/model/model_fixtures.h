// Small builders shared by the model tests.
#pragma once

#include "model/action.h"
#include "model/control_set_list.h"
#include "tests/support/action_builders.h"

// Makes `action` a RunProgram action owning copies of the given strings.
inline void MakeRunProgram(Action& action, const char* program, const char* parameters, const char* directory) {
  action.Reset(ActionType::RunProgram);
  action.Run.Program = Owned(program);
  action.Run.Parameters = Owned(parameters);
  action.Run.Directory = Owned(directory);
  action.Run.ShowCommand = 1;
}
