// Small builders and printers for actions and strings, shared by the tests.
#pragma once

#include <cstdint>
#include <string>

#include "model/action.h"
#include "model/owned_string.h"
#include "model/sequence_map.h"
#include "text/sequence_text.h"

// An owned copy of `text`; null stays null.
inline char* Owned(const char* text) {
  char* copy = nullptr;
  DuplicateString(text, &copy);
  return copy;
}

inline void MakeSetAction(Action& action, std::int32_t index, ControlSetMode mode) {
  action.Reset(ActionType::ControlSetAction);
  action.Set.SetIndex = index;
  action.Set.Mode = mode;
}

// A string for messages and comparisons that tells an absent one from an empty one.
inline std::string Shown(const char* text) { return text != nullptr ? std::string(text) : std::string("<absent>"); }

// The sequence's text as the dialogs show it ("Play,Stop"); "<null>" when
// memory ran out.
inline std::string SequenceText(const Sequence& sequence) {
  char* text = FormatSequence(sequence);
  std::string result = text != nullptr ? text : "<null>";
  ReleaseString(text);
  return result;
}

// Owns an action and releases its strings however the test ends.
struct OwnedAction {
  Action Value;
  ~OwnedAction() { Value.Destroy(); }
};

// Makes `action` a RunProgram action owning copies of the given strings.
inline void MakeProgramAction(Action& action, const char* program, const char* parameters, const char* directory,
                              std::int16_t show) {
  action.Reset(ActionType::RunProgram);
  action.Run.Program = Owned(program);
  action.Run.Parameters = Owned(parameters);
  action.Run.Directory = Owned(directory);
  action.Run.ShowCommand = show;
}
