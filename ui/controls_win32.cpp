#include "ui/controls_win32.h"

#include "model/owned_string.h"

namespace {

constexpr const char* OutOfMemoryText = "Not enough memory.";
constexpr const char* PluginCaption = "Tobrelfin";

}  // namespace

char* GetControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  const int length = control != nullptr ? GetWindowTextLengthA(control) : 0;
  char* text = AllocateString(static_cast<unsigned long>(length));
  if (text == nullptr) return nullptr;
  text[0] = '\0';
  if (length > 0) GetWindowTextA(control, text, length + 1);
  return text;
}

char* ListViewGetCell(HWND listView, int row, int column) {
  // LVM_GETITEMTEXT says how much it copied, not how long the text is: grow
  // the buffer until the text fits with room to spare.
  for (unsigned long size = 256;; size *= 4) {
    char* text = AllocateString(size);
    if (text == nullptr) return nullptr;
    text[0] = '\0';
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(size);
    const LRESULT copied =
        SendMessageA(listView, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // A cell longer than a megabyte is shown cut; no real cell comes near.
    if (copied < 0 || static_cast<unsigned long>(copied) + 1 < size || size >= (1ul << 20)) return text;
    ReleaseString(text);
  }
}

void RefuseInput(HWND dialog, const char* text, const char* caption, int focus) {
  MessageBoxA(dialog, text, caption, MB_OK | MB_ICONERROR);
  if (focus != 0) {
    if (HWND control = GetDlgItem(dialog, focus))
      SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  }
}

void RefuseOutOfMemory(HWND dialog) { RefuseInput(dialog, OutOfMemoryText, PluginCaption); }
