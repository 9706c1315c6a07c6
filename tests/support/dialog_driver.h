// Drives the plug-in's real dialogs as a user does, from a second thread.
//
// The host's thread (the test's main thread) owns a HostWindow and calls
// Configure, which pumps messages in its modal loop; a script on another
// thread finds the dialogs and message boxes, changes and clicks their
// controls and reads them back. RunSession puts the two together.
//
// How each call reaches the dialog was measured under Wine 8 with Xvfb and
// no window manager:
// - Anything that may open a modal window (a button, a choice in a list, a
//   tab change) is POSTED: a cross-thread SendMessage would block the script
//   until that window closes.
// - Queries and plain changes (texts, check states, selections) are sent.
// - SetText raises EN_CHANGE, as typing does; Choose raises CBN_SELCHANGE;
//   SwitchTab raises TCN_SELCHANGING and TCN_SELCHANGE, as a click does, and
//   honours a refusal as a click does (TCM_SETCURFOCUS does not, in Wine).
// - The Real* calls make genuine input with SendInput (mouse clicks at a
//   control, typed keys), so the controls raise their own notifications.
//   They need the dialog in the foreground, which they arrange.
// Every wait polls with a timeout, so a script fails instead of hanging.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace Driver {

constexpr DWORD DefaultWait = 5000;  // milliseconds

// The host's window: a plain top-level window at 0,0 on the thread that
// creates it, which owns the dialogs under test. It also answers Settle.
class HostWindow {
 public:
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Waits until the host's thread has taken every message posted to it before
// this call (through `host`'s queue), so that a posted click has been handled
// or has opened the modal window it opens. False when the time ran out.
bool Settle(HWND host, DWORD wait = DefaultWait);
// Settle, then has the host's thread paint everything of `window` that waits
// to be painted.
bool SettleAndPaint(HWND host, HWND window, DWORD wait = DefaultWait);
// Settle, and also until the host's thread has taken every input event
// queued before this call (real clicks, keys, pointer motion).
bool SettleInput(HWND host, DWORD wait = DefaultWait);

// Polls `done()` every 2 ms until it holds or `wait` ms have passed.
template <typename Done>
bool WaitFor(Done done, DWORD wait = DefaultWait) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= wait) return false;
    Sleep(2);
  }
}

// --- Finding windows ------------------------------------------------------

// A visible dialog (class #32770) of this process owned by `owner`, with the
// caption `caption` (null: any caption); waits until one appears. Null when
// none did.
HWND FindDialog(HWND owner, const char* caption, DWORD wait = DefaultWait);
// Any visible top-level window of this process with the caption `caption`.
HWND FindWindowByCaption(const char* caption, DWORD wait = DefaultWait);
// Waits until `window` no longer exists; whether it went.
bool WaitUntilGone(HWND window, DWORD wait = DefaultWait);
inline HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
// The control with the keyboard focus on `window`'s thread, of any process;
// null when none has it.
HWND FocusOf(HWND window);

// --- Reading controls (sent: safe while the dialog is idle) ---------------

