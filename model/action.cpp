/*
 * Handles the parts of an Action that need more than a bitwise copy: the three strings of a
 * RunProgram, a change of type, and the renumbering of set references.
 */
#include "model/action.h"

#include <cstring>

#include "model/owned_string.h"

void Action::ReleaseStrings() {
  ReleaseString(Run.Program);
  ReleaseString(Run.Parameters);
  ReleaseString(Run.Directory);
}

bool Action::CopyWithStrings(const Action& source) {
  if (&source == this) return true;
  // Null from the start, so the failure path can release all three even when only the first was
  // made.
  char* program = nullptr;
  char* parameters = nullptr;
  char* directory = nullptr;
  if (source.Type == ActionType::RunProgram) {
    // Every copy is made before anything is released, so running out of
    // memory leaves this action as it was.
    if (!DuplicateString(source.Run.Program, &program) || !DuplicateString(source.Run.Parameters, &parameters) ||
        !DuplicateString(source.Run.Directory, &directory)) {
      ReleaseString(program);
      ReleaseString(parameters);
      ReleaseString(directory);
      return false;
    }
  }
  Destroy();
  std::memcpy(static_cast<void*>(this), &source, sizeof(*this));
  // The bitwise copy brought in the source's pointers; left in place, both actions would free the
  // same strings.
  if (source.Type == ActionType::RunProgram) {
    Run.Program = program;
    Run.Parameters = parameters;
    Run.Directory = directory;
  }
  return true;
}

void Action::Reset(ActionType type) {
  // Destroy zeroes the whole record, so the flags are carried across it.
  const std::uint8_t flags = Flags;
  Destroy();
  Type = type;
  Flags = flags;
}

void Action::ReplaceReference(std::int32_t from, std::int32_t to) {
  if (Type == ActionType::ControlSetAction && Set.SetIndex == from) Set.SetIndex = to;
}
