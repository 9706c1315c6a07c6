/*
 * Finds the dialogs and message boxes of this process, reads their controls and operates them,
 * either through window messages or through input made with SendInput. Lookups run through
 * FindNow, which enumerates top-level windows against a Search, and waiting is polling with
 * WaitFor. The Settle calls post a numbered message to the host window and wait until HostProc, on
 * the host's thread, publishes that number in settlesTaken. RealKey, RealKeyWith and RealTypeKeys
 * send to whatever has the focus, so RealFocus or Ready has to come before them.
 */
#include "tests/support/dialog_driver.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/win32_support.h"

namespace Driver {
namespace {

// Both numbers lie in the range from WM_APP that Windows leaves to applications, so no system
// message can be mistaken for a settle request.
constexpr UINT SettleMessage = WM_APP + 0x5E7;
constexpr UINT SettleInputMessage = WM_APP + 0x5E8;
constexpr UINT_PTR InputTimer = 0x5E7;
constexpr char HostClass[] = "TobrelfinTestHost";

// settlesPosted hands out numbers from 1 upwards; settlesTaken holds the number published last.
// The script's thread and the host's thread both touch them, hence the atomics.
std::atomic<long> settlesPosted{0};
std::atomic<long> settlesTaken{0};
std::atomic<long> inputMark{0};  // the SettleInput whose timer runs

// Runs on the thread that created the host window, whenever that thread dispatches messages. A
// dialog's modal loop dispatches for every window of its thread, so settle requests are answered
// while a dialog is open.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == SettleMessage) {
    // Painted here, on the dialog's own thread: from another thread every
    // child's WM_PAINT would be a message sent across.
    if (lParam != 0) RedrawWindow(reinterpret_cast<HWND>(lParam), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Published after the painting, so a waiter that sees its number knows that the painting is
    // over.
    settlesTaken = static_cast<long>(wParam);
    return 0;
  }
  if (message == SettleInputMessage) {
    // A thread takes a timer's message only when no posted message and no
    // input is waiting: once it comes, the input queued before has been taken.
    inputMark = static_cast<long>(wParam);
    // Without a timer the number is published at once, so that the waiter is released rather than
    // left to run out of time.
    if (SetTimer(window, InputTimer, USER_TIMER_MINIMUM, nullptr) == 0) settlesTaken = static_cast<long>(wParam);
    return 0;
  }
  if (message == WM_TIMER && wParam == InputTimer) {
    // A timer repeats until it is killed; one tick per request is enough. A request that comes
    // while the timer runs restarts it under the same id and overwrites inputMark, and the later
    // number releases both waiters.
    KillTimer(window, InputTimer);
    settlesTaken = inputMark.load();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// "#32770" is the system's class for dialogs, message boxes included. A class name longer than the
// buffer is cut to 15 characters and so cannot equal these six.
bool IsDialogClass(HWND window) {
  char name[16] = {};
  return GetClassNameA(window, name, sizeof name) > 0 && std::string(name) == "#32770";
}

bool IsOurs(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

// What to look for, and the window found. Owner counts only while AnyOwner is false, and a null
// Owner then means a window without an owner; a null Caption matches any.
struct Search {
  HWND Owner;
  bool AnyOwner;
  const char* Caption;
  bool DialogsOnly;
  HWND Found;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration at the first match. The
// process test comes first, so that WindowText, which sends messages and waits for the answers,
// reaches only windows of this process.
BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  Search& search = *reinterpret_cast<Search*>(parameter);
  if (!IsOurs(window) || !IsWindowVisible(window)) return TRUE;
  if (search.DialogsOnly && !IsDialogClass(window)) return TRUE;
  if (!search.AnyOwner && GetWindow(window, GW_OWNER) != search.Owner) return TRUE;
  if (search.Caption != nullptr && WindowText(window) != search.Caption) return TRUE;
  search.Found = window;
  return FALSE;
}

// The result is read from Found and not from EnumWindows, which also returns FALSE when the
// callback stops it on a match.
HWND FindNow(Search search) {
  search.Found = nullptr;
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

DWORD ThreadOf(HWND window) { return GetWindowThreadProcessId(window, nullptr); }

// One SendInput call inserts the whole batch in sequence, with no other input in between. The
// count it returns is lower when some events were not inserted, which counts as failure here.
bool SendInputs(std::vector<INPUT>& inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// Takes screen pixels. Adding half the screen size before the division rounds to the nearest unit:
// on a screen 1024 wide, x = 512 gives (512 * 65536 + 512) / 1024 = 32768.
INPUT MouseInput(DWORD flags, int x, int y) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 across the primary screen.
  input.mi.dx = static_cast<LONG>((x * 65536 + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = static_cast<LONG>((y * 65536 + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return input;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

HostWindow::HostWindow() {
  // A local static, so the class is registered once however many host windows are made;
  // registering the same name again would fail.
  static const ATOM hostClass = [] {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = HostClass;
    // A system colour stands in for a brush as its index plus 1, which keeps index 0 apart from a
    // null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    return RegisterClassA(&windowClass);
  }();
  // Small and at 0,0: the dialogs open near their owner and must fit the screen.
  window_ = CreateWindowExA(0, MAKEINTATOM(hostClass), "Remote-control host", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                            0, 0, 160, 60, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// DestroyWindow works only on the thread that created the window, so the object must be destroyed
// where it was made.
HostWindow::~HostWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

// The null window travels as lParam 0, for which HostProc skips the painting.
bool Settle(HWND host, DWORD wait) { return SettleAndPaint(host, nullptr, wait); }

bool SettleAndPaint(HWND host, HWND window, DWORD wait) {
  const long mark = ++settlesPosted;
  if (!PostMessageA(host, SettleMessage, static_cast<WPARAM>(mark), reinterpret_cast<LPARAM>(window))) return false;
  // Compared with >= because a later request may be published between two polls: a waiter for 4
  // that finds 5 is done as well.
  return WaitFor([mark] { return settlesTaken.load() >= mark; }, wait);
}

bool SettleInput(HWND host, DWORD wait) {
  const long mark = ++settlesPosted;
  if (!PostMessageA(host, SettleInputMessage, static_cast<WPARAM>(mark), 0)) return false;
  return WaitFor([mark] { return settlesTaken.load() >= mark; }, wait);
}

// The null owner is matched literally: it finds dialogs that have no owner. With a wait of 0 there
// is still one look, since WaitFor tests before it checks the time.
HWND FindDialog(HWND owner, const char* caption, DWORD wait) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindNow({owner, false, caption, true, nullptr})) != nullptr; }, wait);
  return found;
}

HWND FindWindowByCaption(const char* caption, DWORD wait) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindNow({nullptr, true, caption, false, nullptr})) != nullptr; }, wait);
  return found;
}

bool WaitUntilGone(HWND window, DWORD wait) {
  if (!WaitFor([window] { return !IsWindow(window); }, wait)) return false;
  // The X server takes the window off the screen a moment later; a real
  // click before that lands on it and is lost.
  Sleep(50);
  return true;
}

// The announced length may exceed the real one, so the string is cut to what WM_GETTEXT says it
// copied. For "OK" the buffer has 3 bytes, one for the terminator, and 2 remain.
std::string WindowText(HWND window) {
  if (window == nullptr) return std::string();
  const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT copied = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

// Reads the control's own style because IsWindowVisible would also demand that every parent be
// visible.
bool IsShown(HWND dialog, int id) {
  HWND control = Item(dialog, id);
  return control != nullptr && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool IsEnabled(HWND dialog, int id) {
  HWND control = Item(dialog, id);
  return control != nullptr && IsWindowEnabled(control);
}

// The indeterminate state of a three-state box reads as not checked.
bool IsChecked(HWND dialog, int id) { return SendMessageA(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

int ComboSelection(HWND dialog, int id) {
  const LRESULT index = SendMessageA(Item(dialog, id), CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

int ComboCount(HWND dialog, int id) {
  const LRESULT count = SendMessageA(Item(dialog, id), CB_GETCOUNT, 0, 0);
  return count == CB_ERR ? 0 : static_cast<int>(count);
}

std::string ComboEntry(HWND dialog, int id, int index) {
  HWND combo = Item(dialog, id);
  const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return "<none>";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

int TabSelection(HWND dialog, int id) { return static_cast<int>(SendMessageA(Item(dialog, id), TCM_GETCURSEL, 0, 0)); }

int TabCount(HWND dialog, int id) { return static_cast<int>(SendMessageA(Item(dialog, id), TCM_GETITEMCOUNT, 0, 0)); }

std::string TabText(HWND dialog, int id, int index) {
  char text[256] = {};
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (!SendMessageA(Item(dialog, id), TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
    return "<none>";
  return text;
}

int ListViewRowCount(HWND dialog, int id) {
  return static_cast<int>(SendMessageA(Item(dialog, id), LVM_GETITEMCOUNT, 0, 0));
}

// The row travels in wParam, the column in iSubItem. The buffer starts zeroed, so a cell that
// cannot be read comes back empty; text beyond 1023 characters is cut.
std::string ListViewCell(HWND dialog, int id, int row, int column) {
  char text[1024] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(Item(dialog, id), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Starting from -1 makes the search include row 0.
int ListViewSelectedRow(HWND dialog, int id) {
  return static_cast<int>(SendMessageA(Item(dialog, id), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void Click(HWND dialog, int id) { PostMessageA(Item(dialog, id), BM_CLICK, 0, 0); }

// The click is only posted, so let the host settle between two calls for the same box: a second
// call that still reads the old state would post another click and toggle it back.
void SetCheck(HWND dialog, int id, bool checked) {
  if (IsChecked(dialog, id) != checked) Click(dialog, id);
}

void SetText(HWND dialog, int id, const char* text) {
  SendMessageA(Item(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// CB_SETCURSEL raises no notification by itself, so CBN_SELCHANGE is posted by hand, after the
// selection the dialog's handler will read is in place.
void Choose(HWND dialog, int id, int index) {
  HWND combo = Item(dialog, id);
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void SwitchTab(HWND dialog, int id, int index) {
  // The button messages of a click, posted: Wine's TCM_SETCURFOCUS moves the
  // selection even when the dialog refuses the change, a click does not.
  HWND tab = Item(dialog, id);
  // The rectangle is in the tab control's client coordinates, which the button messages expect
  // too. An item from 10 to 70 across and 0 to 20 down is clicked at 40, 10.
  RECT item = {};
  if (!SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return;
  const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  PostMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(tab, WM_LBUTTONUP, 0, at);
}

// Row -1 addresses all rows: the first message, with state 0 under the mask, clears selection and
// focus everywhere, so a list that allows several selections ends with just this row.
void SelectListViewRow(HWND dialog, int id, int row) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(Item(dialog, id), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(Item(dialog, id), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool Close(HWND dialog, DWORD wait) {
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  return WaitUntilGone(dialog, wait);
}

bool HasOwnedDialog(HWND owner) { return FindNow({owner, false, nullptr, true, nullptr}) != nullptr; }

// The texts are read before the answer is posted, as the box is gone afterwards. When no box
// comes, `seen` is left untouched.
bool AnswerMessageBox(HWND owner, int answer, MessageBoxSeen* seen, DWORD wait) {
  HWND box = FindDialog(owner, nullptr, wait);
  if (box == nullptr) return false;
  if (seen != nullptr) {
    seen->Caption = WindowText(box);
    seen->Text = WindowText(GetDlgItem(box, 0xFFFF));
  }
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
  return WaitUntilGone(box, wait);
}

// SetForegroundWindow may be refused or take effect late, so the poll decides the result. It uses
// DefaultWait whatever wait the caller was given.
bool BringToFront(HWND dialog) {
  if (GetForegroundWindow() != dialog) SetForegroundWindow(dialog);
  return WaitFor([dialog] { return GetForegroundWindow() == dialog; }, DefaultWait);
}

namespace {

// A click at a point of `window`'s client area (its centre for -1, -1), with
// no change of the foreground window.
bool ClickInPlace(HWND window, int x, int y) {
  POINT point = {x, y};
  // One negative coordinate is enough to choose the centre: a client area of 160 by 60 is clicked
  // at 80, 30.
  if (x < 0 || y < 0) {
    RECT client;
    GetClientRect(window, &client);
    point = {client.right / 2, client.bottom / 2};
  }
  ClientToScreen(window, &point);
  // Motion, press and release go in one batch, so no other input can move the pointer between
  // them.
  std::vector<INPUT> inputs = {MouseInput(MOUSEEVENTF_MOVE, point.x, point.y),
                               MouseInput(MOUSEEVENTF_LEFTDOWN, point.x, point.y),
                               MouseInput(MOUSEEVENTF_LEFTUP, point.x, point.y)};
  return SendInputs(inputs);
}

}  // namespace

// Until the window's thread holds no mouse capture (a list that was just
// closed, a button still pressed) and the window takes input: a click before
// that is lost.
static bool ReadyForClick(HWND window) {
  // GetCapture would report only the calling thread's capture; GetGUIThreadInfo can look into the
  // window's thread. The root window is tested as well because a modal window disables its owner,
  // not the controls inside it.
  const DWORD thread = ThreadOf(window);
  return WaitFor([&] {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && info.hwndCapture == nullptr && (info.flags & GUI_INMOVESIZE) == 0 &&
           IsWindowEnabled(window) && IsWindowEnabled(GetAncestor(window, GA_ROOT));
  });
}

bool RealClickAt(HWND window, int x, int y) {
  HWND top = GetAncestor(window, GA_ROOT);
  if (top == nullptr || !BringToFront(top) || !ReadyForClick(window)) return false;
  return ClickInPlace(window, x, y);
}

bool RealClick(HWND dialog, int id) {
  HWND control = Item(dialog, id);
  return control != nullptr && RealClickAt(control, -1, -1);
}

bool RealClickTab(HWND dialog, int id, int index) {
  HWND tab = Item(dialog, id);
  RECT item = {};
  if (tab == nullptr ||
      !SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
    return false;
  return RealClickAt(tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
}

bool RealChoose(HWND dialog, int id, int index) {
  HWND combo = Item(dialog, id);
  if (combo == nullptr || !RealClickAt(combo, -1, -1)) return false;
  if (!WaitFor([combo] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE; })) return false;
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(combo, &info) || info.hwndList == nullptr) return false;
  // Entries below the dropped part are scrolled into view first.
  SendMessageA(info.hwndList, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  // Asked for after the scrolling, which changes where the entry lies.
  RECT entry = {};
  if (SendMessageA(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&entry)) ==
      LB_ERR)
    return false;
  // The dropped list is a pop-up of its own: bringing it to the front would
  // close it.
  if (!ClickInPlace(info.hwndList, (entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2)) return false;
  // Closed again before anything else is clicked.
  return WaitFor([combo] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) == FALSE; });
}

bool RealFocus(HWND dialog, int id) {
  HWND control = Item(dialog, id);
  if (control == nullptr || !BringToFront(dialog)) return false;
  // SetFocus does not reach windows of another thread, so the dialog is asked to move the focus
  // itself. TRUE says that wParam is a control's handle.
  PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  // Keys typed before the focus arrives would go to the old control.
  return WaitFor([&] { return FocusOf(dialog) == control; });
}

bool RealKey(WORD virtualKey) {
  std::vector<INPUT> inputs = {KeyInput(virtualKey, false), KeyInput(virtualKey, true)};
  return SendInputs(inputs);
}

bool RealKeyWith(WORD modifier, WORD virtualKey) {
  // Nested, so that the key goes down and up while the modifier is still held.
  std::vector<INPUT> inputs = {KeyInput(modifier, false), KeyInput(virtualKey, false), KeyInput(virtualKey, true),
                               KeyInput(modifier, true)};
  return SendInputs(inputs);
}

// VkKeyScanA gives the key in the low byte and Shift as bit 1 of the high byte: on a US layout 'A'
// is 0x0141, key 0x41 with Shift. A character without a key ends the typing with false, after
// those before it have been sent.
bool RealTypeKeys(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    const SHORT scan = VkKeyScanA(*c);
    if (scan == -1) return false;
    const WORD key = LOBYTE(scan);
    const bool shift = (HIBYTE(scan) & 1) != 0;
    std::vector<INPUT> inputs;
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
    if (!SendInputs(inputs)) return false;
  }
  return true;
}

bool RealType(HWND dialog, int id, const char* text) { return RealFocus(dialog, id) && RealTypeKeys(text); }

// The three stages each have a time limit of their own: with the default wait, a call can take
// about 15 seconds before it fails.
bool Ready(HWND host, HWND dialog, DWORD wait) {
  if (!BringToFront(dialog)) return false;
  const DWORD thread = ThreadOf(dialog);
  const bool active = WaitFor(
      [&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(thread, &info) && info.hwndActive == dialog && info.hwndCapture == nullptr &&
               (info.flags & (GUI_INMOVESIZE | GUI_INMENUMODE | GUI_POPUPMENUMODE)) == 0 &&
               (info.hwndFocus == dialog || IsChild(dialog, info.hwndFocus)) && IsWindowEnabled(dialog) &&
               GetForegroundWindow() == dialog;
      },
      wait);
  // Last, so that the messages and input which the activation itself queued are taken as well.
  return active && SettleInput(host, wait);
}

HWND FindReadyDialog(HWND host, HWND owner, const char* caption, DWORD wait) {
  HWND dialog = FindDialog(owner, caption, wait);
  if (dialog != nullptr) Ready(host, dialog, wait);
  return dialog;
}

bool RealClickSettled(HWND host, HWND dialog, int id) {
  HWND control = Item(dialog, id);
  RECT box;
  if (control == nullptr || !BringToFront(dialog) || !GetWindowRect(control, &box)) return false;
  const POINT centre = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  SetCursorPos(centre.x, centre.y);
  // The pointer must have arrived before SettleInput is called, which then makes sure that the
  // host's thread has taken the motion before the button goes down.
  if (!WaitFor([&] {
        POINT at = {};
        return GetCursorPos(&at) && at.x == centre.x && at.y == centre.y;
      }) ||
      !SettleInput(host))
    return false;
  return RealClick(dialog, id);
}

// Ready's result is not needed, since the text read back decides. A second attempt replaces what
// the first one left, because RealFocus selects the edit's text.
bool RealTypeChecked(HWND host, HWND dialog, int id, const char* text) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    Ready(host, dialog);
    if (RealType(dialog, id, text) && WaitFor([&] { return Text(dialog, id) == text; }, 1000)) return true;
  }
  return false;
}

// Home selects entry 0, so index 3 takes Home and three Downs. A second attempt starts from Home
// again, whatever selection the first one reached.
bool RealChooseByKeys(HWND host, HWND dialog, int id, int index) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    Ready(host, dialog);
    bool sent = RealFocus(dialog, id) && RealKey(VK_HOME);
    for (int i = 0; sent && i < index; ++i) sent = RealKey(VK_DOWN);
    if (sent && WaitFor([&] { return ComboSelection(dialog, id) == index; }, 1000)) return true;
  }
  return false;
}

bool Screenshot(HWND window, const char* name, DWORD wait) {
  const char* folder = std::getenv("TOBRELFIN_SCREENSHOT_REQUESTS");
  if (folder == nullptr || *folder == '\0' || window == nullptr) return false;
  const std::string base = WindowsPath(folder) + "\\" + name;
  // An answer left from an earlier picture of the same name would otherwise end the wait below at
  // once.
  DeleteFileA((base + ".done").c_str());
  // Painted and on the X screen before the picture is taken.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(150);
  RECT frame;
  if (!GetWindowRect(window, &frame)) return false;
  char geometry[64];
  // Width, height and position of the whole window: a frame from 10,20 to 210,120 gives
  // "200x100+10+20".
  std::snprintf(geometry, sizeof geometry, "%ldx%ld+%ld+%ld\n", frame.right - frame.left, frame.bottom - frame.top,
                frame.left, frame.top);
  // Written aside and renamed, so that the watcher never reads half a request.
  const std::string partial = base + ".request";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return false;
  std::fputs(geometry, file);
  std::fclose(file);
  if (!MoveFileExA(partial.c_str(), (base + ".ready").c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  return WaitFor([&] { return FileExists(base + ".done"); }, wait);
}

namespace {

// Returns TRUE throughout, so one pass asks every dialog of the process. The message is posted
// because a dialog may answer it with a modal box, which would block a sender.
BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
  if (IsOurs(window) && IsDialogClass(window)) PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return TRUE;
}

bool AnyDialogOpen() {
  Search search = {nullptr, true, nullptr, true, nullptr};
  return FindNow(search) != nullptr;
}

}  // namespace

// Passes repeat because cancelling can uncover or open another box, and a dialog under a message
// box ends only after it. The time is checked between passes.
void CloseEveryDialog(DWORD wait) {
  WaitFor(
      [] {
        if (!AnyDialogOpen()) return true;
        EnumWindows(CancelDialog, 0);
        Sleep(50);
        return false;
      },
      wait);
}

// GetFocus would report only the calling thread's focus, and the script runs on a thread other
// than the dialog's.
HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

}  // namespace Driver
