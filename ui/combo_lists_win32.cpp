#include "ui/combo_lists_win32.h"

#include "text/key_names.h"
#include "text/name_tables.h"
#include "ui/controls_win32.h"

namespace {

// A list fills with its drawing off while it lives: under Wine that takes
// about a fifth less (reserving the list's storage first made no
// difference). The dialogs fill their lists before they show.
class ListFill {
 public:
  explicit ListFill(HWND combo) : combo_(combo) { SetRedraw(combo_, false); }
  ~ListFill() { SetRedraw(combo_, true); }
  ListFill(const ListFill&) = delete;
  ListFill& operator=(const ListFill&) = delete;

 private:
  HWND combo_;
};

}  // namespace

void AddComboStrings(HWND combo, const char* const* names, int count) {
  const ListFill fill(combo);
  for (int i = 0; i < count; ++i) ComboAddString(combo, names[i]);
}

void FillKeyList(HWND combo) {
  const ListFill fill(combo);
  char name[KeyNameBufferSize];
  for (int code = 1; code <= KeyListCount; ++code) {
    GetKeyName(name, KeyNameBufferSize, static_cast<std::uint8_t>(code));
    ComboAddString(combo, name);
  }
}

void FillKeyStrokeList(HWND combo) { AddComboStrings(combo, KeyStrokeNames, KeyStrokeCount); }
void FillShowStateList(HWND combo) { AddComboStrings(combo, ShowStateNames, ShowCommandCount); }
void FillControlSetModeList(HWND combo) { AddComboStrings(combo, ControlSetModeNames, ControlSetModeCount); }

void FillControlSetList(HWND combo, const ControlSetList& sets, int omit) {
  const ListFill fill(combo);
  for (std::int32_t index = 0; index < sets.Count; ++index) {
    if (index == omit) continue;
    const ControlSet* set = sets.GetItem(index);
    ComboAddString(combo, set != nullptr ? set->Name : nullptr);
  }
}
