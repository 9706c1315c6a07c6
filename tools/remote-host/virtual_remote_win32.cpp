#include "tools/remote-host/virtual_remote_win32.h"

#include <windows.h>

#include <commctrl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/config_path.h"
#include "text/name_tables.h"
#include "tools/common/plugin_library_win32.h"
#include "tools/common/remote_layout.h"
#include "tools/common/tool_text_win32.h"
#include "tools/remote-host/button_tooltip.h"
#include "tools/remote-host/explanation_text.h"
#include "tools/remote-host/host_exit_status.h"
#include "tools/remote-host/host_log.h"
#include "tools/remote-host/host_script.h"
#include "tools/remote-host/session_file.h"
#include "tools/remote-host/session_record.h"

namespace {

constexpr char WindowClass[] = "TobrelfinVirtualRemote";
constexpr UINT_PTR HoldTimer = 1;
constexpr int ButtonIdBase = 1000;  // + button code
constexpr int ConfigureId = 100;
constexpr int ClearLogId = 101;
constexpr int ExplainId = 102;
// Posted to the remote's thread (never to a window, where a mapping's
// messages go) by the console's Ctrl+C, Ctrl+Break or close: the session
// ends as at the close box, and its recording is kept.
UINT EndSessionMessage = 0;
// The log keeps its last quarter megabyte or so; older lines go first.
constexpr int LogKeepCharacters = 256 * 1024;
// Posted when the dialog manager disabled the virtual remote for the
// configuration dialog it owns: the remote is enabled again.
constexpr UINT StayEnabledMessage = WM_APP + 0x5F0;

struct VirtualRemote {
  const PluginLibrary* Calls = nullptr;
  std::uint32_t HoldDelay = 0;
  std::uint32_t HoldRepeat = 0;
  std::string RecordPath;
  SessionFile Record;
  SessionRecording Recording;

