// Desktop::ShowNote: the plug-in's one thread outside the dialogs. It owns
// the note's window and its class, and takes the texts handed over in a
// slot; it touches nothing of the sets. It is started by a note (never in
// DllMain, under the loader lock) when none runs, holding a counted
// reference to the module that its starter took for it, so that a host that
// unloads the plug-in while a note fades cannot take the thread's code away.
// Once the note has faded and nothing has come for a while, it destroys its
// window, unregisters its class and ends by FreeLibraryAndExitThread: when
// the host has freed the plug-in meanwhile, that last release unloads it
// (DllMain's detach, which lets held keys up, then runs on this thread), and
// the next note starts a new thread.
#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "runtime/desktop.h"
#include "runtime/note_window_win32.h"

namespace {

constexpr std::size_t NoteTextSize = 512;

// What HandleKey hands over, under the lock: the thread takes the latest.
struct NoteSlot {
  char Text[NoteTextSize];
  bool Cut;  // the name was longer than the slot
  std::uint32_t DurationMs;
};

// How long the thread waits, with the note faded and nothing handed over,
// before it ends: notes that come in a row share one thread, and a host that
// unloads the plug-in has it gone soon after the last note.
constexpr DWORD NoteIdleMs = 2000;

SRWLOCK SlotLock = SRWLOCK_INIT;
NoteSlot Slot;                 // under SlotLock
bool Pending = false;          // under SlotLock: a text the thread has not taken yet
bool ThreadRunning = false;    // under SlotLock: a thread runs, and takes what is pending before it ends
HANDLE NoteWaiting = nullptr;  // under SlotLock, auto-reset, the running thread's: a text is pending

// Whether the user is presenting, or a program is in full screen or in
// exclusive Direct3D, or the screen is locked: then no note shows.
bool UserIsBusy() {
  using QueryState = HRESULT(WINAPI*)(QUERY_USER_NOTIFICATION_STATE*);
  static const auto query = reinterpret_cast<QueryState>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"shell32.dll"), "SHQueryUserNotificationState")));
  QUERY_USER_NOTIFICATION_STATE state = QUNS_ACCEPTS_NOTIFICATIONS;
  if (query == nullptr || FAILED(query(&state))) return false;
  return state == QUNS_NOT_PRESENT || state == QUNS_BUSY || state == QUNS_RUNNING_D3D_FULL_SCREEN ||
         state == QUNS_PRESENTATION_MODE || state == QUNS_APP;
}

// The slot's text as UTF-16: characters of the system code page, a
// character cut in two at the end of the slot dropped, "..." after a cut.
void TakeText(const NoteSlot& slot, wchar_t* text, int size) {
  std::size_t length = std::strlen(slot.Text);
  if (slot.Cut) {
    std::size_t whole = 0;
    for (std::size_t at = 0; at < length;) {
      const std::size_t next = at + (IsDBCSLeadByte(static_cast<BYTE>(slot.Text[at])) ? 2 : 1);
      if (next > length) break;
      whole = at = next;
    }
    length = whole;
  }
  int written = MultiByteToWideChar(CP_ACP, 0, slot.Text, static_cast<int>(length), text, size - 4);
  if (written < 0) written = 0;
  if (slot.Cut) {
    for (int i = 0; i < 3; ++i) text[written++] = L'.';
  }
  text[written] = L'\0';
}

// Takes the pending text, if any, and shows it unless the user is busy.
void ShowPending(HWND note) {
  NoteSlot slot;
  AcquireSRWLockExclusive(&SlotLock);
  const bool taken = Pending;
  if (taken) slot = Slot;
  Pending = false;
  ReleaseSRWLockExclusive(&SlotLock);
  if (!taken || note == nullptr || UserIsBusy()) return;
  wchar_t text[NoteTextSize + 4];
  TakeText(slot, text, static_cast<int>(NoteTextSize + 4));
  ShowNoteText(note, text, slot.DurationMs);
}

// Shows every text handed over, and runs the window's timers, until the
// note has faded and nothing has come for NoteIdleMs.
void ShowNotes(HWND note, HANDLE waiting) {
  for (;;) {
    ShowPending(note);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &waiting, NoteIdleMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke != WAIT_TIMEOUT && woke != WAIT_FAILED) continue;
    if (note != nullptr && IsWindowVisible(note)) continue;  // its timers are still to come
    AcquireSRWLockExclusive(&SlotLock);
    const bool pending = Pending;
    ReleaseSRWLockExclusive(&SlotLock);
    if (!pending) return;
    if (woke == WAIT_FAILED) Sleep(100);  // never spin
  }
}

DWORD WINAPI NoteThread(void* parameter) {
  const auto module = static_cast<HMODULE>(parameter);
  // The note is drawn at its monitor's own resolution (Windows 10 1607 on).
  using SetAwareness = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const auto setAwareness = reinterpret_cast<SetAwareness>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
  if (setAwareness != nullptr) setAwareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  AcquireSRWLockExclusive(&SlotLock);
  HANDLE waiting = NoteWaiting;  // stays until this thread closes it
  ReleaseSRWLockExclusive(&SlotLock);
  for (;;) {
    HWND note = CreateNoteWindow(module);
    ShowNotes(note, waiting);
    // Nothing of this module's code may stay named by the window system
    // once its last reference goes.
    DestroyNoteWindow(note, module);
    // The end is decided under the lock: a text handed over until then is
    // this thread's to show, one after it starts a new thread.
    AcquireSRWLockExclusive(&SlotLock);
    const bool again = Pending;
    if (!again) {
      ThreadRunning = false;
      NoteWaiting = nullptr;
    }
    ReleaseSRWLockExclusive(&SlotLock);
    if (!again) break;
  }
  CloseHandle(waiting);
  // The reference the starter took: the host's FreeLibrary may have left it
  // the last, and then the module goes with it, after this code has run.
  FreeLibraryAndExitThread(module, 0);
}

// Under SlotLock, with no thread running. The module's reference is taken
// here, before the thread exists, so that no moment comes when the thread
// runs without one. False when the thread could not be started: this note
// is dropped, and the next one tries again.
bool StartNoteThread() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&NoteThread), &module))
    return false;
  // The caller's code is this module's, and its caller holds the module: the
  // count cannot reach zero when a failure gives this reference back.
  NoteWaiting = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = NoteWaiting != nullptr ? CreateThread(nullptr, 0, NoteThread, module, 0, nullptr) : nullptr;
  if (thread == nullptr) {
    if (NoteWaiting != nullptr) CloseHandle(NoteWaiting);
    NoteWaiting = nullptr;
    FreeLibrary(module);
    return false;
  }
  CloseHandle(thread);
  return true;
}

}  // namespace

namespace Desktop {

void ShowNote(const char* text, std::uint32_t durationMs) {
  AcquireSRWLockExclusive(&SlotLock);
  const std::size_t length = std::strlen(text);
  const std::size_t kept = length < NoteTextSize - 1 ? length : NoteTextSize - 1;
  std::memcpy(Slot.Text, text, kept);
  Slot.Text[kept] = '\0';
  Slot.Cut = kept < length;
  Slot.DurationMs = durationMs;
  Pending = true;
  if (ThreadRunning)
    SetEvent(NoteWaiting);
  else
    ThreadRunning = StartNoteThread();
  if (!ThreadRunning) Pending = false;
  ReleaseSRWLockExclusive(&SlotLock);
}

}  // namespace Desktop
