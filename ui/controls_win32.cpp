#include "ui/controls_win32.h"

#include <cstring>
#include <new>

#include "model/owned_string.h"

namespace {

constexpr const char* OutOfMemoryText = "Not enough memory.";
constexpr const char* PluginCaption = "Tobrelfin";

}  // namespace

int ScaledPixels(HWND window, int pixelsAt96) {
  HDC dc = GetDC(window);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc != nullptr) ReleaseDC(window, dc);
  return MulDiv(pixelsAt96, dpi > 0 ? dpi : 96, 96);
}

char* GetControlText(HWND dialog, int id) { return GetWindowTextCopy(GetDlgItem(dialog, id)); }

char* GetWindowTextCopy(HWND control) {
  const int length = control != nullptr ? GetWindowTextLengthA(control) : 0;
  char* text = AllocateString(static_cast<unsigned long>(length));
  if (text == nullptr) return nullptr;
  text[0] = '\0';
  if (length > 0) GetWindowTextA(control, text, length + 1);
  return text;
}

void SetTextIfChanged(HWND control, const char* text) {
  if (text == nullptr) text = "";
  // A text that fills the buffer may differ beyond it: it is set.
  char shown[1024];
  if (GetWindowTextA(control, shown, sizeof shown) < static_cast<int>(sizeof shown) - 1 &&
      std::strcmp(shown, text) == 0)
    return;
  SetWindowTextA(control, text);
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

void ShowBatch::Apply() {
  if (count_ == 0) return;
  HDWP batch = BeginDeferWindowPos(count_);
  for (int i = 0; i < count_ && batch != nullptr; ++i) {
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE |
                       (changes_[i].Shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    batch = DeferWindowPos(batch, changes_[i].Control, nullptr, 0, 0, 0, 0, flags);
  }
  // Without room for a batch, one at a time.
  if (batch != nullptr)
    EndDeferWindowPos(batch);
  else
    for (int i = 0; i < count_; ++i) ShowWindow(changes_[i].Control, changes_[i].Shown ? SW_SHOWNA : SW_HIDE);
  count_ = 0;
}

void ShowUtf8Message(HWND owner, const char* text, UINT icon) { AskUtf8Message(owner, text, MB_OK | icon); }

int AskUtf8Message(HWND owner, const char* text, UINT flags) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  wchar_t* wide = length > 0 ? new (std::nothrow) wchar_t[static_cast<std::size_t>(length)] : nullptr;
  wchar_t caption[16];
  int answer = 0;
  if (wide != nullptr && MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, length) > 0 &&
      MultiByteToWideChar(CP_UTF8, 0, PluginCaption, -1, caption, 16) > 0)
    answer = MessageBoxW(owner, wide, caption, flags);
  else
    answer = MessageBoxA(owner, text, PluginCaption, flags);
  delete[] wide;
  return answer;
}

void RefuseInput(HWND dialog, const char* text, const char* caption, int focus) {
  MessageBoxA(dialog, text, caption, MB_OK | MB_ICONERROR);
  if (focus != 0) {
    if (HWND control = GetDlgItem(dialog, focus))
      SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  }
}

void RefuseOutOfMemory(HWND dialog) { RefuseInput(dialog, OutOfMemoryText, PluginCaption); }
