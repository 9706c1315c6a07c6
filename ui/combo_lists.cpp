/*
 * Fills combo boxes in value order, so that in an unsorted box a selected index leads back to its
 * value.
 */
#include "ui/combo_lists.h"

#include "ui/controls.h"
#include "ui/key_names.h"
#include "ui/name_tables.h"

void AddComboStrings(HWND combo, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) ComboAddString(combo, names[i]);
}

void FillKeyList(HWND combo) {
  char name[KeyNameBufferSize];
  // Starts at 1, so code 65 becomes entry 64; the last code, 254, still fits the uint8_t cast.
  for (int code = 1; code <= KeyListCount; ++code) {
    GetKeyName(name, KeyNameBufferSize, static_cast<std::uint8_t>(code));
    ComboAddString(combo, name);
  }
}

void FillKeyStrokeList(HWND combo) { AddComboStrings(combo, KeyStrokeNames, KeyStrokeCount); }
void FillShowStateList(HWND combo) { AddComboStrings(combo, ShowStateNames, ShowCommandCount); }
void FillControlSetModeList(HWND combo) { AddComboStrings(combo, ControlSetModeNames, ControlSetModeCount); }
