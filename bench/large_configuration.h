// The large configuration of the file benchmarks: `sets` control sets, each
// with the Pushed entry of every button typing a key and `sequences`
// two-button sequences whose actions cycle through every kind without
// strings (keys, set switches, window messages, mouse records). 300 sets of
// 300 sequences make a file of 1.69 MB.
#pragma once

#include <string>

#include "model/control_set_list.h"

inline void FillLargeAction(Action& action, int i, int sets) {
  switch (i % 4) {
    case 0:
      action.Reset(ActionType::UseKeyboard);
      action.Keys = {static_cast<std::uint8_t>(0x41 + i % 26), ModifierControl, KeyStroke::Press};
      break;
    case 1:
      action.Reset(ActionType::ControlSetAction);
      action.Set.SetIndex = i % sets;
      action.Set.Mode = ControlSetMode::Activate;
      break;
    case 2:
      action.Reset(ActionType::WindowMessage);
      action.Window = {WindowTarget::FocusWindow, 0x0111, static_cast<std::uint32_t>(i), 0};
      break;
    default:
      action.Reset(ActionType::UseMouse);
      for (std::uint16_t& value : action.Mouse.MouseData) value = static_cast<std::uint16_t>(i);
      break;
  }
  action.Flags |= ActionEnabled;
}

// False when memory runs out.
inline bool BuildLargeConfiguration(ControlSetList& out, int sets, int sequences) {
  out.Clear();
  for (int s = 0; s < sets; ++s) {
    ControlSet* set = out.AddNamed(("Set " + std::to_string(s)).c_str());
    if (set == nullptr) return false;
    for (int b = 0; b < ButtonCount; ++b) {
      Action& action = set->Keys.GetEntry(static_cast<std::uint8_t>(b), EventPushed)->Action;
      action.Reset(ActionType::UseKeyboard);
      action.Keys = {static_cast<std::uint8_t>(0x30 + b % 10), 0, KeyStroke::Press};
      action.Flags |= ActionEnabled;
    }
    for (int i = 0; i < sequences; ++i) {
      Sequence* sequence = set->Sequences.Append();
      const ButtonCode buttons[2] = {static_cast<ButtonCode>(i % 50), static_cast<ButtonCode>(50 + i / 50 % 10)};
      if (sequence == nullptr || !sequence->SetButtons(buttons, 2)) return false;
      FillLargeAction(sequence->Action, i + s, sets);
    }
  }
  return true;
}
