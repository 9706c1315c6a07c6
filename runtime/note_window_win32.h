// The note's window: a short text near the bottom centre of a monitor that
// never takes the focus, the foreground or the keyboard, and lets clicks
// through to the window below. The note's thread (note_thread_win32.cpp)
// owns one; a test may make one without some of its styles, to see what
// each style keeps from going wrong.
#pragma once

#include <windows.h>

#include <cstdint>

// Layered (it fades), topmost, a tool window (no taskbar button), never
// activated, transparent to the mouse.
constexpr DWORD NoteWindowStyles =
    WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT;

// The note's window of `module`, hidden, with the extended styles given; it
// answers the mouse as those styles say (a window without WS_EX_NOACTIVATE
// lets a click activate it, one without WS_EX_TRANSPARENT takes clicks).
// Null when it cannot be made.
HWND CreateNoteWindow(HINSTANCE module, DWORD extendedStyles = NoteWindowStyles);

// Destroys `note` (null: none) and unregisters the class of `module`'s
// notes, which names this code: the note's thread does it before it gives
// its reference to the module back. The class stays while another window of
// it is left.
void DestroyNoteWindow(HWND note, HINSTANCE module);

// Shows `text` (its own copy is kept, cut at 255 characters) near the bottom
// centre of the monitor of the foreground window, in the system's message
// font at that monitor's resolution, cut with "..." when too wide; it stays
// `durationMs`, then fades out over NoteFadeMs and hides. A new text while
// one shows takes its place and starts the time again. Shown without
// activation when the window has WS_EX_NOACTIVATE, else as any window is.
void ShowNoteText(HWND note, const wchar_t* text, std::uint32_t durationMs);
