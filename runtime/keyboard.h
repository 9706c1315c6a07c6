// Keyboard input for UseKeyboard actions: one key with its modifiers, sent
// to the foreground application in a single SendInput call.
#pragma once

#include <cstdint>

#include "model/action.h"
#include "runtime/desktop.h"

// Fills `record` with one transition of `key` for `stroke`. False when no
// record is produced: under Press, a key that is held already is left out.
bool BuildKeyInput(Desktop::KeyInput& record, KeyStroke stroke, std::uint8_t key);

// How many records SynthesizeKeys handed to the system and how many it took.
struct KeyInputOutcome {
  std::uint8_t Given;
  std::uint8_t Taken;
};

// Sends the records of a UseKeyboard action: Shift, Control and Alt as its
// modifiers ask, then the key; Press mirrors them as key-ups. Allocates
// nothing. Any other action type sends nothing.
KeyInputOutcome SynthesizeKeys(const Action& action);
