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
// nothing. Any other action type sends nothing. Every key a record the
// system took puts down stays in the keys held down until a record lets it up.
KeyInputOutcome SynthesizeKeys(const Action& action);

// Whether the plug-in's own key input put `key` down and has not let it up
// ("Hold down" leaves keys down until a "Let up").
bool IsHeldDownByPlugin(std::uint8_t key);

// The keys let up by LetUpHeldKeys: how many, the first of them, and how
// many records the system took.
struct KeysLetUp {
  static constexpr std::uint32_t MaxTold = 8;
  std::uint16_t Count;
  std::uint16_t Taken;
  std::uint8_t Keys[MaxTold];
};

// Lets every key held down by the plug-in up in one SendInput call, the
// other keys first and then Alt, Control and Shift, the reverse of the
// order they go down in; none is held afterwards. Sends nothing when none
// is held.
KeysLetUp LetUpHeldKeys();
