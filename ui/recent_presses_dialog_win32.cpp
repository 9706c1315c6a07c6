#include "ui/recent_presses_dialog_win32.h"

#include <new>

#include "resources/resource.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"

namespace {

struct RecentPressesDialog {
  RecentPressesWords Words = nullptr;
  HWND Text = nullptr, Close = nullptr;
  // Where the text and Close keep to as the dialog is resized: their
  // distances from the client area's right and bottom edges, as the
  // template lays them out.
  int TextRight = 0, TextBottom = 0, CloseRight = 0, CloseBottom = 0;
  // The template's size is the smallest the dialog may be made.
  SIZE Smallest = {};
  WNDPROC EditProcedure = nullptr;
};

// The words with the edit control's line ends ("\r\n"); null when memory
// runs out. Released with delete[].
char* WordedText(RecentPressesWords words) {
  const std::uint32_t length = words(nullptr, 0);
  char* text = new (std::nothrow) char[length + 1];
  if (text == nullptr) return nullptr;
  words(text, length + 1);
  std::uint32_t lines = 0;
  for (std::uint32_t i = 0; i < length; ++i) lines += text[i] == '\n';
  char* shown = new (std::nothrow) char[length + lines + 1];
  if (shown != nullptr) {
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
      if (text[i] == '\n') shown[at++] = '\r';
      shown[at++] = text[i];
    }
    shown[at] = '\0';
  }
  delete[] text;
  return shown;
}

// Ctrl+A selects the whole text, also where the system's edit control does
// not (before common controls 6).
LRESULT CALLBACK TextProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* state = reinterpret_cast<const RecentPressesDialog*>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  if (message == WM_KEYDOWN && wParam == 'A' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
    SendMessageA(edit, EM_SETSEL, 0, -1);
    return 0;
  }
  if (message == WM_CHAR && wParam == 1) return 0;  // the Ctrl+A character: no beep
  return CallWindowProcA(state->EditProcedure, edit, message, wParam, lParam);
}

INT_PTR OnInit(RecentPressesDialog& state, HWND dialog) {
  state.Text = GetDlgItem(dialog, IDC_RECENT_PRESSES_TEXT);
  state.Close = GetDlgItem(dialog, IDCANCEL);
  char* text = WordedText(state.Words);
  if (text == nullptr) {
    RefuseOutOfMemory(dialog);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SendMessageA(state.Text, EM_SETLIMITTEXT, 0, 0);
  SetWindowTextA(state.Text, text);
  delete[] text;

  RECT client, window;
  GetClientRect(dialog, &client);
  GetWindowRect(dialog, &window);
  const RECT textRect = ChildRect(dialog, state.Text), closeRect = ChildRect(dialog, state.Close);
  state.TextRight = client.right - textRect.right;
  state.TextBottom = client.bottom - textRect.bottom;
  state.CloseRight = client.right - closeRect.right;
  state.CloseBottom = client.bottom - closeRect.bottom;
  state.Smallest = SIZE{window.right - window.left, window.bottom - window.top};

  SetWindowLongPtrA(state.Text, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  state.EditProcedure =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrA(state.Text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextProcedure)));
  // The text gets the focus with the caret at its start, the newest press
  // in view; nothing is selected yet.
  SetFocus(state.Text);
  SendMessageA(state.Text, EM_SETSEL, 0, 0);
  SendMessageA(state.Text, EM_SCROLLCARET, 0, 0);
  return FALSE;
}

// The text fills the dialog but for its margins; Close keeps to the lower
// right corner.
void OnSize(const RecentPressesDialog& state, HWND dialog, int width, int height) {
  if (state.Text == nullptr) return;
  const RECT text = ChildRect(dialog, state.Text), close = ChildRect(dialog, state.Close);
  const int closeWidth = close.right - close.left, closeHeight = close.bottom - close.top;
  HDWP batch = BeginDeferWindowPos(2);
  if (batch != nullptr)
    batch = DeferWindowPos(batch, state.Text, nullptr, 0, 0, width - state.TextRight - text.left,
                           height - state.TextBottom - text.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (batch != nullptr)
    batch = DeferWindowPos(batch, state.Close, nullptr, width - state.CloseRight - closeWidth,
                           height - state.CloseBottom - closeHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (batch != nullptr) EndDeferWindowPos(batch);
  InvalidateRect(dialog, nullptr, TRUE);
}

INT_PTR HandleRecentPresses(RecentPressesDialog& state, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInit(state, dialog);
    case WM_SIZE:
      OnSize(state, dialog, LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_GETMINMAXINFO:
      if (state.Smallest.cx > 0) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = POINT{state.Smallest.cx, state.Smallest.cy};
      }
      return TRUE;
    case WM_CTLCOLORSTATIC:
      // Read-only, but a text to be read: the colours of one.
      if (reinterpret_cast<HWND>(lParam) == state.Text) {
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
      }
      return FALSE;
    case WM_COMMAND:
      // Close, Esc, Enter (Close is the default button) and the close box.
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (state.EditProcedure != nullptr)
        SetWindowLongPtrA(state.Text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.EditProcedure));
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowRecentPresses(HWND owner, RecentPressesWords words) {
  if (words == nullptr) return;
  RecentPressesDialog state;
  state.Words = words;
  RunFramedDialog<RecentPressesDialog, HandleRecentPresses>(owner, IDD_RECENT_PRESSES, state);
}
