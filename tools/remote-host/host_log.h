// What remote-host prints: one line per button event, indented lines for the
// messages that reached its window, each stamped with the milliseconds since
// the run began. The console run and the virtual remote share these words.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "model/buttons.h"
#include "plugin/plugin_exports.h"

// Restarts the clock of the time column.
void StartRunClock();
// Milliseconds since StartRunClock.
DWORD RunClock();

// Another place that shows every line printed (the virtual remote's log
// pane), or null for the console alone. Each line comes without its newline.
using LogLineSink = void (*)(const std::string& line);
void SetLogLineSink(LogLineSink sink);

// Prints one or more lines, flushed at once, so that every line is in the
// transcript even if the plug-in brings the process down.
void Print(const char* format, ...);
// The same, each line starting with the time column "[  1234 ms] ".
void PrintTimed(const char* format, ...);

// The plug-in's explanation of the event just sent, one line each under the
// event's line, indented and marked "plug-in:" as the window's lines are
// marked with the window. Nothing for a plug-in without ExplainLastEvent.
void PrintExplanation(ExplainFunction explain);

// "Number 1 Pushed: consumed", from what HandleKey returned.
std::string DescribeButtonEvent(ButtonCode button, ButtonEvent event, std::uint32_t result);

// Messages that would close or tear down a window ("WM_CLOSE",
// "WM_SYSCOMMAND SC_CLOSE"), or null. remote-host keeps its window open
// against them: a configuration may post them to the window with focus.
const char* ClosingMessageName(UINT message, WPARAM wParam);

// What a queued message addressed to remote-host's window says
// ("WM_KEYDOWN H (0x48)", "WM_CHAR 'H'", "WM_APP+1 (0x8001) wParam 2 lParam 42"),
// or empty for the messages the system makes for any window (paint, timers,
// mouse moves). `closing` tells whether it is one of the closing messages.
std::string DescribeQueuedMessage(const MSG& msg, bool& closing);

// True for the keyboard messages (WM_KEYDOWN to WM_SYSDEADCHAR).
bool IsKeyMessage(UINT message);
