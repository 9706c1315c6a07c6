#include "runtime/keyboard.h"

namespace {

// Bit 15 of GetAsyncKeyState: the key is down at this moment.
constexpr std::uint16_t KeyHeldBit = 0x8000;

// Three modifiers and the key, each down and up.
constexpr std::uint32_t MaxRecords = 8;

struct ModifierKey {
  std::uint8_t Bit;
  std::uint8_t VirtualKey;
};

// The order the modifiers go down in; Press releases them in reverse.
constexpr ModifierKey ModifierKeys[] = {
    {ModifierShift, 0x10},    // VK_SHIFT
    {ModifierControl, 0x11},  // VK_CONTROL
    {ModifierAlt, 0x12},      // VK_MENU
};

// The keys the plug-in's records put down and no record has let up since:
// one bit per virtual key, and how many bits are set.
std::uint32_t HeldDown[256 / 32];
std::uint32_t HeldDownCount;

bool IsHeld(std::uint8_t key) { return (HeldDown[key >> 5] & (1u << (key & 31))) != 0; }

void NoteSent(const Desktop::KeyInput* records, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t key = records[i].VirtualKey;
    const std::uint32_t bit = 1u << (key & 31);
    std::uint32_t& word = HeldDown[key >> 5];
    if (records[i].KeyUp) {
      if ((word & bit) != 0) --HeldDownCount;
      word &= ~bit;
    } else {
      if ((word & bit) == 0) ++HeldDownCount;
      word |= bit;
    }
  }
}

bool IsModifierKey(std::uint32_t key) {
  for (const ModifierKey& modifier : ModifierKeys)
    if (modifier.VirtualKey == key) return true;
  return false;
}

}  // namespace

bool IsHeldDownByPlugin(std::uint8_t key) { return IsHeld(key); }

KeysLetUp LetUpHeldKeys() {
  KeysLetUp letUp{};
  if (HeldDownCount == 0) return letUp;
  Desktop::KeyInput records[256];
  std::uint32_t n = 0;
  for (std::uint32_t key = 0; key < 256; ++key)
    if (IsHeld(static_cast<std::uint8_t>(key)) && !IsModifierKey(key))
      records[n++] = {static_cast<std::uint8_t>(key), true};
  for (std::size_t i = sizeof ModifierKeys / sizeof ModifierKeys[0]; i-- > 0;)
    if (IsHeld(ModifierKeys[i].VirtualKey)) records[n++] = {ModifierKeys[i].VirtualKey, true};
  // Forgotten whatever the system takes: a refusal (input blocked for the
  // window in front) would refuse again, and a later "Let up" still works.
  for (std::uint32_t& word : HeldDown) word = 0;
  HeldDownCount = 0;
  const std::uint32_t taken = Desktop::SendKeyInputs(records, n);
  letUp.Count = static_cast<std::uint16_t>(n);
  letUp.Taken = static_cast<std::uint16_t>(taken < n ? taken : n);
  for (std::uint32_t i = 0; i < n && i < KeysLetUp::MaxTold; ++i) letUp.Keys[i] = records[i].VirtualKey;
  return letUp;
}

bool BuildKeyInput(Desktop::KeyInput& record, KeyStroke stroke, std::uint8_t key) {
  bool keyUp = false;
  switch (stroke) {
    case KeyStroke::Press:
      // A key held already (an earlier "Hold down", or the user's own finger)
      // is left out, so its mirrored key-up cannot release it behind their back.
      if ((static_cast<std::uint16_t>(Desktop::AsyncKeyState(key)) & KeyHeldBit) != 0) return false;
      break;
    case KeyStroke::HoldDown:
      // "Hold down" presses, as the user who chose it in the editor expects.
      break;
    case KeyStroke::LetUp:
      // "Let up" releases: the opposite of "Hold down", as its name says.
      keyUp = true;
      break;
  }
  // Values only a file can hold press the key without asking whether it is
  // down.
  record.VirtualKey = key;
  record.KeyUp = keyUp;
  return true;
}

KeyInputOutcome SynthesizeKeys(const Action& action) {
  if (action.Type != ActionType::UseKeyboard) return {0, 0};
  const UseKeyboardFields& keys = action.Keys;
  Desktop::KeyInput records[MaxRecords];
  std::uint32_t n = 0;
  for (const ModifierKey& modifier : ModifierKeys) {
    if ((keys.Modifiers & modifier.Bit) != 0 && BuildKeyInput(records[n], keys.Stroke, modifier.VirtualKey)) ++n;
  }
  // A held main key sends nothing at all: modifiers on their own would reach
  // the application as stray presses (a lone Alt opens its menu).
  if (!BuildKeyInput(records[n], keys.Stroke, keys.VirtualKey)) return {0, 0};
  ++n;
  std::uint32_t count = n;
  if (keys.Stroke == KeyStroke::Press) {
    for (std::uint32_t i = 0; i < n; ++i) {
      records[count] = records[n - 1 - i];
      records[count].KeyUp = true;
      ++count;
    }
  }
  // Failures (input blocked from another process's window) are not ours to
  // report to the host; only the explanation of the press tells them.
  const std::uint32_t taken = Desktop::SendKeyInputs(records, count);
  const std::uint32_t sent = taken < count ? taken : count;
  // A Press taken whole leaves every key as it found it, unless it lets up
  // one the plug-in holds (a key the system saw as up although held).
  if (keys.Stroke != KeyStroke::Press || HeldDownCount != 0 || sent < count) NoteSent(records, sent);
  return {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(sent)};
}
