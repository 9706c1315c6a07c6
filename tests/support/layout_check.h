// What a person sees at a glance as a fault of a window's layout, at the
// display scale it runs at: a text its control cuts or wraps, a control
// outside its window or over another one, a window that leaves the screen.
//
// The check walks every child window of the window it is given (every
// descendant, in creation order), so that controls added to a dialog later
// are checked without being named. It reads each control's own font
// (WM_GETFONT) and measures its text with GetTextExtentPoint32 and
// DrawText against the control's client rectangle:
// - static text: one line that fits its width; where the control is high
//   enough for several lines (a question, a label two lines high), the
//   wrapped text fits its height. A text cut with an ellipsis by design
//   (SS_ENDELLIPSIS and the like) only has to be one line high.
// - push button: its text inside the border and focus frame; check box and
//   radio button: the box, a gap and the text; group box: its caption.
// - drop-down list: every entry fits the selection field; edit: one line of
//   its font fits its height (its text is the user's, and scrolls).
// - tab control: every item inside the control unless it shows its scroll
//   arrows; header (a list view's columns): every caption fits its column.
// - every visible control inside its parent's client area, no two sibling
//   controls overlapping unless one is a container (group box, tab control,
//   frame) holding the other whole; the window itself inside the work area.
// Texts come from the controls as they show: a test that wants the fixed
// texts checked shows short user texts (long ones are cut by design).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Layout {

struct Options {
  // Measure every text with this font instead of each control's own: for a
  // window of another process, whose font handles mean nothing here. Its
  // controls are then read only with messages the system carries across
  // processes (no tab or header items).
  const LOGFONTA* Font = nullptr;
};

// Every fault of `window` and its descendants, one line each, naming the
// control by class, id and text; empty when the window is well laid out.
std::vector<std::string> Faults(HWND window, const Options& options = Options());

// The faults one per line, for a test's failure message.
std::string Describe(const std::vector<std::string>& faults);

// The logical pixels per inch of the screen (96 at 100 %, 144 at 150 %...).
int ScreenDpi();

}  // namespace Layout
