/*
 * Measures the texts of a window's visible descendants against the rectangles that hold them and
 * turns each misfit into a line of text. Faults first snapshots the descendants into Control
 * records, then hands each to a check picked by window class, and last compares siblings in pairs
 * for overlap. The checks share one Measure, whose selected font is state: a check that measures
 * must call FontOf first. Rectangles of different windows are compared in screen coordinates.
 * Control messages go through Ask, which bounds the wait, so a hung window costs time but cannot
 * block the check for good.
 */
#include "tests/support/layout_check.h"

#include <commctrl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Layout {
namespace {

constexpr UINT MessageWait = 5000;  // milliseconds for a control to answer

// A snapshot taken once per run. Frame is the whole control with its border and serves placement
// and overlap; Client is the inner part that texts are measured against.
struct Control {
  HWND Window;
  HWND Parent;
  std::string Class;
  RECT Frame;   // screen coordinates
  RECT Client;  // screen coordinates
};

// TRUE keeps the enumeration going. EnumChildWindows goes down into grandchildren by itself, so no
// recursion is needed here.
BOOL CALLBACK CollectChild(HWND child, LPARAM parameter) {
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(child);
  return TRUE;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool IsClass(const Control& control, const char* name) { return lstrcmpiA(control.Class.c_str(), name) == 0; }

// Returns 0 on a timeout or failure, which looks the same as a real answer of 0. Callers therefore
// read 0 as "nothing there" and skip the item.
LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, MessageWait, &result)) return 0;
  return static_cast<LRESULT>(result);
}

std::string TextOf(HWND window) {
  const LRESULT length = Ask(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return std::string();
  // WM_GETTEXT counts the terminating null in the size it is given but not in its answer: "Cancel"
  // gives length 6, a buffer of 7 and 6 copied. The resize then drops the null, or everything if
  // no answer came.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT copied = Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

RECT ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A null target means the screen. The RECT is passed as its two corner points, hence the 2.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

// Shared edges count as inside, so a control may fill its parent exactly.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The attribute lets the compiler check the arguments against the format: the format is parameter
// 1, the values start at 2.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  // vsnprintf cuts a longer line at 511 characters and still terminates it.
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  return line;
}

// "static 20402 "Commandline:"": what a fault line calls a control.
std::string Name(const Control& control, const std::string& text) {
  // Through short, an id of 65535 reads as -1, the usual id of a static that needs none.
  const int id = static_cast<int>(static_cast<short>(GetDlgCtrlID(control.Window)));
  std::string name = control.Class + " " + std::to_string(id);
  if (!text.empty()) name += " \"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
  return name;
}

// Measures texts in the font of the control at hand.
class Measure {
 public:
  explicit Measure(const Options& options) : dc_(GetDC(nullptr)) {
    if (options.Font != nullptr) given_ = CreateFontIndirectA(options.Font);
    // The first SelectObject returns the font the DC came with; it is kept because the destructor
    // must put it back.
    old_ = SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  }
  ~Measure() {
    // The old font goes back before the DC is released and given_ is deleted, as a font must not
    // be deleted while selected. Fonts got from WM_GETFONT belong to their controls and are left
    // alone.
    SelectObject(dc_, old_);
    ReleaseDC(nullptr, dc_);
    if (given_ != nullptr) DeleteObject(given_);
  }
  // A copy would release the same DC and delete the same font a second time.
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  // Selects the font of `window` (a window without one draws in the system font).
  void FontOf(HWND window) {
    // A given font wins over the control's own, and then no message is sent at all.
    HFONT font = given_;
    if (font == nullptr) font = reinterpret_cast<HFONT>(Ask(window, WM_GETFONT, 0, 0));
    SelectObject(dc_, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  }
  // One line of `text`, with & prefixes drawn as the control draws them.
  SIZE Line(const std::string& text, bool prefixes) {
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only sizes the rectangle and draws nothing. Without DT_NOPREFIX, "&Open"
    // measures as "Open", since the & only underlines the next letter.
    DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | (prefixes ? 0 : DT_NOPREFIX));
    return SIZE{Width(r), Height(r)};
  }
  // The text broken into lines at words to fit `width`.
  SIZE Wrapped(const std::string& text, int width, bool prefixes) {
    // The width sets where lines break and the height grows with the lines. A single word wider
    // than that widens the rectangle, so the result can exceed `width`, and CheckStatic tests for
    // it.
    RECT r{0, 0, width, 0};
    DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (prefixes ? 0 : DT_NOPREFIX));
    return SIZE{Width(r), Height(r)};
  }
  int TextWidth(const char* text) {
    SIZE size{};
    GetTextExtentPoint32A(dc_, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
  }
  int LineHeight() {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc_, &metrics);
    return metrics.tmHeight;
  }

 private:
  HDC dc_;
  HFONT given_ = nullptr;
  HGDIOBJ old_;
};

