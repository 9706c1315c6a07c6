#include "ui/combo_lists_win32.h"

#include "runtime/plugin_state.h"
#include "ui/controls_win32.h"
#include "text/key_names.h"
#include "text/name_tables.h"

void AddComboStrings(HWND combo, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) ComboAddString(combo, names[i]);
}

void FillKeyList(HWND combo) {
  char name[KeyNameBufferSize];
  for (int code = 1; code <= KeyListCount; ++code) {
    GetKeyName(name, KeyNameBufferSize, static_cast<std::uint8_t>(code));
    ComboAddString(combo, name);
  }
}

void FillKeyStrokeList(HWND combo) { AddComboStrings(combo, KeyStrokeNames, KeyStrokeCount); }
void FillShowStateList(HWND combo) { AddComboStrings(combo, ShowStateNames, ShowCommandCount); }
void FillControlSetModeList(HWND combo) { AddComboStrings(combo, ControlSetModeNames, ControlSetModeCount); }

void FillControlSetList(HWND combo, int omit) {
  for (std::int32_t index = 0; index < EditSets.Count; ++index) {
    if (index == omit) continue;
    const ControlSet* set = EditSets.GetItem(index);
    ComboAddString(combo, set != nullptr ? set->Name : nullptr);
  }
}
