// Desktop::ShowNote: the plug-in's one thread outside the dialogs. It owns
// the note's window and a slot for the next text; it touches nothing of the
// sets. It is started by the first note (never in DllMain, under the loader
// lock) with the module pinned, so that a host that unloads the plug-in
// while a note fades cannot take the thread's code away; it then lives as
// long as the process, waiting for the next note.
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

SRWLOCK SlotLock = SRWLOCK_INIT;
NoteSlot Slot;                 // under SlotLock
bool ThreadStarted = false;    // under SlotLock
HANDLE NoteWaiting = nullptr;  // auto-reset: a text is in the slot
HMODULE PinnedModule = nullptr;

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

DWORD WINAPI NoteThread(void*) {
  // The note is drawn at its monitor's own resolution (Windows 10 1607 on).
  using SetAwareness = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const auto setAwareness = reinterpret_cast<SetAwareness>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
  if (setAwareness != nullptr) setAwareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  HWND note = CreateNoteWindow(PinnedModule);
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &NoteWaiting, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0 && note != nullptr) {
      NoteSlot slot;
      AcquireSRWLockExclusive(&SlotLock);
      slot = Slot;
      ReleaseSRWLockExclusive(&SlotLock);
      if (!UserIsBusy()) {
        wchar_t text[NoteTextSize + 4];
        TakeText(slot, text, static_cast<int>(NoteTextSize + 4));
        ShowNoteText(note, text, slot.DurationMs);
      }
    } else if (woke == WAIT_FAILED) {
      Sleep(100);  // never spin
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// Under SlotLock. False when the thread could not be started: notes are
// then given up for this process.
bool StartNoteThread() {
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                          reinterpret_cast<LPCWSTR>(&NoteThread), &PinnedModule))
    return false;
  NoteWaiting = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (NoteWaiting == nullptr) return false;
  HANDLE thread = CreateThread(nullptr, 0, NoteThread, nullptr, 0, nullptr);
  if (thread == nullptr) return false;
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
  bool ready = ThreadStarted;
  if (!ThreadStarted) {
    ThreadStarted = true;  // tried once only
    ready = StartNoteThread();
    if (!ready && NoteWaiting != nullptr) {
      CloseHandle(NoteWaiting);
      NoteWaiting = nullptr;
    }
  }
  if (ready && NoteWaiting != nullptr) SetEvent(NoteWaiting);
  ReleaseSRWLockExclusive(&SlotLock);
}

}  // namespace Desktop
