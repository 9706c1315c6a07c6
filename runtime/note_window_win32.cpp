// The note's window (note_window_win32.h): its class, drawing and fade.
#include "runtime/note_window_win32.h"

#include <cwchar>
#include <new>

#include "model/config_settings.h"

namespace {

// Draws a short text in a popup window, holds it for a set time, then dims it step by step and
// hides it. CreateNoteWindow attaches a heap-allocated NoteState to the window; ShowNoteText fills
// that state, sizes and places the window and starts ShowTimer. From there NoteProc drives
// everything: ShowTimer's tick starts FadeTimer, whose ticks lower the opacity until the window
// hides, ready for the next text. Painting and both timers depend on the owning thread dispatching
// messages. The state and its font live until WM_NCDESTROY frees them.
constexpr wchar_t NoteClassName[] = L"TobrelfinSetNote";
constexpr UINT_PTR ShowTimer = 1;
constexpr UINT_PTR FadeTimer = 2;
constexpr UINT FadeStepMs = 30;
constexpr BYTE FullAlpha = 235;
constexpr COLORREF Background = RGB(32, 32, 32);
constexpr COLORREF Border = RGB(96, 96, 96);
constexpr COLORREF Foreground = RGB(255, 255, 255);

// What one note window holds, in its GWLP_USERDATA.
struct NoteState {
  wchar_t Text[256];
  // Owned by this state; null until the first ShowNoteText makes it for the resolution kept in
  // Dpi.
  HFONT Font;
  UINT Dpi;
  DWORD Faded;  // milliseconds of the fade so far
};

// Null for messages sent while CreateWindowExW is still running, and again once WM_NCDESTROY has
// freed the state, so callers check it.
NoteState* StateOf(HWND window) { return reinterpret_cast<NoteState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// True only when all bits of `style` are set among the extended styles the window has at this
// moment.
bool HasStyle(HWND window, DWORD style) {
  return (static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & style) == style;
}

// The screen's resolution, the system's own; 96 when it cannot be told.
UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The resolution the window is drawn at: its monitor's when the system can
// tell (GetDpiForWindow, from Windows 10 1607), else the screen's.
UINT DpiOf(HWND window) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  // Looked up once and kept; null on systems without the function, which then use the screen's
  // resolution.
  static const auto forWindow = reinterpret_cast<DpiForWindow>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (forWindow != nullptr) {
    const UINT dpi = forWindow(window);
    if (dpi != 0) return dpi;
  }
  return ScreenDpi();
}

// The system's message font at `dpi`, twice its height: a note is read from
// the sofa, across the room from the screen.
HFONT MessageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto forDpi = reinterpret_cast<ParametersForDpi>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
  // Metrics from this call are already scaled to `dpi`; only those from the fallback below need
  // MulDiv. There a height of -12 with a screen at 96 and `dpi` 144 becomes -18, and the doubling
  // makes it -36.
  bool scaled = forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  if (!scaled) {
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      metrics.lfMessageFont = LOGFONTW{};
      metrics.lfMessageFont.lfHeight = -12;
      std::wcscpy(metrics.lfMessageFont.lfFaceName, L"Segoe UI");
    }
    // Those metrics are at the system's resolution.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(ScreenDpi()));
  }
  LOGFONTW font = metrics.lfMessageFont;
  font.lfHeight *= 2;
  font.lfQuality = CLEARTYPE_QUALITY;
  return CreateFontIndirectW(&font);
}

// Fills the whole client area before the frame and text, which is why WM_ERASEBKGND can report the
// background as done.
void Paint(HWND window, NoteState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT area;
  GetClientRect(window, &area);
  HBRUSH background = CreateSolidBrush(Background);
  FillRect(dc, &area, background);
  DeleteObject(background);
  HBRUSH border = CreateSolidBrush(Border);
  FrameRect(dc, &area, border);
  DeleteObject(border);
  HGDIOBJ old = SelectObject(dc, state.Font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Foreground);
  DrawTextW(dc, state.Text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // Puts the old font back, since a font still selected into a device context must not be deleted,
  // and ShowNoteText may later replace this one.
  SelectObject(dc, old);
  EndPaint(window, &paint);
}

void OnTimer(HWND window, NoteState& state, UINT_PTR timer) {
  if (timer == ShowTimer) {
    // A window timer repeats until killed; without this the fade would start over at each further
    // tick.
    KillTimer(window, ShowTimer);
    state.Faded = 0;
    SetTimer(window, FadeTimer, FadeStepMs, nullptr);
    return;
  }
  if (timer != FadeTimer) return;
  // Progress is counted in ticks, not read from a clock, so late timer messages stretch the fade
  // rather than make it jump.
  state.Faded += FadeStepMs;
  // Tested before the subtraction below, so that `left` stays above zero and the unsigned value
  // cannot wrap.
  if (state.Faded >= NoteFadeMs) {
    KillTimer(window, FadeTimer);
    ShowWindow(window, SW_HIDE);
    return;
  }
  const DWORD left = NoteFadeMs - state.Faded;
  // Opacity falls in a straight line from FullAlpha: with half of NoteFadeMs left it is 235 / 2,
  // cut to 117.
  SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(FullAlpha * left / NoteFadeMs), LWA_ALPHA);
}