void CheckStatic(const Control& c, Measure& m, std::vector<std::string>& faults) {
  const LONG style = GetWindowLongA(c.Window, GWL_STYLE);
  const LONG type = style & SS_TYPEMASK;
  const bool wraps = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
  if (!wraps && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE) return;  // icons, frames, pictures
  const std::string text = TextOf(c.Window);
  if (text.empty()) return;
  m.FontOf(c.Window);
  const bool prefixes = (style & SS_NOPREFIX) == 0;
  const SIZE line = m.Line(text, prefixes);
  const int width = Width(c.Client), height = Height(c.Client);
  // Tested before the ellipsis exit below, because a text shortened by design still needs its full
  // line height.
  if (line.cy > height)
    faults.push_back(Printf("%s: a line is %ld px high, the control %d", Name(c, text).c_str(), line.cy, height));
  if ((style & SS_ELLIPSISMASK) != 0) return;  // cut with "..." by design
  if (!wraps || height < 2 * line.cy) {
    if (line.cx > width)
      faults.push_back(Printf("%s: %ld px wide on one line, the control %d (%s)", Name(c, text).c_str(), line.cx, width,
                              wraps ? "wrapped" : "cut"));
    return;
  }
  const SIZE wrapped = m.Wrapped(text, width, prefixes);
  if (wrapped.cx > width || wrapped.cy > height)
    faults.push_back(Printf("%s: %ldx%ld px in lines, the control %dx%d", Name(c, text).c_str(), wrapped.cx, wrapped.cy,
                            width, height));
}

void CheckButton(const Control& c, Measure& m, std::vector<std::string>& faults) {
  const LONG style = GetWindowLongA(c.Window, GWL_STYLE);
  const LONG type = style & BS_TYPEMASK;
  // BS_PUSHLIKE makes a check box or radio button look like a push button, so it is measured as
  // one and kept out of `box`.
  const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE) != 0;
  const bool box = !push && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                             type == BS_3STATE || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON);
  const bool group = type == BS_GROUPBOX;
  if (!push && !box && !group) return;  // owner-drawn and the like
  const std::string text = TextOf(c.Window);
  if (text.empty()) return;
  m.FontOf(c.Window);
  const SIZE line = m.Line(text, true);
  const int width = Width(c.Client), height = Height(c.Client);
  // Room the button draws beside its text: border and focus frame, or the
  // box and the gap after it, or the group box's line before its caption.
  const int edge = GetSystemMetrics(SM_CXEDGE);
  // With edges of 2 px, a push button adds 2 * (2 + 2) = 8 to the width and 2 * (2 + 1) = 6 to the
  // height: a text of 60x13 needs 68x19. Boxes and group boxes add nothing to the height.
  int beside = 0, above = 0;
  if (push) {
    beside = 2 * (edge + 2);
    above = 2 * (GetSystemMetrics(SM_CYEDGE) + 1);
  } else if (box) {
    beside = GetSystemMetrics(SM_CXMENUCHECK) + m.TextWidth("0");
  } else {
    beside = 2 * m.TextWidth("0");
  }
  const int needed = static_cast<int>(line.cx) + beside;
  if (needed > width)
    faults.push_back(
        Printf("%s: needs %d px wide (text %ld), the control %d", Name(c, text).c_str(), needed, line.cx, width));
  // A group box is as high as what it frames, so its height says nothing about its caption.
  if (!group && line.cy + above > height)
    faults.push_back(Printf("%s: needs %ld px high, the control %d", Name(c, text).c_str(), line.cy + above, height));
}

