/*
 * Replays a dialog from a recording: the same template is opened with a procedure that only sets
 * the texts, items, checks and visibility another dialog showed. CaptureControls reads a dialog's
 * controls into a Snapshot, and PrepareFloor records the bare template that way as Created.
 * RunFloor then opens the template again, applies the difference between Created and Opened, and
 * on each tab change applies the matching snapshot of Switched. Created and Opened must therefore
 * be filled before RunFloor, by capturing or by LoadOpenedFloor, which reads what SaveOpenedFloor
 * wrote in another process. Snapshots are matched control by control by position, so they must all
 * come from the same template.
 */
#include "bench/dialog_floor_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr int TextBufferSize = 4096;

// Window class names ignore case, so the comparison does too.
bool IsClass(const ControlState& control, const char* name) { return lstrcmpiA(control.Class.c_str(), name) == 0; }

std::string WindowTextOf(HWND window) {
  char text[TextBufferSize] = {};
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// Column 0 is the item's own text, higher columns its subitems. The buffer starts zeroed, so a
// cell that gives no text reads as empty.
std::string ListViewText(HWND list, int row, int column) {
  char text[TextBufferSize] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Fills only the fields that belong to the control's class: Text stays empty for combo boxes, tabs
// and list views, and Check is read for buttons alone. Apply branches on the same classes, so a
// class added here needs its branch there.
void ReadItems(ControlState& control) {
  HWND window = control.Window;
  if (IsClass(control, "ComboBox")) {
    const int count = static_cast<int>(SendMessageA(window, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[TextBufferSize] = {};
      SendMessageA(window, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      control.Items.push_back(text);
    }
    // -1 (CB_ERR) when nothing is selected, which ApplyCombo can set again as it is.
    control.Selection = static_cast<int>(SendMessageA(window, CB_GETCURSEL, 0, 0));
  } else if (IsClass(control, WC_TABCONTROLA)) {
    const int count = static_cast<int>(SendMessageA(window, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[256] = {};
      TCITEMA item = {};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(window, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      control.Items.push_back(text);
    }
    control.Selection = static_cast<int>(SendMessageA(window, TCM_GETCURSEL, 0, 0));
  } else if (IsClass(control, WC_LISTVIEWA)) {
    // A list view has no message that counts its columns, so its header control is asked.
    HWND header = reinterpret_cast<HWND>(SendMessageA(window, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < columns; ++i) {
      char text[256] = {};
      LVCOLUMNA column = {};
      column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
      column.pszText = text;
      column.cchTextMax = sizeof text;
      SendMessageA(window, LVM_GETCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
      // Only the alignment bits are kept; the other format bits the control reports are not
      // replayed.
      control.Columns.push_back({text, column.cx, column.fmt & LVCFMT_JUSTIFYMASK});
    }
    const int rows = static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      std::vector<std::string> cells;
      for (int column = 0; column < columns; ++column) cells.push_back(ListViewText(window, row, column));
      control.Cells.push_back(std::move(cells));
    }
  } else {
    control.Text = WindowTextOf(window);
    if (IsClass(control, "Button")) control.Check = static_cast<int>(SendMessageA(window, BM_GETCHECK, 0, 0));
  }
}

// Passed to CollectChild through the LPARAM: Parent is what it filters by, Windows is what it
// gathers.
struct Children {
  HWND Parent;
  std::vector<HWND> Windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM parameter) {
  auto& children = *reinterpret_cast<Children*>(parameter);
  // Only the dialog's own controls: not a tab's arrows or a list view's header.
  if (GetParent(window) == children.Parent) children.Windows.push_back(window);
  // TRUE goes on with the enumeration, also after a window that was passed over.
  return TRUE;
}

// EnumChildWindows also visits the children of children, hence the filter in CollectChild. The
// order of the result matters: OnOpen pairs these windows with recorded controls by index.
std::vector<HWND> ChildWindows(HWND dialog) {
  Children children = {dialog, {}};
  EnumChildWindows(dialog, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children.Windows;
}

// Turns the tabs shown into those wanted with as few messages as it can. From 15 tabs to 9, tabs
// 14 down to 9 are deleted and the first 9 rewritten where their text differs; from 9 to 15, tabs
// 9 to 14 are inserted. Setting the selection by message sends no TCN_SELCHANGE, so this does not
// call OnTabChanged again.
void ApplyTab(ControlState& shown, const ControlState& wanted) {
  HWND tab = shown.Window;
  while (shown.Items.size() > wanted.Items.size()) {
    SendMessageA(tab, TCM_DELETEITEM, shown.Items.size() - 1, 0);
    shown.Items.pop_back();
  }
  for (std::size_t i = 0; i < wanted.Items.size(); ++i) {
    // shown.Items keeps its old size throughout the loop, so i against that size tells a tab to
    // rewrite from one to insert at the end.
    if (i < shown.Items.size() && shown.Items[i] == wanted.Items[i]) continue;
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    // The structure wants a char*, but setting or inserting a tab only reads the text.
    item.pszText = const_cast<char*>(wanted.Items[i].c_str());
    SendMessageA(tab, i < shown.Items.size() ? TCM_SETITEMA : TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  shown.Items = wanted.Items;
  // A click has already moved the selection; compare with the tab itself.
  if (SendMessageA(tab, TCM_GETCURSEL, 0, 0) != wanted.Selection)
    SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(wanted.Selection), 0);
  shown.Selection = wanted.Selection;
}

void ApplyCombo(ControlState& shown, const ControlState& wanted) {
  HWND combo = shown.Window;
  // One differing text refills the whole list; equal lists cost no message at all.
  if (shown.Items != wanted.Items) {
    if (!shown.Items.empty()) SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // With its drawing off a list fills faster under Wine.
    SendMessageA(combo, WM_SETREDRAW, FALSE, 0);
    for (const std::string& text : wanted.Items)
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(combo, WM_SETREDRAW, TRUE, 0);
    shown.Items = wanted.Items;
    // A refilled combo box has no selection, so the record says -1 and the comparison below
    // selects again, unless -1 is what is wanted.
    shown.Selection = -1;
  }
  if (shown.Selection != wanted.Selection) {
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(wanted.Selection), 0);
    shown.Selection = wanted.Selection;
  }
}

// The rows go in as a list of that size wants them: its items reserved, and
// no drawing until the last one is in.
void ApplyListView(ControlState& shown, const ControlState& wanted) {
  HWND list = shown.Window;
  if (shown.Columns.empty())
    for (std::size_t i = 0; i < wanted.Columns.size(); ++i) {
      LVCOLUMNA column = {};
      column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      column.fmt = wanted.Columns[i].Format;
      column.cx = wanted.Columns[i].Width;
      column.pszText = const_cast<char*>(wanted.Columns[i].Text.c_str());
      column.iSubItem = static_cast<int>(i);
      SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
  shown.Columns = wanted.Columns;
  // Rows go in once: a list that already has some keeps them, and when none are wanted there is
  // nothing to send.
  if (!shown.Cells.empty() || wanted.Cells.empty()) return;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_SETITEMCOUNT, wanted.Cells.size(), 0);
  for (std::size_t row = 0; row < wanted.Cells.size(); ++row) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(row);
    // The item carries cell 0 and the loop below adds the rest as subitems, so each row must have
    // at least one cell.
    item.pszText = const_cast<char*>(wanted.Cells[row][0].c_str());
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    for (std::size_t column = 1; column < wanted.Cells[row].size(); ++column) {
      item.iSubItem = static_cast<int>(column);
      item.pszText = const_cast<char*>(wanted.Cells[row][column].c_str());
      SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    }
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  shown.Cells = wanted.Cells;
}

// Sends messages only for what differs between the two snapshots, and updates `shown` along the
// way so that the next call starts from the true state. Windows are taken from `shown` alone;
// those in `wanted` belong to the dialog that was captured. If the sizes differ, the controls past
// the shorter one are left alone.
void Apply(Snapshot& shown, const Snapshot& wanted) {
  const std::size_t count = std::min(shown.size(), wanted.size());
  int toggled = 0;
  for (std::size_t i = 0; i < count; ++i) {
    ControlState& control = shown[i];
    const ControlState& target = wanted[i];
    if (IsClass(control, WC_TABCONTROLA)) {
      ApplyTab(control, target);
    } else if (IsClass(control, "ComboBox")) {
      ApplyCombo(control, target);
    } else if (IsClass(control, WC_LISTVIEWA)) {
      ApplyListView(control, target);
    } else {
      if (control.Text != target.Text) SetWindowTextA(control.Window, target.Text.c_str());
      if (control.Check != target.Check) SendMessageA(control.Window, BM_SETCHECK, target.Check, 0);
      control.Text = target.Text;
      control.Check = target.Check;
    }
    if (control.Enabled != target.Enabled) EnableWindow(control.Window, target.Enabled);
    control.Enabled = target.Enabled;
    // Visibility changes are only counted here. They follow in one batch of that size, after the
    // contents are set, so that controls appear with their new texts.
    if (control.Visible != target.Visible) ++toggled;
  }
  if (toggled == 0) return;
  HDWP batch = BeginDeferWindowPos(toggled);
  for (std::size_t i = 0; i < count; ++i) {
    ControlState& control = shown[i];
    if (control.Visible == wanted[i].Visible) continue;
    control.Visible = wanted[i].Visible;
    // Nothing but the visibility changes: position, size, order and activation are all left as
    // they are.
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DEFERERASE |
                       (control.Visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    // Each call may return a different handle, so the result replaces the old one. Null means the
    // batch failed, and it must then be neither continued nor ended.
    if (batch != nullptr) batch = DeferWindowPos(batch, control.Window, nullptr, 0, 0, 0, 0, flags);
  }
  if (batch != nullptr) EndDeferWindowPos(batch);
}

// The first control with this id, or null if there is none; the pointer is into the snapshot and
// lasts only as long as that is not resized.
const ControlState* ById(const Snapshot& controls, int id) {
  for (const ControlState& control : controls)
    if (control.Id == id) return &control;
  return nullptr;
}

// The parameter of the dialog procedure. It lives on RunModal's stack, which outlasts the dialog
// because the dialog is modal.
struct Run {
  Floor* Of;
  bool CaptureOnly;
};

void OnOpen(Floor& floor, HWND dialog) {
  // The copy brings along window handles of the dialog PrepareFloor opened, which is gone, or none
  // when loaded from a file. The loop puts in this dialog's windows, which come in the same order
  // since the template is the same.
  floor.Shown = floor.Created;
  const std::vector<HWND> windows = ChildWindows(dialog);
  for (std::size_t i = 0; i < windows.size() && i < floor.Shown.size(); ++i) floor.Shown[i].Window = windows[i];
  Apply(floor.Shown, floor.Opened);
}

// A view change shows its first page; a page change, the page clicked.
void OnTabChanged(Floor& floor, int tabId) {
  const ControlState* views = ById(floor.Shown, floor.ViewTabId);
  const ControlState* pages = ById(floor.Shown, floor.PageTabId);
  if (views == nullptr || pages == nullptr) return;
  // The tab has already moved when TCN_SELCHANGE arrives, so its selection is the new one. A click
  // on view 1 looks up {1, 0}; a click on page 3 there looks up {1, 3}. A pair that was not
  // captured changes nothing.
  const int view = static_cast<int>(SendMessageA(views->Window, TCM_GETCURSEL, 0, 0));
  const int page = tabId == floor.ViewTabId ? 0 : static_cast<int>(SendMessageA(pages->Window, TCM_GETCURSEL, 0, 0));
  auto found = floor.Switched.find({view, page});
  if (found != floor.Switched.end()) Apply(floor.Shown, found->second);
}

INT_PTR CALLBACK FloorProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  Run* run = reinterpret_cast<Run*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG has stored the pointer, and get the
  // default handling.
  if (run == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      if (run->CaptureOnly) {
        run->Of->Created = CaptureControls(dialog);
        // Ended during WM_INITDIALOG, the dialog is never shown: only its freshly created controls
        // are read.
        EndDialog(dialog, 0);
      } else {
        OnOpen(*run->Of, dialog);
      }
      return TRUE;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      // A ViewTabId of 0 marks a floor without tabs to follow.
      if (header->code == TCN_SELCHANGE && run->Of->ViewTabId != 0)
        OnTabChanged(*run->Of, static_cast<int>(header->idFrom));
      return FALSE;
    }
    case WM_COMMAND:
      // Escape and the close box also arrive as IDCANCEL. Other commands are taken without doing
      // anything.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

// The activation context of the DLL's own manifest, made once per module
// as the DLL makes its own (before anything is timed), so that the floor's
// controls are of the same common controls as the real dialog's: version 6,
// whatever this program's manifest says.
HANDLE StylesOf(HMODULE module) {
  static std::map<HMODULE, HANDLE> contexts;
  auto found = contexts.find(module);
  if (found != contexts.end()) return found->second;
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.hModule = module;
  request.lpResourceName = reinterpret_cast<LPCWSTR>(ISOLATIONAWARE_MANIFEST_RESOURCE_ID);
  // A failed attempt is kept as well, as INVALID_HANDLE_VALUE, so it is not repeated; RunModal
  // checks for it.
  return contexts[module] = CreateActCtxW(&request);
}

void RunModal(Floor& floor, HWND owner, bool captureOnly) {
  Run run = {&floor, captureOnly};
  const HANDLE styles = StylesOf(floor.Module);
  ULONG_PTR cookie = 0;
  // The context has to be active while DialogBoxParamA creates the controls, because their classes
  // are looked up then. Without a context the dialog still runs, and only one that was activated
  // is deactivated.
  const bool active = styles != INVALID_HANDLE_VALUE && ActivateActCtx(styles, &cookie);
  DialogBoxParamA(floor.Module, MAKEINTRESOURCEA(floor.Template), owner, FloorProcedure,
                  reinterpret_cast<LPARAM>(&run));
  if (active) DeactivateActCtx(0, cookie);
}

}  // namespace

Snapshot CaptureControls(HWND dialog) {
  Snapshot controls;
  for (HWND window : ChildWindows(dialog)) {
    ControlState control;
    control.Window = window;
    control.Id = GetDlgCtrlID(window);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    control.Class = name;
    // The style bit, not IsWindowVisible: that also asks the parents, and would call every control
    // hidden while the dialog itself is not yet shown, as when Created is captured.
    control.Visible = (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
    control.Enabled = IsWindowEnabled(window) != FALSE;
    ReadItems(control);
    controls.push_back(std::move(control));
  }
  return controls;
}

// Fills Created. Module and Template must be set before, and it has to run again if either
// changes.
void PrepareFloor(Floor& floor, HWND owner) { RunModal(floor, owner, true); }

// Returns only when the dialog is closed.
void RunFloor(Floor& floor, HWND owner) { RunModal(floor, owner, false); }

namespace {

// Strings go with their length first, so that any text (line breaks too)
// reads back as it was.
void PutText(FILE* file, const std::string& text) {
  // "abc" is written as 3:abc and a line break.
  std::fprintf(file, "%zu:", text.size());
  std::fwrite(text.data(), 1, text.size(), file);
  std::fputc('\n', file);
}

bool GetText(FILE* file, std::string& text) {
  std::size_t size = 0;
  // Nothing is skipped after the colon, so a text that begins with a space keeps it. The limit of
  // 1,048,576 bytes stops a damaged length from asking for a huge string.
  if (std::fscanf(file, " %zu:", &size) != 1 || size > (1u << 20)) return false;
  text.resize(size);
  return std::fread(text.data(), 1, size, file) == size && std::fgetc(file) == '\n';
}

// Counts of 100,000 or more are refused before anything is resized to them.
bool GetCount(FILE* file, std::size_t& count) { return std::fscanf(file, " %zu", &count) == 1 && count < 100000; }

// GetSnapshot reads the fields in just this order, so the two must change together. The window
// handle is left out, as it means nothing in another process.
void PutSnapshot(FILE* file, const Snapshot& controls) {
  std::fprintf(file, "%zu\n", controls.size());
  for (const ControlState& control : controls) {
    std::fprintf(file, "%d %d %d %d %d\n", control.Id, control.Visible ? 1 : 0, control.Enabled ? 1 : 0, control.Check,
                 control.Selection);
    PutText(file, control.Class);
    PutText(file, control.Text);
    std::fprintf(file, "%zu\n", control.Items.size());
    for (const std::string& item : control.Items) PutText(file, item);
    std::fprintf(file, "%zu\n", control.Columns.size());
    for (const ListColumn& column : control.Columns) {
      std::fprintf(file, "%d %d\n", column.Width, column.Format);
      PutText(file, column.Text);
    }
    std::fprintf(file, "%zu\n", control.Cells.size());
    for (const std::vector<std::string>& row : control.Cells) {
      std::fprintf(file, "%zu\n", row.size());
      for (const std::string& cell : row) PutText(file, cell);
    }
  }
}

bool GetSnapshot(FILE* file, Snapshot& controls) {
  std::size_t count = 0;
  if (!GetCount(file, count)) return false;
  // The controls start without windows; OnOpen supplies them when the floor runs. On failure the
  // snapshot may be left partly filled.
  controls.assign(count, ControlState());
  for (ControlState& control : controls) {
    int visible = 0, enabled = 0;
    std::size_t items = 0, columns = 0, rows = 0;
    if (std::fscanf(file, " %d %d %d %d %d", &control.Id, &visible, &enabled, &control.Check, &control.Selection) !=
            5 ||
        !GetText(file, control.Class) || !GetText(file, control.Text) || !GetCount(file, items))
      return false;
    control.Visible = visible != 0;
    control.Enabled = enabled != 0;
    control.Items.resize(items);
    for (std::string& item : control.Items)
      if (!GetText(file, item)) return false;
    if (!GetCount(file, columns)) return false;
    control.Columns.resize(columns);
    for (ListColumn& column : control.Columns)
      if (std::fscanf(file, " %d %d", &column.Width, &column.Format) != 2 || !GetText(file, column.Text)) return false;
    if (!GetCount(file, rows)) return false;
    control.Cells.resize(rows);
    for (std::vector<std::string>& row : control.Cells) {
      std::size_t cells = 0;
      if (!GetCount(file, cells)) return false;
      row.resize(cells);
      for (std::string& cell : row)
        if (!GetText(file, cell)) return false;
    }
  }
  return true;
}

}  // namespace

bool SaveOpenedFloor(const Floor& floor, const char* path) {
  // Binary mode, here and when reading: translated line breaks would no longer agree with the
  // lengths written by PutText.
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  PutSnapshot(file, floor.Created);
  PutSnapshot(file, floor.Opened);
  const bool written = std::ferror(file) == 0;
  // fclose comes first so that the file is closed in either case, and its result catches a failure
  // in writing out the last buffer.
  return std::fclose(file) == 0 && written;
}

// Module must be set beforehand. Switched is not in the file, so a floor loaded this way can open
// but has no tab changes to replay.
bool LoadOpenedFloor(Floor& floor, const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  // In the order they were saved: Created first, then Opened, which is not tried if the first
  // fails.
  const bool read = GetSnapshot(file, floor.Created) && GetSnapshot(file, floor.Opened);
  std::fclose(file);
  StylesOf(floor.Module);  // made before the floor is timed, as the DLL's is by its Configure
  return read;
}
