// What one button event or one button sequence does.
#pragma once

#include <cstdint>
#include <cstring>

enum class ActionType : std::uint8_t {
  NoAction = 0,
  RunProgram = 1,
  UseKeyboard = 2,
  UseMouse = 3,
  ControlSetAction = 4,
  WindowMessage = 5,
};
constexpr int ActionTypeCount = 6;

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
  // Releases the strings of a RunProgram action; the record is left constructed.
  void Destroy() {
    if (Type == ActionType::RunProgram) ReleaseStrings();
    Construct();
  }
  // Deep copy. Returns false and leaves this action unchanged when memory
  // runs out. Inline for actions without strings, which cannot fail.
  bool CopyFrom(const Action& source) {
    if (source.Type == ActionType::RunProgram || Type == ActionType::RunProgram) return CopyWithStrings(source);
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