void CheckEdit(const Control& c, Measure& m, std::vector<std::string>& faults) {
  if ((GetWindowLongA(c.Window, GWL_STYLE) & ES_MULTILINE) != 0) return;
  m.FontOf(c.Window);
  const int line = m.LineHeight();
  if (line > Height(c.Client))
    faults.push_back(Printf("%s: a line is %d px high, the edit %d", Name(c, "").c_str(), line, Height(c.Client)));
}

void CheckCombo(const Control& c, Measure& m, std::vector<std::string>& faults) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // rcItem, the selection field, is what entries must fit; the control's client area also holds
  // the arrow button. Without this answer the combo box is passed over.
  if (!GetComboBoxInfo(c.Window, &info)) return;
  m.FontOf(c.Window);
  const int field = Width(info.rcItem);
  if (m.LineHeight() > Height(info.rcItem))
    faults.push_back(
        Printf("%s: a line is %d px high, its field %d", Name(c, "").c_str(), m.LineHeight(), Height(info.rcItem)));
  const LRESULT count = Ask(c.Window, CB_GETCOUNT, 0, 0);
  std::string widest;
  long widestWidth = 0;
  int over = 0;  // entries wider than the field
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = Ask(c.Window, CB_GETLBTEXTLEN, i, 0);
    // Skips empty entries as well as CB_ERR, which is -1.
    if (length <= 0) continue;
    std::string entry(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied = Ask(c.Window, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
    entry.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    const SIZE size = m.Line(entry, false);
    // In a field of 100 px an entry of 98 fits and one of 99 is counted. All such entries share
    // one fault line that names the widest, so a long list does not flood the report.
    if (size.cx + 2 > field) ++over;
    if (size.cx > widestWidth) {
      widestWidth = size.cx;
      widest = entry;
    }
  }
  // The field draws its entry a pixel in from each side.
  if (over > 0)
    faults.push_back(Printf("%s: %d entries wider than the field (%d px), the widest \"%s\" %ld px",
                            Name(c, "").c_str(), over, field, widest.c_str(), widestWidth));
}

// A tab control scrolls its items with an up-down control that is its direct child, so looking one
// level down is enough.
bool ShowsScrollArrows(HWND tab) {
  for (HWND child = GetWindow(tab, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    if (lstrcmpiA(ClassOf(child).c_str(), UPDOWN_CLASSA) == 0 && IsWindowVisible(child)) return true;
  return false;
}

void CheckTab(const Control& c, std::vector<std::string>& faults) {
  if (ShowsScrollArrows(c.Window)) return;  // its items scroll by design
  RECT client{};
  GetClientRect(c.Window, &client);
  const LRESULT count = Ask(c.Window, TCM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    RECT item{};
    // Item rectangles are relative to the tab control, so they are compared with its own client
    // rectangle and not with the screen one in `c`. An item that gives no rectangle is skipped.
    if (Ask(c.Window, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)) && !Inside(item, client))
      faults.push_back(Printf("%s: item %d reaches %ld, the control is %ld wide", Name(c, "").c_str(),
                              static_cast<int>(i), item.right, client.right));
  }
}

void CheckHeader(const Control& c, Measure& m, std::vector<std::string>& faults) {
  m.FontOf(c.Window);
  // A header leaves three edges of room on each side of a caption.
  const int margin = 2 * 3 * GetSystemMetrics(SM_CXEDGE);
  const LRESULT count = Ask(c.Window, HDM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[256] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    RECT r{};
    if (!Ask(c.Window, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&item)) ||
        !Ask(c.Window, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)))
      continue;
    const SIZE line = m.Line(text, false);
    if (line.cx + margin > Width(r))
      faults.push_back(
          Printf("%s: column \"%s\" needs %ld px, it is %d", Name(c, "").c_str(), text, line.cx + margin, Width(r)));
  }
}

