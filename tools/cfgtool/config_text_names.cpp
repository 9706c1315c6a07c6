#include "tools/cfgtool/config_text_names.h"

#include <iterator>

#include "model/entry_timing.h"
#include "model/owned_string.h"
#include "text/name_tables.h"

const char* const NoMatchWords[] = {"default", "keep"};
static_assert(std::size(NoMatchWords) == NoMatchRuleCount, "NoMatchWords: one entry for each rule");

const char* const ModifierWords[] = {"Shift", "Ctrl", "Alt"};
const std::uint8_t ModifierBits[] = {ModifierShift, ModifierControl, ModifierAlt};
static_assert(std::size(ModifierWords) == ModifierWordCount && std::size(ModifierBits) == ModifierWordCount,
              "ModifierWords and ModifierBits: one entry for each modifier");

static_assert(MaxFromHeld == MaxHeldToLetPass + 1, "from_held counts the Held events let pass, plus one");
const char* const RunWords[] = {"at the push", "on release unless held"};
static_assert(std::size(RunWords) == RunWordCount, "RunWords: one entry for each way a Pushed entry runs");

// Null entries are gaps without a name and are skipped. With duplicates, the lowest position wins.
int FindWord(const char* const* table, int count, const char* word) {
  for (int i = 0; i < count; ++i)
    if (table[i] != nullptr && EqualIgnoringAsciiCase(table[i], word)) return i;
  return -1;
}

namespace {
// Codes of the other keys with the same name as `code`, or -1.
int SharedNameCode(int code) {
  for (int other = 0; other < KeyNameCount; ++other)
    if (other != code && KeyNames[other] != nullptr && EqualIgnoringAsciiCase(KeyNames[other], KeyNames[code]))
      return other;
  return -1;
}

// Whether each code's own name is unique; worked out once.
struct UniqueKeyNames {
  bool Unique[KeyNameCount];
  UniqueKeyNames() {
    // Compares every name with all the others, which is why Names() keeps the result.
    for (int code = 0; code < KeyNameCount; ++code)
      Unique[code] = KeyNames[code] != nullptr && SharedNameCode(code) < 0;
  }
};

const UniqueKeyNames& Names() {
  static const UniqueKeyNames names;
  return names;
}
}  // namespace

const char* TextKeyName(std::uint8_t code) { return Names().Unique[code] ? KeyNames[code] : nullptr; }

int KeyCodeFromTextName(const char* name, int* first, int* second) {
  const int code = FindWord(KeyNames, KeyNameCount, name);
  if (code < 0 || Names().Unique[code]) return code;
  // FindWord returned the lowest code with this name, so `second` is a higher one.
  if (first != nullptr) *first = code;
  if (second != nullptr) *second = SharedNameCode(code);
  return -2;
}