  HWND Window = nullptr;
  HWND Buttons[ButtonCount] = {};
  HWND Log = nullptr;
  HWND Status = nullptr;
  HWND Explain = nullptr;  // the "Explain" check box
  HWND Tooltip = nullptr;
  // Each button's tooltip as last asked of the plug-in, and its wide form
  // for a tooltip that asks in UTF-16.
  std::string Tips[ButtonCount];
  std::wstring WideTip;
  HFONT Font = nullptr;
  HFONT LogFont = nullptr;
  WNDPROC ButtonProcedure = nullptr;
  int LogTop = 0;          // the log pane fills the client area below this
  SIZE MinimumClient{};    // below this the buttons would be cut off
  int HeldButton = -1;     // the button the mouse holds down, -1 for none
  bool Repeating = false;  // the hold timer has passed its first delay
  // While the plug-in handles an event it may pump messages (starting a
  // program can): a release that arrives then is sent after the event, and
  // nothing else is sent into the plug-in meanwhile.
  bool Sending = false;
  bool ReleasePending = false;
  bool Closed = false;
  // While the configuration dialog it opened is open, the virtual remote is
  // the host's remote beside it: its buttons stay enabled and press without
  // taking the focus or the front from the dialog, which keeps the keyboard.
  bool Configuring = false;
  bool DialogPlaced = false;
  HWND ConfigureButton = nullptr;
  HWND PressedWithoutFocus = nullptr;  // the button so pressed, until it is let go
};

// The configuration file the plug-in reads, found as it finds it: "AppData"
// as it is now (after --appdata), then the file's name.
std::string PluginConfigPath() {
  wchar_t folder[32768];
  const DWORD length = GetEnvironmentVariableW(L"AppData", folder, sizeof folder / sizeof folder[0]);
  const std::string appData = length > 0 && length < sizeof folder / sizeof folder[0] ? Utf8Text(folder) : "";
  return appData + ConfigFileName;
}

// One window per process; its procedures find their state here.
VirtualRemote* Remote = nullptr;

bool ReachesRemote(HWND window) {
  return window != nullptr && (window == Remote->Window || IsChild(Remote->Window, window));
}

// The mouse input that pressing the buttons makes: the user's own, not an
// effect of the plug-in.
bool IsMouseInput(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

void AppendToLog(const std::string& line) {
  if (Remote == nullptr || Remote->Log == nullptr) return;
  HWND log = Remote->Log;
  int length = GetWindowTextLengthA(log);
  if (length > LogKeepCharacters) {
    // Drop whole lines from the top, about half of what is kept.
    const LRESULT line = SendMessageA(log, EM_LINEFROMCHAR, static_cast<WPARAM>(length - LogKeepCharacters / 2), 0);
    const LRESULT cut = SendMessageA(log, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    if (cut > 0) {
      SendMessageA(log, EM_SETSEL, 0, cut);
      SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
      length = GetWindowTextLengthA(log);
    }
  }
  const std::string text = line + "\r\n";
  SendMessageA(log, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(log, EM_SCROLLCARET, 0, 0);
}

// How a held button repeats, from the values the hold timer is set to: the
// part of the status line that is always seen whole.
std::string HoldText() {
  return "Held after " + std::to_string(Remote->HoldDelay) + " ms, then every " + std::to_string(Remote->HoldRepeat) +
         " ms.";
}

// The status line under the buttons: how a held button repeats, and where
// the session goes.
std::string StatusText() {
  std::string status = HoldText();
  if (Remote->Record.IsOpen())
    status += " Recording to " + Remote->RecordPath;
  else if (Remote->Record.Failed())
    status += " Recording stopped: the file cannot be written.";
  return status;
}

void WriteRecord(const std::string& lines) {
  if (!Remote->Record.IsOpen()) return;
  if (Remote->Record.Write(lines)) return;
  // Said at once, and again by the exit status.
  std::fprintf(stderr, "remote-host: %s\n", Remote->Record.Error().c_str());
  if (Remote->Status != nullptr) SetWindowTextA(Remote->Status, StatusText().c_str());
}

// What `button` does in the active set, asked of the plug-in each time its
// tooltip is about to show, so that it follows set switches and the
// configuration dialog. While the plug-in handles an event the last answer
// stands: nothing else is called into it meanwhile.
const std::string& ButtonTip(int button) {
  std::string& tip = Remote->Tips[button];
  if (Remote->Sending && !tip.empty()) return tip;
  std::vector<std::string> described;
  if (Remote->Calls->DescribeButton != nullptr && !Remote->Sending) {
    const DescribeButtonFunction describe = Remote->Calls->DescribeButton;
    described = ExplanationLines(
        [&](char* buffer, std::uint32_t size) { return describe(static_cast<std::uint32_t>(button), buffer, size); });
  }
  tip = ButtonTooltip(static_cast<ButtonCode>(button), described);
  return tip;
}

// The tooltip asks for a button's text (LPSTR_TEXTCALLBACK) just before it shows.
bool AnswerTooltip(LPARAM lParam) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header->hwndFrom != Remote->Tooltip) return false;
  const int button = GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)) - ButtonIdBase;
  if (button < 0 || button >= ButtonCount) return false;
  const std::string& tip = ButtonTip(button);
  if (header->code == TTN_GETDISPINFOA) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    info->hinst = nullptr;
    info->lpszText = const_cast<char*>(tip.c_str());
    return true;
  }
  if (header->code == TTN_GETDISPINFOW) {
    // The plug-in's words are in the system code page.
    const int length = MultiByteToWideChar(CP_ACP, 0, tip.c_str(), -1, nullptr, 0);
    Remote->WideTip.assign(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, tip.c_str(), -1, &Remote->WideTip[0], length);
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    info->hinst = nullptr;
    info->lpszText = &Remote->WideTip[0];
    return true;
  }
  return false;
}

void ReleaseButton();
// What the plug-in typed or posted to the virtual remote while it handled an
// event is in the queue when HandleKey returns (its input reaches the queue
// before SendInput returns): taken here, logged as the loop would and never
// acted on, so that a mapping cannot close the window it is tried in. What
// comes later (the close box, Alt+F4) is the user's.
// Taken before the event's line is out: what arrives after it (a test or a
// user that waited for it) is not the plug-in's.
std::vector<MSG> TakePlugInInput() {
  std::vector<MSG> taken;
  MSG msg;
  // The remote's and its children's only: keys typed into the dialog it
  // opened stay the dialog's. Keys that reach the queue a moment late (a
  // system that hands input on asynchronously) are waited for until none
  // has come for a short while.
  constexpr DWORD Quiet = 20, Longest = 250;  // milliseconds
  const DWORD start = GetTickCount();
  DWORD last = start;
  for (;;) {
    if (PeekMessageA(&msg, Remote->Window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
      taken.push_back(msg);
      TranslateMessage(&msg);  // its characters are the plug-in's too
      last = GetTickCount();
      continue;
    }
    const DWORD now = GetTickCount();
    if (now - last >= Quiet || now - start >= Longest) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, Quiet - (now - last), QS_KEY);
  }
  for (const UINT closing :
       {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_SYSCOMMAND), static_cast<UINT>(WM_DESTROY)})
    while (PeekMessageA(&msg, Remote->Window, closing, closing, PM_REMOVE)) taken.push_back(msg);
  return taken;
}

