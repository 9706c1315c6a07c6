#include "ui/action_editor_choices.h"

#include "model/entry_timing.h"
#include "text/entry_timing_text.h"
#include "text/key_names.h"
#include "ui/set_positions.h"

namespace {

constexpr int NormalShowCommand = 1;  // SW_SHOWNORMAL, "Normal"

// A list without a selection opens on a stored value it does not offer (a
// file written elsewhere); OK then stores the editor's default for it rather
// than the out-of-range -1.
int PositionOr(int position, int fallback) { return position >= 0 ? position : fallback; }

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

ProgramChoice ProgramChoiceOf(const Action& action) {
  // The type is checked before Run is read, so an action of another type opens as an empty program
  // with the normal show state.
  if (action.Type != ActionType::RunProgram) return {"", "", "", NormalShowCommand};
  return {TextOrEmpty(action.Run.Program), TextOrEmpty(action.Run.Parameters), TextOrEmpty(action.Run.Directory),
          action.Run.ShowCommand};
}

void StoreProgram(Action& action, char* program, char* parameters, char* directory, int showPosition) {
  // Reset releases the action's old strings, so the three arguments must be new strings, not the
  // pointers that ProgramChoiceOf handed out for this action.
  action.Reset(ActionType::RunProgram);
  action.Run.Program = program;
  action.Run.Parameters = parameters;
  action.Run.Directory = directory;
  // Position and value are the same number here: 0 is stored as 0, while -1, no selection, becomes
  // 1.
  action.Run.ShowCommand = static_cast<std::int16_t>(PositionOr(showPosition, NormalShowCommand));
}

KeyboardChoice KeyboardChoiceOf(const Action& action) {
  if (action.Type != ActionType::UseKeyboard) return {0, static_cast<int>(KeyStroke::Press), 0};
  // Only the three modifier bits the editor knows pass through; any other stored bit is dropped
  // here and again on storing.
  const std::uint8_t modifiers = action.Keys.Modifiers & (ModifierShift | ModifierControl | ModifierAlt);
  return {KeyListIndexFromCode(action.Keys.VirtualKey), static_cast<int>(action.Keys.Stroke), modifiers};
}

void StoreKeyboard(Action& action, const KeyboardChoice& choice) {
  action.Reset(ActionType::UseKeyboard);
  // No key selected (a stored code 0 or 255 that the list does not offer) stores code 0.
  action.Keys.VirtualKey = KeyCodeFromListIndex(choice.KeyPosition);
  action.Keys.Stroke = static_cast<KeyStroke>(PositionOr(choice.StrokePosition, static_cast<int>(KeyStroke::Press)));
  action.Keys.Modifiers = choice.Modifiers & (ModifierShift | ModifierControl | ModifierAlt);
}

ControlSetChoice ControlSetChoiceOf(const Action& action, std::int32_t editedSet) {
  if (action.Type != ActionType::ControlSetAction) return {static_cast<int>(ControlSetMode::Activate), 0};
  return {static_cast<int>(action.Set.Mode), PositionOfSet(action.Set.SetIndex, editedSet)};
}

bool SetListEnabled(int modePosition) { return modePosition != static_cast<int>(ControlSetMode::ActivateByFocus); }

bool StoreControlSet(Action& action, const ControlSetChoice& choice, std::int32_t editedSet) {
  const int mode = PositionOr(choice.ModePosition, static_cast<int>(ControlSetMode::Activate));
  // Activation by focus never reads the set; it keeps the first listed one.
  const int position = SetListEnabled(mode) ? choice.SetPosition : 0;
  // This check must stay ahead of Reset, which would otherwise destroy the old action before the
  // refusal.
  if (position < 0) return false;
  action.Reset(ActionType::ControlSetAction);
  action.Set.Mode = static_cast<ControlSetMode>(mode);
  // The list skips the edited set, so a position is not an index: with sets 0, 1 and 2 and set 1
  // edited, position 1 stands for set 2.
  action.Set.SetIndex = SetOfPosition(position, editedSet);
  return true;
}

WindowMessageChoice WindowMessageChoiceOf(const Action& action) {
  if (action.Type != ActionType::WindowMessage) return {static_cast<int>(WindowTarget::FocusWindow), 0, 0, 0};
  return {static_cast<int>(action.Window.Target), action.Window.Message, action.Window.WParam, action.Window.LParam};
}

void StoreWindowMessage(Action& action, const WindowMessageChoice& choice) {
  action.Reset(ActionType::WindowMessage);
  action.Window.Target =
      static_cast<WindowTarget>(PositionOr(choice.TargetPosition, static_cast<int>(WindowTarget::FocusWindow)));
  action.Window.Message = choice.Message;
  action.Window.WParam = choice.WParam;
  action.Window.LParam = choice.LParam;
}

TimingRow TimingRowOf(bool keyMapRow, ButtonEvent event) {
  if (!keyMapRow) return TimingRow::None;
  return event == EventPushed ? TimingRow::Pushed : event == EventHeld ? TimingRow::Held : TimingRow::None;
}

TimingChoice TimingChoiceOf(const Action& action, TimingRow row) {
  switch (row) {
    case TimingRow::Pushed:
      return {(action.Flags & RunAtReleaseUnlessHeld) != 0 ? 1 : 0, 0};
    case TimingRow::Held:
      return {(action.Flags & RunOncePerPress) != 0 ? 1 : 0, HeldToLetPass(action.Flags)};
    case TimingRow::None:
      break;
  }
  return {0, 0};
}

void StoreTiming(Action& action, TimingRow row, const TimingChoice& choice) {
  const bool second = PositionOr(choice.RunPosition, 0) == 1;
  switch (row) {
    case TimingRow::Pushed:
      action.Flags =
          static_cast<std::uint8_t>((action.Flags & ~RunAtReleaseUnlessHeld) | (second ? RunAtReleaseUnlessHeld : 0));
      return;
    case TimingRow::Held: {
      const int from = PositionOr(choice.FromPosition, 0);
      const std::uint8_t flags = WithHeldToLetPass(action.Flags, from < HeldFromChoiceCount ? from : 0);
      action.Flags = static_cast<std::uint8_t>((flags & ~RunOncePerPress) | (second ? RunOncePerPress : 0));
      return;
    }
    case TimingRow::None:
      return;
  }
}
