// What one button event or one button sequence does.
#pragma once

#include <cstdint>
#include <cstring>

// A file may hold any type value; the values without an enumerator here are
// carried like NoAction. Every switch over ActionType lists each enumerator
// and no default, and handles the other values after the switch, so that the
// compiler (-Wswitch) names each place a new type must be handled.
enum class ActionType : std::uint8_t {
  NoAction = 0,
  RunProgram = 1,
  UseKeyboard = 2,
  UseMouse = 3,
  ControlSetAction = 4,
  WindowMessage = 5,
};

// Whether this build knows `type`. The count of types follows from it, so
// a new enumerator listed here raises ActionTypeCount, and the tables
// indexed by type stop compiling until they have its entry.
constexpr bool IsKnownActionType(ActionType type) {
  switch (type) {
    case ActionType::NoAction:
    case ActionType::RunProgram:
    case ActionType::UseKeyboard:
    case ActionType::UseMouse:
    case ActionType::ControlSetAction:
    case ActionType::WindowMessage:
      return true;
  }
  return false;
}
constexpr int CountKnownActionTypes() {
  int count = 0;
  while (count < 256 && IsKnownActionType(static_cast<ActionType>(count))) ++count;
  return count;
}
// The known types are 0 to ActionTypeCount - 1, with no gap.
constexpr int ActionTypeCount = CountKnownActionTypes();
constexpr bool KnownActionTypesAreContiguous() {
  for (int value = ActionTypeCount; value < 256; ++value)
    if (IsKnownActionType(static_cast<ActionType>(value))) return false;
  return true;
}
static_assert(KnownActionTypesAreContiguous(), "action types are numbered from 0 without a gap");

// Whether an action of `type` owns strings in its payload: Destroy releases
// them and CopyFrom duplicates them (StringFields in model/action.cpp lists
// them).
constexpr bool OwnsStrings(ActionType type) {
  switch (type) {
    case ActionType::RunProgram:
      return true;
    case ActionType::NoAction:
    case ActionType::UseKeyboard:
    case ActionType::UseMouse:
    case ActionType::ControlSetAction:
    case ActionType::WindowMessage:
      return false;
  }
  return false;  // the unknown types carry no payload
}

constexpr std::uint8_t ActionEnabled = 1;  // bit 0 of Flags; bits 1 to 7 are carried untouched

enum class KeyStroke : std::uint8_t { Press = 0, HoldDown = 1, LetUp = 2 };
constexpr int KeyStrokeCount = 3;

constexpr std::uint8_t ModifierShift = 1;
constexpr std::uint8_t ModifierControl = 2;
constexpr std::uint8_t ModifierAlt = 4;

enum class ControlSetMode : std::uint8_t { Activate = 0, DeferTo = 1, ActivateByFocus = 2 };
constexpr int ControlSetModeCount = 3;

enum class WindowTarget : std::uint8_t { FocusWindow = 0, LastActivationWindow = 1 };
constexpr int WindowTargetCount = 2;

constexpr int ShowCommandCount = 12;  // SW_HIDE (0) to SW_FORCEMINIMIZE (11)

struct RunProgramFields {
  char* Program;     // owned or absent
  char* Parameters;  // owned or absent
  char* Directory;   // owned or absent
  std::int16_t ShowCommand;
};

struct UseKeyboardFields {
  std::uint8_t VirtualKey;
  std::uint8_t Modifiers;  // ModifierShift | ModifierControl | ModifierAlt
  KeyStroke Stroke;
};

struct UseMouseFields {
  std::uint16_t MouseData[5];  // stored and carried, never interpreted
};

struct ControlSetFields {
  std::int32_t SetIndex;
  ControlSetMode Mode;
  std::int32_t DeferDepth;  // run-time deferral counter, never stored
};

struct WindowMessageFields {
  WindowTarget Target;
  std::uint32_t Message;
  std::uint32_t WParam;
  std::int32_t LParam;
};

// A tagged record: only the payload of the current Type is meaningful. The
// record is trivially copyable so that arrays of its owners can be moved
// bitwise; ownership is explicit through Destroy and CopyFrom.
struct Action {
  ActionType Type;
  std::uint8_t Flags;
  union {
    RunProgramFields Run;
    UseKeyboardFields Keys;
    UseMouseFields Mouse;
    ControlSetFields Set;
    WindowMessageFields Window;
  };

  Action() { Construct(); }

  // NoAction, Flags 0, every payload number 0 and every string absent.
  // Inline, as Destroy: a large configuration holds a few hundred thousand.
  void Construct() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
  // Releases the strings the payload owns; the record is left constructed.
  void Destroy() {
    if (OwnsStrings(Type)) ReleaseStrings();
    Construct();
  }
  // Deep copy. Returns false and leaves this action unchanged when memory
  // runs out. Inline for actions without strings, which cannot fail.
  bool CopyFrom(const Action& source) {
    if (OwnsStrings(source.Type) || OwnsStrings(Type)) return CopyWithStrings(source);
    if (&source != this) std::memcpy(static_cast<void*>(this), &source, sizeof(*this));
    return true;
  }
  // New type with a cleared payload; Flags are kept.
  void Reset(ActionType type);
  // A ControlSetAction naming set `from` names `to` instead, whatever its mode.
  void ReplaceReference(std::int32_t from, std::int32_t to);

  bool IsEnabled() const { return (Flags & ActionEnabled) != 0; }

 private:
  void ReleaseStrings();
  bool CopyWithStrings(const Action& source);
};