void LogPlugInInput(std::vector<MSG>& taken) {
  for (MSG& plugIn : taken) {
    if (!ReachesRemote(plugIn.hwnd)) continue;
    bool closing = false;
    const std::string text = DescribeQueuedMessage(plugIn, closing);
    if (!text.empty())
      PrintTimed("  virtual remote: %s%s\n", text.c_str(), closing ? " (ignored: the virtual remote stays open)" : "");
    // A system command that does not close (a plug-in may post any) goes on as it came.
    if (plugIn.message == WM_SYSCOMMAND && !closing) DispatchMessageA(&plugIn);
  }
}

void SendButton(ButtonCode button, ButtonEvent event) {
  WriteRecord(Remote->Recording.Event(GetTickCount(), button, event));
  Remote->Sending = true;
  const std::uint32_t result = Remote->Calls->HandleKey(0, button, event);
  std::vector<MSG> plugIn = TakePlugInInput();
  Remote->Sending = false;
  PrintTimed("%s\n", DescribeButtonEvent(button, event, result).c_str());
  if (SendMessageA(Remote->Explain, BM_GETCHECK, 0, 0) == BST_CHECKED)
    PrintExplanation(Remote->Calls->ExplainLastEvent);
  LogPlugInInput(plugIn);
  Remote->Recording.Done(GetTickCount());
  if (Remote->ReleasePending) {
    Remote->ReleasePending = false;
    ReleaseButton();
  }
}

void PressButton(ButtonCode button) {
  if (Remote->HeldButton >= 0 || Remote->Sending) return;
  // The window that receives the plug-in's keys and messages is this one,
  // but for the configuration dialog, which keeps the front as it does
  // with the host's remote.
  if (!Remote->Configuring && GetForegroundWindow() != Remote->Window) SetForegroundWindow(Remote->Window);
  Remote->HeldButton = button;
  Remote->Repeating = false;
  SendButton(button, EventPushed);
  SetTimer(Remote->Window, HoldTimer, Remote->HoldDelay, nullptr);
}

void ReleaseButton() {
  if (Remote->HeldButton < 0) return;
  if (Remote->Sending) {
    Remote->ReleasePending = true;
    return;
  }
  KillTimer(Remote->Window, HoldTimer);
  const ButtonCode button = static_cast<ButtonCode>(Remote->HeldButton);
  Remote->HeldButton = -1;
  SendButton(button, EventReleased);
}

void RepeatHeld() {
  if (Remote->HeldButton < 0) {
    KillTimer(Remote->Window, HoldTimer);
    return;
  }
  if (Remote->Sending) return;  // the timer comes again
  // Set once, after the first delay: set again after every event, the
  // timer would count from the end of its handling, and a held button would
  // repeat slower than the status line says.
  if (!Remote->Repeating) {
    Remote->Repeating = true;
    SetTimer(Remote->Window, HoldTimer, Remote->HoldRepeat, nullptr);
  }
  SendButton(static_cast<ButtonCode>(Remote->HeldButton), EventHeld);
}

