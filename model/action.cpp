#include "model/action.h"

#include <cstring>

#include "model/owned_string.h"

namespace {

constexpr int MaxStringFields = 3;

// The strings the payload of `action` owns, for its type: how many, and
// where each is kept. Agrees with OwnsStrings.
template <typename SomeAction>
int StringFields(SomeAction& action, decltype (&action.Run.Program) (&fields)[MaxStringFields]) {
  switch (action.Type) {
    case ActionType::RunProgram:
      fields[0] = &action.Run.Program;
      fields[1] = &action.Run.Parameters;
      fields[2] = &action.Run.Directory;
      return 3;
    case ActionType::NoAction:
    case ActionType::UseKeyboard:
    case ActionType::UseMouse:
    case ActionType::ControlSetAction:
    case ActionType::WindowMessage:
      return 0;
  }
  return 0;  // the unknown types carry no payload
}

}  // namespace

void Action::ReleaseStrings() {
  char** fields[MaxStringFields];
  const int count = StringFields(*this, fields);
  for (int i = 0; i < count; ++i) ReleaseString(*fields[i]);
}

bool Action::CopyWithStrings(const Action& source) {
  if (&source == this) return true;
  // Every copy is made before anything is released, so running out of
  // memory leaves this action as it was.
  char* const* sourceFields[MaxStringFields];
  const int count = StringFields(source, sourceFields);
  char* copies[MaxStringFields] = {};
  for (int i = 0; i < count; ++i) {
    if (!DuplicateString(*sourceFields[i], &copies[i])) {
      for (char*& copy : copies) ReleaseString(copy);
      return false;
    }
  }
  Destroy();
  std::memcpy(static_cast<void*>(this), &source, sizeof(*this));
  // Of the source's type now: the same fields, taking the copies.
  char** fields[MaxStringFields];
  StringFields(*this, fields);
  for (int i = 0; i < count; ++i) *fields[i] = copies[i];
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