LRESULT CALLBACK NoteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  NoteState* state = StateOf(window);
  switch (message) {
    case WM_MOUSEACTIVATE:
      if (HasStyle(window, WS_EX_NOACTIVATE)) return MA_NOACTIVATE;
      break;
    case WM_NCHITTEST:
      // Clicks go to the window below, whoever's it is.
      if (HasStyle(window, WS_EX_TRANSPARENT)) return HTTRANSPARENT;
      break;
    case WM_PAINT:
      if (state != nullptr) {
        Paint(window, *state);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      if (state != nullptr) OnTimer(window, *state, wParam);
      return 0;
    // The last message a window gets, so the state is freed here however the window comes to be
    // destroyed. The pointer is then cleared so that StateOf finds nothing stale.
    case WM_NCDESTROY:
      if (state != nullptr) {
        if (state->Font != nullptr) DeleteObject(state->Font);
        delete state;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateNoteWindow(HINSTANCE module, DWORD extendedStyles) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  // A class still registered for this module is reused; registering the same name twice would
  // fail.
  if (!GetClassInfoExW(module, NoteClassName, &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = NoteProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = NoteClassName;
    if (RegisterClassExW(&windowClass) == 0) return nullptr;
  }
  auto* state = new (std::nothrow) NoteState{};
  if (state == nullptr) return nullptr;
  HWND window =
      CreateWindowExW(extendedStyles, NoteClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, module, nullptr);
  if (window == nullptr) {
    // The state was not attached to the window yet, so WM_NCDESTROY cannot have freed it, and it
    // is released here.
    delete state;
    return nullptr;
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  return window;
}

void DestroyNoteWindow(HWND note, HINSTANCE module) {
  // The window goes first: a class cannot be unregistered while a window of it exists.
  if (note != nullptr) DestroyWindow(note);
  UnregisterClassW(NoteClassName, module);
}

void ShowNoteText(HWND note, const wchar_t* text, std::uint32_t durationMs) {
  NoteState* state = StateOf(note);
  if (state == nullptr) return;
  std::wcsncpy(state->Text, text, 255);
  // wcsncpy writes no terminator when the text has 255 characters or more.
  state->Text[255] = L'\0';

  // The monitor of the window in front, whoever's it is.
  HMONITOR monitor = MonitorFromWindow(GetForegroundWindow(), MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  // When the monitor cannot be queried, the primary monitor's work area stands in.
  if (!GetMonitorInfoW(monitor, &info)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
  const RECT& work = info.rcWork;
  const int workWidth = work.right - work.left;
  const int workHeight = work.bottom - work.top;
  // Onto that monitor first, so that its resolution is the window's.
  SetWindowPos(note, nullptr, work.left + workWidth / 2, work.bottom - workHeight / 4, 1, 1,
               SWP_NOZORDER | SWP_NOACTIVATE);
  const UINT dpi = DpiOf(note);
  // The font is kept from note to note and made again only when the resolution differs from the
  // last one.
  if (state->Font == nullptr || state->Dpi != dpi) {
    if (state->Font != nullptr) DeleteObject(state->Font);
    state->Font = MessageFont(dpi);
    state->Dpi = dpi;
  }

  HDC dc = GetDC(note);
  RECT extent = {0, 0, 0, 0};
  HGDIOBJ old = SelectObject(dc, state->Font);
  // DT_CALCRECT only measures: `extent` receives the text's size and nothing is drawn.
  DrawTextW(dc, state->Text, -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(note, dc);
  const int line = metrics.tmHeight > 0 ? metrics.tmHeight : extent.bottom;
  const int padding = line;  // on each side
  int width = extent.right + 2 * padding;
  const int widest = workWidth * 3 / 5;
  if (width > widest) width = widest;  // the text is cut with "..." to fit
  // With a line of 32 and text 300 wide, the width is 300 + 64 = 364 and the height 32 + 21 = 53.
  // In a work area of 1920 by 1040 at the origin, the width limit is 1152, x is 778 and y is 1040
  // - 53 - 86 = 901.
  const int height = line + line * 2 / 3;
  const int x = work.left + (workWidth - width) / 2;
  const int y = work.bottom - height - workHeight / 12;

  // An earlier note may be fading: left running, its timer would go on dimming this text and then
  // hide it.
  KillTimer(note, FadeTimer);
  SetLayeredWindowAttributes(note, 0, FullAlpha, LWA_ALPHA);
  const bool noActivate = HasStyle(note, WS_EX_NOACTIVATE);
  SetWindowPos(note, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | (noActivate ? SWP_NOACTIVATE : 0));
  if (!noActivate) ShowWindow(note, SW_SHOW);  // as any other window shows
  // A new text may need the same size and place as the old one, and then the move alone would
  // cause no repaint.
  InvalidateRect(note, nullptr, FALSE);
  UpdateWindow(note);
  // Setting a timer whose id is already running replaces it, so the new text gets its full
  // duration.
  SetTimer(note, ShowTimer, durationMs, nullptr);
}