// Each remote button: a press of the left mouse button pushes it, letting go
// (or losing the mouse to another window) releases it. Keys never press it.
LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  const int code = GetDlgCtrlID(button) - ButtonIdBase;
  // Beside the configuration dialog a button is pressed without the focus:
  // a button takes it when pushed, which would activate the remote and take
  // the keyboard from the dialog, and it gives up the mouse when it loses
  // the focus, which would end a hold as soon as the dialog showed a row.
  if (Remote->Configuring && (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)) {
    if (code >= 0 && code < ButtonCount && Remote->HeldButton < 0 && !Remote->Sending) {
      SetCapture(button);
      SendMessageA(button, BM_SETSTATE, TRUE, 0);
      Remote->PressedWithoutFocus = button;
      PressButton(static_cast<ButtonCode>(code));
    }
    return 0;
  }
  if (Remote->PressedWithoutFocus == button && (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED)) {
    Remote->PressedWithoutFocus = nullptr;
    SendMessageA(button, BM_SETSTATE, FALSE, 0);
    if (message == WM_LBUTTONUP) ReleaseCapture();  // raises WM_CAPTURECHANGED, which releases
    if (code == Remote->HeldButton) ReleaseButton();
    return 0;
  }
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The button draws itself pressed and takes the mouse first.
      const LRESULT result = CallWindowProcA(Remote->ButtonProcedure, button, message, wParam, lParam);
      if (code >= 0 && code < ButtonCount && GetCapture() == button) PressButton(static_cast<ButtonCode>(code));
      return result;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      const LRESULT result = CallWindowProcA(Remote->ButtonProcedure, button, message, wParam, lParam);
      if (code == Remote->HeldButton) ReleaseButton();
      return result;
    }
    default:
      return CallWindowProcA(Remote->ButtonProcedure, button, message, wParam, lParam);
  }
}

void OnConfigure() {
  if (Remote->Sending || Remote->Configuring) return;
  ReleaseButton();
  PrintTimed("Configure: the dialog is open\n");
  Remote->Configuring = true;
  Remote->DialogPlaced = false;
  EnableWindow(Remote->ConfigureButton, FALSE);  // one dialog at a time
  const std::int32_t result =
      Remote->Calls->Configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(Remote->Window)));
  Remote->Configuring = false;
  EnableWindow(Remote->ConfigureButton, TRUE);
  PrintTimed("Configure returned %ld\n", static_cast<long>(result));
  WriteRecord(SessionRecording::Comment(
      result == 1 ? "Configure... here: OK, the configuration changed; a replay starts with the saved one."
                  : "Configure... here returned " + std::to_string(result) + "; nothing changed."));
  // The time spent in the dialog is no part of the session.
  Remote->Recording.Restart();
  SetForegroundWindow(Remote->Window);
}

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM parameter) {
  char name[16] = {};
  if (GetWindow(window, GW_OWNER) != Remote->Window || GetClassNameA(window, name, sizeof name) == 0 ||
      std::strcmp(name, "#32770") != 0)
    return TRUE;
  *reinterpret_cast<HWND*>(parameter) = window;
  return FALSE;
}

// The configuration dialog opens over its owner's corner. It goes beside
// the virtual remote, right or left, where the screen has room; else both
// move to lie side by side; and on a screen too narrow for that, the remote
// goes to the left edge and the dialog to the right one, covering as little
// of it as it can.
void PlaceDialogBeside() {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindOwnedDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr) return;
  RECT remote{}, box{}, work{0, 0, 1024, 768};
  GetWindowRect(Remote->Window, &remote);
  GetWindowRect(dialog, &box);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int width = box.right - box.left, height = box.bottom - box.top;
  const int remoteWidth = remote.right - remote.left;
  int remoteX = remote.left, x = 0;
  if (remote.right + width <= work.right) {
    x = remote.right;
  } else if (remote.left - width >= work.left) {
    x = remote.left - width;
  } else {
    const int spare = (work.right - work.left) - remoteWidth - width;
    remoteX = work.left + (spare > 0 ? spare / 2 : 0);
    x = spare > 0 ? remoteX + remoteWidth : work.right - width;
  }
  if (x < work.left) x = work.left;
  int y = remote.top;
  if (y + height > work.bottom) y = work.bottom - height;
  if (y < work.top) y = work.top;
  if (remoteX != remote.left)
    SetWindowPos(Remote->Window, nullptr, remoteX, remote.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Remote->DialogPlaced = true;
}

void LayOutLog(int clientWidth, int clientHeight) {
  if (Remote->Log == nullptr) return;
  constexpr int margin = 8;
  const int height = clientHeight - Remote->LogTop - margin;
  MoveWindow(Remote->Log, margin, Remote->LogTop, clientWidth - 2 * margin, height > 0 ? height : 0, TRUE);
}

