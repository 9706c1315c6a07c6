// What each action editor shows when it opens, and how the choices the user
// leaves in it become the Action on OK. The dialogs only move these values
// between their controls and the structs; the rules live here, without
// windows. Opening reads the Action when it has the editor's type and gives
// the editor's defaults otherwise. Storing resets the Action to the
// editor's type (its old strings released, Flags kept) and sets every field.
// A list position of -1 is a list without a selection.
#pragma once

#include <cstdint>

#include "model/action.h"
#include "model/buttons.h"

// "Open a program". The texts point into the Action, or to an empty text for
// an absent string or another type; they live as long as the Action does.
struct ProgramChoice {
  const char* Program;
  const char* Parameters;
  const char* Directory;
  int ShowPosition;  // ShowStateNames position = ShowCommand
};
ProgramChoice ProgramChoiceOf(const Action& action);
// Takes ownership of the three strings, each present (possibly empty).
void StoreProgram(Action& action, char* program, char* parameters, char* directory, int showPosition);

// "Simulate a keyboard event".
struct KeyboardChoice {
  int KeyPosition;         // key list position = VirtualKey - 1
  int StrokePosition;      // KeyStrokeNames position = Stroke
  std::uint8_t Modifiers;  // ModifierShift | ModifierControl | ModifierAlt
};
KeyboardChoice KeyboardChoiceOf(const Action& action);
void StoreKeyboard(Action& action, const KeyboardChoice& choice);

// "Control set functionality", for the Action of a row of set `editedSet`,
// whose set list leaves that set out.
struct ControlSetChoice {
  int ModePosition;  // ControlSetModeNames position = Mode
  int SetPosition;   // position in the list without the edited set
};
ControlSetChoice ControlSetChoiceOf(const Action& action, std::int32_t editedSet);
// The set list means nothing for activation by focus, so it is greyed then.
bool SetListEnabled(int modePosition);
// False, with the Action untouched, when the mode needs a set and none is
// selected (the edited set is the only one); the editor then says so.
bool StoreControlSet(Action& action, const ControlSetChoice& choice, std::int32_t editedSet);

// "Send a message to a window".
struct WindowMessageChoice {
  int TargetPosition;  // WindowTargetNames position = Target
  std::uint32_t Message;
  std::uint32_t WParam;
  std::int32_t LParam;
};
WindowMessageChoice WindowMessageChoiceOf(const Action& action);
void StoreWindowMessage(Action& action, const WindowMessageChoice& choice);

// When the entry of the row an editor was opened from runs: a Pushed row
// offers "Run:" at the push or at the release, unless the button is held; a
// Held row on every Held or once per press, and from the 1st to 4th Held.
// Other rows (Released, sequences) offer nothing, and their Flags stay.
enum class TimingRow : std::uint8_t { None, Pushed, Held };
TimingRow TimingRowOf(bool keyMapRow, ButtonEvent event);
struct TimingChoice {
  int RunPosition;   // Pushed: TapChoiceNames; Held: HeldRepeatChoiceNames
  int FromPosition;  // Held: HeldFromChoiceNames, the Held events to let pass
};
TimingChoice TimingChoiceOf(const Action& action, TimingRow row);
// Sets the row's bits of Flags from the choice, keeping every other bit; a
// list without a selection counts as its first position.
void StoreTiming(Action& action, TimingRow row, const TimingChoice& choice);
