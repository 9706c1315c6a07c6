// Keyboard input for UseKeyboard actions: one key with its modifiers, sent
// to the foreground application in a single SendInput call.
#pragma once

#include <cstdint>

#include "model/action.h"
#include "runtime/desktop.h"

// Fills `record` with one transition of `key` for `stroke`. False when no
// record is produced: under Press, a key that is held already is left out.
bool BuildKeyInput(Desktop::KeyInput& record, KeyStroke stroke, std::uint8_t key);

// Sends the records of a UseKeyboard action: Shift, Control and Alt as its
// modifiers ask, then the key; Press mirrors them as key-ups. Allocates
// nothing. Any other action type sends nothing.
void SynthesizeKeys(const Action& action);