LRESULT CALLBACK RemoteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // While the dialog is open its modal loop dispatches what reaches the
  // virtual remote: what the plug-in posts is logged here instead.
  if (Remote != nullptr && Remote->Configuring && message >= WM_USER && message <= 0xBFFF &&
      message != StayEnabledMessage) {
    MSG posted = {};
    posted.hwnd = window;
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    bool closing = false;
    const std::string text = DescribeQueuedMessage(posted, closing);
    if (!text.empty()) PrintTimed("  virtual remote: %s\n", text.c_str());
    return 0;
  }
  switch (message) {
    case WM_ENABLE:
      if (wParam == FALSE && Remote->Configuring) PostMessageA(window, StayEnabledMessage, 0, 0);
      break;
    case StayEnabledMessage:
      if (Remote->Configuring) {
        EnableWindow(window, TRUE);
        if (!Remote->DialogPlaced) PlaceDialogBeside();
      }
      return 0;
    case WM_MOUSEACTIVATE:
      // Clicked beside the dialog, the remote stays behind it, inactive.
      if (Remote->Configuring) return MA_NOACTIVATE;
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == ConfigureId && HIWORD(wParam) == BN_CLICKED) {
        OnConfigure();
        return 0;
      }
      if (LOWORD(wParam) == ClearLogId && HIWORD(wParam) == BN_CLICKED) {
        SetWindowTextA(Remote->Log, "");
        return 0;
      }
      break;
    case WM_TIMER:
      if (wParam == HoldTimer) {
        RepeatHeld();
        return 0;
      }
      break;
    case WM_NOTIFY:
      if (Remote != nullptr && AnswerTooltip(lParam)) return 0;
      break;
    case WM_CTLCOLORSTATIC: {
      // Captions and texts on the window's face; the log, read-only, stays
      // on the colour of text to be read.
      const int face = reinterpret_cast<HWND>(lParam) == Remote->Log ? COLOR_WINDOW : COLOR_BTNFACE;
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(face));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(face));
    }
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_SIZE:
      LayOutLog(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_GETMINMAXINFO: {
      if (Remote == nullptr || Remote->MinimumClient.cx == 0) break;
      RECT frame{0, 0, Remote->MinimumClient.cx, Remote->MinimumClient.cy};
      AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize.x = frame.right - frame.left;
      limits->ptMinTrackSize.y = frame.bottom - frame.top;
      return 0;
    }
    case WM_SYSCOMMAND:
      // A plug-in that pumps messages while it handles an event (starting a
      // program can) does not close the remote that way either.
      if ((wParam & 0xFFF0) == SC_CLOSE && Remote->Sending) return 0;
      break;
    case WM_CLOSE:
      // The close box (under a window manager a posted SC_CLOSE), Alt+F4,
      // the system menu, a posted WM_CLOSE. The same messages from a
      // plug-in are taken from the queue before they get here
      // (TakePlugInInput). While the dialog is open (its loop dispatches,
      // and the remote owns it) the remote stays: closing it would end the
      // dialog without its Cancel.
      if (Remote->Configuring) {
        PrintTimed("  virtual remote: %s (ignored: the configuration dialog is open)\n",
                   ClosingMessageName(message, wParam));
        return 0;
      }
      if (Remote->Sending) return 0;
      DestroyWindow(window);
      return 0;

    case WM_DESTROY:
      ReleaseButton();
      KillTimer(window, HoldTimer);
      Remote->Closed = true;
      PostQuitMessage(0);  // wakes the message loop, which then ends
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateChild(const char* windowClass, const char* text, DWORD style, const RemoteRect& r, int id, HFONT font) {
  HWND child = CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, r.Left, r.Top, r.Width, r.Height,
                               Remote->Window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleA(nullptr), nullptr);
  if (child != nullptr) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

int TextWidth(HDC dc, const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  return size.cx;
}

// The buttons' size follows from the font: the longest short name with room
// around it, and every group caption fitting its group.
RemoteMetrics MeasureButtons(HDC dc, int& textHeight) {
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  textHeight = metrics.tmHeight;
  int widest = 0;
  for (int b = 0; b < ButtonCount; ++b) {
    const int width = TextWidth(dc, ButtonShortNames[b]);
    if (width > widest) widest = width;
  }
  RemoteMetrics m{};
  m.ButtonWidth = widest + 2 * metrics.tmAveCharWidth + 8;
  m.ButtonHeight = metrics.tmHeight + 12;
  m.Gap = 4;
  m.CaptionHeight = metrics.tmHeight + 6;
  m.Padding = 8;
  m.Margin = 8;
  for (;;) {
    const RemotePlacement placement = PlaceRemote(m);
    bool fits = true;
    for (int g = 0; g < RemoteGroupCount; ++g)
      if (TextWidth(dc, RemoteGroups[g].Caption) + 2 * m.Padding + 8 > placement.Groups[g].Width) fits = false;
    if (fits) return m;
    m.ButtonWidth += 2;
  }
}

HFONT CreateMessageFont() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectA(&metrics.lfMessageFont);
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The log shows the console's lines, whose time column lines up in a fixed font.
HFONT CreateLogFont(int textHeight) {
  return CreateFontA(-(textHeight - 1), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
}

// `text` null: the tooltip asks for its text each time (LPSTR_TEXTCALLBACK).
void AddTooltip(HWND button, const char* text) {
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;  // understood by every version of the common controls
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = Remote->Window;
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  tool.lpszText = text != nullptr ? const_cast<char*>(text) : LPSTR_TEXTCALLBACKA;
  SendMessageA(Remote->Tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

bool CreateControls() {
  HDC dc = GetDC(Remote->Window);
  HGDIOBJ old = SelectObject(dc, Remote->Font);
  int textHeight = 0;
  const RemoteMetrics metrics = MeasureButtons(dc, textHeight);
  const int configureWidth = TextWidth(dc, "Configure...") + 24;
  const int clearWidth = TextWidth(dc, "Clear log") + 24;
  // The box, the gap the system leaves after it, and the text.
  const int explainWidth = GetSystemMetrics(SM_CXMENUCHECK) + TextWidth(dc, "Explain") + 12;
  const int statusMinimum = TextWidth(dc, HoldText().c_str()) + 4;
  TEXTMETRICA fontMetrics{};
  GetTextMetricsA(dc, &fontMetrics);
  const int averageCharacter = fontMetrics.tmAveCharWidth > 0 ? fontMetrics.tmAveCharWidth : 6;
  SelectObject(dc, old);
  ReleaseDC(Remote->Window, dc);

  const RemotePlacement placement = PlaceRemote(metrics);
  HWND boxes[RemoteGroupCount];
  for (int g = 0; g < RemoteGroupCount; ++g) {
    boxes[g] = CreateChild("BUTTON", RemoteGroups[g].Caption, BS_GROUPBOX | WS_CLIPSIBLINGS, placement.Groups[g], -1,
                           Remote->Font);
    if (boxes[g] == nullptr) return false;
  }
  Remote->Tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Remote->Window, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
  // Several lines, each as wide as about sixty characters of the font.
  if (Remote->Tooltip != nullptr) SendMessageA(Remote->Tooltip, TTM_SETMAXTIPWIDTH, 0, 60 * averageCharacter);
  for (int b = 0; b < ButtonCount; ++b) {
    HWND button = CreateChild("BUTTON", ButtonShortNames[b], BS_PUSHBUTTON | WS_CLIPSIBLINGS, placement.Buttons[b],
                              ButtonIdBase + b, Remote->Font);
    if (button == nullptr) return false;
    Remote->Buttons[b] = button;
    Remote->ButtonProcedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ButtonProc)));
    if (Remote->Tooltip != nullptr)
      AddTooltip(button, Remote->Calls->DescribeButton != nullptr ? nullptr : ButtonNames[b]);
  }
  // The group boxes go below the buttons they frame, which clip them.
  for (HWND box : boxes) SetWindowPos(box, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // Below the buttons: the configuration dialog, the log's own button, the
  // plug-in's explanations, and how a held button repeats.
  const RemoteControlRow row =
      PlaceControlRow(metrics, placement, configureWidth, clearWidth, explainWidth, statusMinimum, textHeight);
  Remote->ConfigureButton =
      CreateChild("BUTTON", "Configure...", BS_PUSHBUTTON, row.Configure, ConfigureId, Remote->Font);
  if (Remote->ConfigureButton == nullptr ||
      CreateChild("BUTTON", "Clear log", BS_PUSHBUTTON, row.ClearLog, ClearLogId, Remote->Font) == nullptr)
    return false;
  // On from the start; a plug-in without the export has nothing to give it.
  const bool explains = Remote->Calls->ExplainLastEvent != nullptr;
  Remote->Explain = CreateChild("BUTTON", "Explain", BS_AUTOCHECKBOX | WS_TABSTOP | (explains ? 0 : WS_DISABLED),
                                row.Explain, ExplainId, Remote->Font);
  if (Remote->Explain == nullptr) return false;
  SendMessageA(Remote->Explain, BM_SETCHECK, explains ? BST_CHECKED : BST_UNCHECKED, 0);
  if (Remote->Tooltip != nullptr)
    AddTooltip(Remote->Explain, explains ? "Under each event, why the plug-in did what it did"
                                         : "The plug-in has no ExplainLastEvent export");
  Remote->Status =
      CreateChild("STATIC", StatusText().c_str(), SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, row.Status, -1, Remote->Font);

  Remote->LogTop = row.Configure.Top + row.Configure.Height + metrics.Gap * 2;
  Remote->Log = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                                Remote->LogTop, 10, 10, Remote->Window, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (Remote->Log == nullptr) return false;
  Remote->LogFont = CreateLogFont(textHeight);
  SendMessageA(Remote->Log, WM_SETFONT, reinterpret_cast<WPARAM>(Remote->LogFont ? Remote->LogFont : Remote->Font),
               FALSE);
  SendMessageA(Remote->Log, EM_SETLIMITTEXT, 0, 0);

  // Room for about sixteen lines of log below the buttons.
  const int logHeight = 16 * textHeight + 8;
  Remote->MinimumClient = SIZE{row.Width, Remote->LogTop + 4 * textHeight + 16};
  RECT frame{0, 0, row.Width, Remote->LogTop + logHeight + metrics.Margin};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  RECT work{0, 0, 1024, 768};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  if (height > work.bottom - work.top) height = work.bottom - work.top;
  const int x = work.left + ((work.right - work.left) - width > 0 ? ((work.right - work.left) - width) / 2 : 0);
  const int y = work.top + ((work.bottom - work.top) - height > 0 ? ((work.bottom - work.top) - height) / 2 : 0);
  SetWindowPos(Remote->Window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool CreateRemoteWindow() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  SetLastError(0);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = RemoteProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = WindowClass;
  if (RegisterClassA(&windowClass) == 0) return false;
  Remote->Window = CreateWindowExA(0, WindowClass, VirtualRemoteTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 640, 480, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (Remote->Window == nullptr) return false;
  Remote->Font = CreateMessageFont();
  if (!CreateControls()) {
    DestroyWindow(Remote->Window);
    return false;
  }
  RECT client;
  GetClientRect(Remote->Window, &client);
  LayOutLog(client.right, client.bottom);
  ShowWindow(Remote->Window, SW_SHOW);
  UpdateWindow(Remote->Window);
  SetForegroundWindow(Remote->Window);
  SetFocus(Remote->Window);
  return true;
}

// Whether `msg` is Alt+F4 pressed on the virtual remote.
bool IsAltF4(const MSG& msg) {
  return msg.message == WM_SYSKEYDOWN && msg.wParam == VK_F4 && (msg.lParam & (1 << 29)) != 0;
}

// Logs what reached the virtual remote from outside: keys and posted
// messages (the plug-in's are taken before, TakePlugInInput). Keys are never
// fed back, so that they cannot press a button or change the log; Alt+F4
// closes the window, as the close box does (a posted SC_CLOSE under a window
// manager, with lParam 0) and a posted WM_CLOSE; a posted WM_DESTROY or
// WM_QUIT is logged and dropped. False for a message that is not to be
// dispatched.
bool LogQueuedMessage(MSG& msg) {
  if (!ReachesRemote(msg.hwnd) && !(msg.message == WM_QUIT)) return true;
  if (IsMouseInput(msg.message)) return true;
  bool closing = false;
  const std::string text = DescribeQueuedMessage(msg, closing);
  const bool honoured = (msg.message == WM_CLOSE || msg.message == WM_SYSCOMMAND) && closing;
  if (!text.empty())
    PrintTimed("  virtual remote: %s%s\n", text.c_str(),
               honoured  ? " (the virtual remote closes)"
               : closing ? " (ignored: the virtual remote stays open)"
                         : "");
  if (IsKeyMessage(msg.message)) {
    if (IsAltF4(msg)) {
      PrintTimed("  virtual remote: Alt+F4 (the virtual remote closes)\n");
      PostMessageA(Remote->Window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    TranslateMessage(&msg);  // the characters the keys make are logged too
    return false;
  }
  return !closing || honoured;
}

void RunMessageLoop() {
  while (!Remote->Closed) {
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) return;
    if (got == 0) {
      if (Remote->Closed) return;
      msg.message = WM_QUIT;  // someone posted WM_QUIT: logged, and the remote stays
      LogQueuedMessage(msg);
      continue;
    }
    if (msg.hwnd == nullptr && msg.message == EndSessionMessage && EndSessionMessage != 0) {
      PrintTimed("The console asked the virtual remote to close.\n");
      DestroyWindow(Remote->Window);
      continue;
    }
    if (LogQueuedMessage(msg)) DispatchMessageA(&msg);
  }
}

// The console's Ctrl+C, Ctrl+Break and close end the session as the close
// box does, so that a recording keeps what was recorded (a replacement is
// put in place) and no temporary file is left. Runs on a thread of its own.
DWORD EndThread = 0;
HANDLE SessionEnded = nullptr;

BOOL WINAPI EndOnConsoleSignal(DWORD event) {
  if (EndThread == 0 || !PostThreadMessageA(EndThread, EndSessionMessage, 0, 0)) return FALSE;
  // After a console's close the process ends as this returns: the session
  // is given a few seconds to end first.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && SessionEnded != nullptr)
    WaitForSingleObject(SessionEnded, 4000);
  return TRUE;
}

}  // namespace

int RunVirtualRemote(const PluginLibrary& plugin, const HostOptions& options) {
  VirtualRemote remote;
  remote.Calls = &plugin;
  remote.HoldDelay = options.HoldDelay;
  remote.HoldRepeat = options.HoldRepeat;
  remote.RecordPath = options.Record;
  Remote = &remote;
  // Refused before the window opens: a file that is there (without --force),
  // the plug-in's configuration, or a file the header cannot be written to.
  if (!options.Record.empty() &&
      (!remote.Record.Open(options.Record.c_str(), options.Force, PluginConfigPath().c_str()) ||
       !remote.Record.Write(
           SessionRecording::Comment("A session of the Tobrelfin virtual remote. Replay it with\n"
                                     "remote-host --script FILE and the same --plugin and --appdata.")))) {
    std::fprintf(stderr, "remote-host: %s\n", remote.Record.Error().c_str());
    Remote = nullptr;
    return RemoteHostBadInput;
  }
  if (!CreateRemoteWindow()) {
    std::fprintf(stderr,
                 "remote-host: no display for the virtual remote; under Wine it needs an X display "
                 "(set DISPLAY to one, or start one with Xvfb)\n");
    Remote = nullptr;
    return RemoteHostNoDisplay;
  }
  SetLogLineSink(AppendToLog);
  StartRunClock();
  // Before the first line is printed: a Ctrl+C as soon as the window shows
  // must end the session as the close box does, not the process at once
  // (the window's thread has its queue, so the end waits there for the loop).
  SessionEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EndSessionMessage = RegisterWindowMessageA("TobrelfinVirtualRemoteEndSession");
  EndThread = GetCurrentThreadId();
  SetConsoleCtrlHandler(EndOnConsoleSignal, TRUE);
  if (GetForegroundWindow() == remote.Window)
    Print("\"%s\" is in the foreground: press its buttons with the mouse.\n", VirtualRemoteTitle);
  else
    Print("Warning: \"%s\" could not be brought to the foreground; keys may go elsewhere.\n", VirtualRemoteTitle);
  if (plugin.ExplainLastEvent == nullptr)
    Print("The plug-in has no ExplainLastEvent export: \"Explain\" is off, its events are not explained.\n");
  if (plugin.DescribeButton != nullptr)
    Print("Point at a button to see what it does in the active set. Every set, to print: cfgtool sheet \"%s\"\n",
          PluginConfigPath().c_str());
  RunMessageLoop();
  EndThread = 0;
  SetLogLineSink(nullptr);
  if (IsWindow(remote.Window)) DestroyWindow(remote.Window);
  if (remote.LogFont != nullptr) DeleteObject(remote.LogFont);
  if (remote.Font != nullptr && remote.Font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(remote.Font);
  Remote = nullptr;
  // A write that failed during the session was told then; the file is gone.
  int status = RemoteHostOk;
  if (remote.Record.Failed()) {
    status = RemoteHostBadInput;
  } else if (!remote.Record.Finish()) {
    std::fprintf(stderr, "remote-host: %s\n", remote.Record.Error().c_str());
    status = RemoteHostBadInput;
  }
  std::fflush(nullptr);
  if (SessionEnded != nullptr) SetEvent(SessionEnded);
  return status;
}