// Whether `outer` is a control that holds others: they may lie on it.
bool IsContainer(const Control& outer) {
  const LONG style = GetWindowLongA(outer.Window, GWL_STYLE);
  if (IsClass(outer, "Button")) return (style & BS_TYPEMASK) == BS_GROUPBOX;
  if (IsClass(outer, WC_TABCONTROLA)) return true;
  if (IsClass(outer, "Static")) {
    const LONG type = style & SS_TYPEMASK;
    // The ranges rely on consecutive style values: the first runs over the filled rectangles and
    // plain frames, the second over the etched lines and the etched frame.
    return (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME);
  }
  return false;
}

std::string Placement(const Control& c) {
  return Printf("%dx%d at %ld,%ld", Width(c.Frame), Height(c.Frame), c.Frame.left, c.Frame.top);
}

}  // namespace

std::vector<std::string> Faults(HWND window, const Options& options) {
  std::vector<std::string> faults;
  // Returned as a fault, so that a window that never opened cannot pass as one without faults.
  if (window == nullptr || !IsWindow(window)) return {"no window to check"};
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Tab and header item messages carry pointers that the system does not translate between
  // processes, so they are sent only to windows of this one.
  const bool ours = process == GetCurrentProcessId();

  // The window on its screen, without the taskbar.
  RECT frame{};
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor) && !Inside(frame, monitor.rcWork))
    faults.push_back(Printf("the window (%dx%d at %ld,%ld) reaches outside the work area (%dx%d)", Width(frame),
                            Height(frame), frame.left, frame.top, Width(monitor.rcWork), Height(monitor.rcWork)));

  std::vector<HWND> windows;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&windows));
  std::vector<Control> controls;
  for (HWND child : windows) {
    // Also false when a parent is hidden, so the controls of a hidden page drop out.
    if (!IsWindowVisible(child)) continue;
    Control c{child, GetParent(child), ClassOf(child), {}, ClientOnScreen(child)};
    GetWindowRect(child, &c.Frame);
    controls.push_back(c);
  }

  Measure measure(options);
  for (const Control& c : controls) {
    // The direct parent, not the top window: a control on a panel has to stay within the panel.
    const RECT parent = ClientOnScreen(c.Parent);
    if (!Inside(c.Frame, parent))
      faults.push_back(Printf("%s: %s lies outside its parent's client area (%dx%d at %ld,%ld)",
                              Name(c, TextOf(c.Window)).c_str(), Placement(c).c_str(), Width(parent), Height(parent),
                              parent.left, parent.top));
    if (IsClass(c, "Static"))
      CheckStatic(c, measure, faults);
    else if (IsClass(c, "Button"))
      CheckButton(c, measure, faults);
    else if (IsClass(c, "Edit"))
      CheckEdit(c, measure, faults);
    else if (IsClass(c, "ComboBox"))
      CheckCombo(c, measure, faults);
    else if (ours && IsClass(c, WC_TABCONTROLA))
      CheckTab(c, faults);
    else if (ours && IsClass(c, WC_HEADERA))
      CheckHeader(c, measure, faults);
  }

  // Starting j at i + 1 meets each pair once: three controls give 0-1, 0-2 and 1-2.
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      const Control& a = controls[i];
      const Control& b = controls[j];
      if (a.Parent != b.Parent || !Overlap(a.Frame, b.Frame)) continue;
      // Either of the two may be the container, so both ways are tried. A control that sticks out
      // of its group box by one pixel is still reported.
      if ((IsContainer(a) && Inside(b.Frame, a.Client)) || (IsContainer(b) && Inside(a.Frame, b.Client))) continue;
      faults.push_back(Printf("%s (%s) and %s (%s) overlap", Name(a, TextOf(a.Window)).c_str(), Placement(a).c_str(),
                              Name(b, TextOf(b.Window)).c_str(), Placement(b).c_str()));
    }
  return faults;
}

std::string Describe(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += "  " + fault + "\n";
  return text;
}

// This is the scale as the process sees it: one that is not DPI-aware is told 96 whatever the
// display is set to.
int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  return dpi;
}

}  // namespace Layout
