// The words of the configuration text: the names its values are written in,
// shared by the export and the import so that the two never disagree.
#pragma once

#include <cstdint>

#include "model/action.h"
#include "model/config_settings.h"
#include "model/sequence_map.h"

// "when_nothing_matches" of [settings], by NoMatchRule value.
extern const char* const NoMatchWords[];  // NoMatchRuleCount

// The modifier keys as the keyboard action descriptions name them, in the
// order of their bits (Shift 1, Ctrl 2, Alt 4).
constexpr int ModifierWordCount = 3;
extern const char* const ModifierWords[];  // ModifierWordCount
extern const std::uint8_t ModifierBits[];  // ModifierWordCount

// When a Pushed entry runs, by bit RunAtReleaseUnlessHeld (clear, set):
// the words of its key "run".
constexpr int RunWordCount = 2;
extern const char* const RunWords[];  // RunWordCount
// The highest "from_held" of a Held entry: from the 4th Held.
constexpr int MaxFromHeld = 4;

// The position of `word` in `table` (ASCII letter case ignored), or -1.
int FindWord(const char* const* table, int count, const char* word);

// The name the text gives a virtual key: our own name of the key when no
// other key shares it (letter case ignored), else null and the key is
// written by its code. The names the system gives keys vary with the
// keyboard layout and are never used.
const char* TextKeyName(std::uint8_t code);

// The code of a key name as TextKeyName writes it (letter case ignored).
// Returns -1 for no such name, and -2 for a name that several keys share,
// with their codes in `first` and `second`.
int KeyCodeFromTextName(const char* name, int* first, int* second);