std::string WindowText(HWND window);
inline std::string Text(HWND dialog, int id) { return WindowText(Item(dialog, id)); }
bool IsShown(HWND dialog, int id);  // its own WS_VISIBLE style
bool IsEnabled(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
int ComboSelection(HWND dialog, int id);  // -1 for none
int ComboCount(HWND dialog, int id);
std::string ComboEntry(HWND dialog, int id, int index);
int TabSelection(HWND dialog, int id);  // -1 for none
int TabCount(HWND dialog, int id);
std::string TabText(HWND dialog, int id, int index);
int ListViewRowCount(HWND dialog, int id);
std::string ListViewCell(HWND dialog, int id, int row, int column);
int ListViewSelectedRow(HWND dialog, int id);  // the first selected row, or -1

// --- Acting through messages ----------------------------------------------

// Clicks a button or check box (posted BM_CLICK: BN_CLICKED follows, and an
// automatic check box toggles).
void Click(HWND dialog, int id);
// Sets the check state by clicking when it differs.
void SetCheck(HWND dialog, int id, bool checked);
// Replaces a control's text (sent WM_SETTEXT; an edit raises EN_CHANGE).
void SetText(HWND dialog, int id, const char* text);
// Selects entry `index` of a drop-down list and posts the CBN_SELCHANGE a
// user's choice raises.
void Choose(HWND dialog, int id, int index);
// Clicks tab item `index` (the posted button messages of a click:
// TCN_SELCHANGING, then TCN_SELCHANGE unless the dialog refuses the change).
// The item must be visible: the Pages tab shows every item in one row.
void SwitchTab(HWND dialog, int id, int index);
// Selects row `row` of a list view (sent LVM_SETITEMSTATE: LVN_ITEMCHANGED).
void SelectListViewRow(HWND dialog, int id, int row);
// Ends a dialog as the close box does (posted SC_CLOSE, which arrives as
// IDCANCEL), and waits until it is gone.
bool Close(HWND dialog, DWORD wait = DefaultWait);

// --- Message boxes --------------------------------------------------------

struct MessageBoxSeen {
  std::string Caption;
  std::string Text;
};

// Waits for a message box (or any dialog) owned by `owner`, reads its caption
// and text (the static 0xFFFF) into `seen`, answers it with the button
// `answer` (IDOK, IDYES, IDNO, IDCANCEL) and waits until it is gone. False
// when no box came or it did not go.
bool AnswerMessageBox(HWND owner, int answer, MessageBoxSeen* seen = nullptr, DWORD wait = DefaultWait);
// True when a dialog or message box owned by `owner` is open now.
bool HasOwnedDialog(HWND owner);

// --- Real input -----------------------------------------------------------

// Brings the dialog to the foreground (and its thread's focus to it).
bool BringToFront(HWND dialog);
// A left click at a point of `window`'s client area, or at its centre.
bool RealClickAt(HWND window, int x, int y);
bool RealClick(HWND dialog, int id);
// A click on tab item `index`.
bool RealClickTab(HWND dialog, int id, int index);
// Drops a drop-down list with a click and clicks its entry `index`.
bool RealChoose(HWND dialog, int id, int index);
// Moves the keyboard focus to control `id` as the Tab key does (an edit's
// text becomes selected, so typing replaces it) and waits until it has it.
bool RealFocus(HWND dialog, int id);
// Types `text` into whatever has the focus, one key per character (Shift
// where the character needs it).
bool RealTypeKeys(const char* text);
// RealFocus, then RealTypeKeys.
bool RealType(HWND dialog, int id, const char* text);
// One key pressed and released (VK_RETURN, VK_ESCAPE, VK_DOWN...).
bool RealKey(WORD virtualKey);
// A key pressed and released while `modifier` (VK_MENU, VK_SHIFT,
// VK_CONTROL) is held: Alt+Down drops a list.
bool RealKeyWith(WORD modifier, WORD virtualKey);

// --- Real input that is not lost --------------------------------------------
// Real input that arrives while a window is still being activated (just
// opened, or back from a message box) can be lost under Wine; these wait for
// the conditions under which it is not, and check what the input did.

// Brings `dialog` to the front and waits until it is its thread's active
// window with the focus inside it, no mouse capture and no modal window of
// its own, and that thread (the host's, `host`) has taken every message and
// input queued before.
bool Ready(HWND host, HWND dialog, DWORD wait = DefaultWait);
// FindDialog, then Ready: the dialog once it is open and takes input.
HWND FindReadyDialog(HWND host, HWND owner, const char* caption, DWORD wait = DefaultWait);
// A real click on control `id`, the pointer brought there first and its
// motion taken: under Wine a motion from an earlier click can arrive between
// button down and up, and a button released outside itself does not click.
bool RealClickSettled(HWND host, HWND dialog, int id);
// Real typing into edit `id`, replacing its text; typed again once when the
// text did not arrive.
bool RealTypeChecked(HWND host, HWND dialog, int id, const char* text);
// Entry `index` of drop-down list `id` chosen with the keyboard, as a user
// who tabs to it does: Home, then Down as often as needed. Checked as above.
bool RealChooseByKeys(HWND host, HWND dialog, int id, int index);

// --- Screenshots ----------------------------------------------------------

// Asks the test run for a PNG of `window` as it is on the screen, named
// NAME.png in the folder that TOBRELFIN_SCREENSHOTS names: the run's
// watcher (tests/support/with_screenshots.sh) takes it, asked through the
// folder of this run's requests, TOBRELFIN_SCREENSHOT_REQUESTS. True once
// the file was written; false, at once, when the run takes no screenshots.
bool Screenshot(HWND window, const char* name, DWORD wait = 10000);

// --- Sessions -------------------------------------------------------------

// Ends every dialog and message box of this process (posted IDCANCEL) until
// none is left or the time is up.
void CloseEveryDialog(DWORD wait = DefaultWait);

// Runs `ui` on this thread (the host's thread: it calls Configure) while
// `script` drives from a second thread, and returns what `ui` returned. A
// dialog the script leaves open is closed afterwards so that the session
// ends; `*leftOpen`, when given, says whether that happened.
template <typename Ui, typename Script>
auto RunSession(Ui ui, Script script, bool* leftOpen = nullptr) -> decltype(ui()) {
  std::atomic<bool> uiDone{false};
  std::atomic<bool> closed{false};
  std::thread driver([&] {
    script();
    // Give the dialog a moment to end by itself, then end it.
    if (!WaitFor([&] { return uiDone.load(); }, 2000)) {
      closed = true;
      while (!uiDone) CloseEveryDialog(200);
    }
  });
  auto result = ui();
  uiDone = true;
  driver.join();
  if (leftOpen != nullptr) *leftOpen = closed;
  return result;
}

}  // namespace Driver
