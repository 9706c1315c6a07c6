// Small typed helpers for the controls of the dialogs, so that a dialog
// reads as what it does rather than as a row of SendMessage calls. Indexes
// are ints with -1 for none; a control that refuses an insertion gives -1.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

// --- Any control --------------------------------------------------------

// The whole text of control `id` of `dialog`, of any length, as a new string
// the caller owns and releases with ReleaseString. An empty or missing
// control gives an empty string; null only when memory runs out.
char* GetControlText(HWND dialog, int id);
// The same for a control at hand.
char* GetWindowTextCopy(HWND control);

inline void SetControlText(HWND dialog, int id, const char* text) {
  SetDlgItemTextA(dialog, id, text != nullptr ? text : "");
}

// Shows or hides control `id`. Whether it is shown is its own WS_VISIBLE
// style, which holds also while the dialog itself is not yet visible.
inline void ShowControl(HWND dialog, int id, bool shown) {
  if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, shown ? SW_SHOWNA : SW_HIDE);
}
// Where `child` lies in the client area of `parent`.
inline RECT ChildRect(HWND parent, HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}
// A size given in pixels of a 96-DPI screen, in pixels of the screen that
// `window` is shown on: 150 % of it at 144 DPI, twice it at 192.
int ScaledPixels(HWND window, int pixelsAt96);

// Stops a control from drawing (and measuring itself) while it is filled, and
// lets it again; a control let draw again paints itself whole.
inline void SetRedraw(HWND control, bool on) { SendMessageA(control, WM_SETREDRAW, on ? TRUE : FALSE, 0); }
inline bool IsControlShown(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Whether a control has its own WS_VISIBLE style.
inline bool IsWindowShown(HWND control) {
  return control != nullptr && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Hides and shows controls in one batch, each only when that changes it. One
// move of them all, with the erase of what they uncover deferred to the
// dialog's next paint: hidden one at a time, Wine erased the dialog once for
// each.
class ShowBatch {
 public:
  ShowBatch() = default;
  ShowBatch(const ShowBatch&) = delete;
  ShowBatch& operator=(const ShowBatch&) = delete;
  void Show(HWND control, bool shown) {
    if (control != nullptr && IsWindowShown(control) != shown && count_ < MaxControls)
      changes_[count_++] = {control, shown};
  }
  void Apply();

 private:
  static constexpr int MaxControls = 160;
  struct Change {
    HWND Control;
    bool Shown;
  };
  Change changes_[MaxControls] = {};
  int count_ = 0;
};

// --- Changing only what differs ----------------------------------------
// Under Wine every change of a shown control paints it at once: a dialog
// that refills its controls (a page switch) changes only what differs.

// Sets the text of `control` unless it shows `text` already (null: empty).
void SetTextIfChanged(HWND control, const char* text);

// --- Check boxes --------------------------------------------------------

inline bool IsButtonChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
inline void SetButtonChecked(HWND button, bool checked) {
  SendMessageA(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

inline void SetCheckedIfChanged(HWND button, bool checked) {
  if (IsButtonChecked(button) != checked) SetButtonChecked(button, checked);
}

inline bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline void SetChecked(HWND dialog, int id, bool checked) {
  CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

// --- Combo boxes (drop-down lists) --------------------------------------

// Appends a string to a combo box; its index, or -1 when the box refused it.
inline int ComboAddString(HWND combo, const char* text) {
  const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
  return (index == CB_ERR || index == CB_ERRSPACE) ? -1 : static_cast<int>(index);
}

// Removes entry `index`; false when there is none.
inline bool ComboDeleteString(HWND combo, int index) {
  return SendMessageA(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0) != CB_ERR;
}

inline int ComboCount(HWND combo) {
  const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  return count == CB_ERR ? 0 : static_cast<int>(count);
}

// The selected index, or -1 when nothing is selected.
inline int ComboGetSelection(HWND combo) {
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

// Selects an index; -1 clears the selection. False for an index out of range.
// Raises no notification.
inline bool ComboSetSelection(HWND combo, int index) {
  const LRESULT result = SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  return index == -1 || result != CB_ERR;
}

inline void ComboSelectIfChanged(HWND combo, int index) {
  if (ComboGetSelection(combo) != index) ComboSetSelection(combo, index);
}

inline void ComboClear(HWND combo) { SendMessageA(combo, CB_RESETCONTENT, 0, 0); }

// --- Tab controls -------------------------------------------------------

inline int TabCount(HWND tab) { return static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0)); }

// The selected item, or -1.
inline int TabGetSelection(HWND tab) { return static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0)); }

// Selects an item without raising TCN_SELCHANGING or TCN_SELCHANGE.
inline void TabSetSelection(HWND tab, int index) { SendMessageA(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0); }

// Appends an item with the given text; its index, or -1.
inline int TabAppend(HWND tab, const char* text) {
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(text);
  return static_cast<int>(
      SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(TabCount(tab)), reinterpret_cast<LPARAM>(&item)));
}

inline bool TabDelete(HWND tab, int index) {
  return SendMessageA(tab, TCM_DELETEITEM, static_cast<WPARAM>(index), 0) != FALSE;
}

// --- List views (report view) -------------------------------------------

// Adds column `column` with a header text, a width in pixels (see
// ScaledPixels) and an alignment (LVCFMT_LEFT, LVCFMT_CENTER or
// LVCFMT_RIGHT); its index, or -1.
inline int ListViewInsertColumn(HWND listView, int column, const char* text, int width, int format = LVCFMT_LEFT) {
  LVCOLUMNA item = {};
  item.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  item.fmt = format;
  item.pszText = const_cast<char*>(text);
  item.cx = width;
  item.iSubItem = column;
  return static_cast<int>(
      SendMessageA(listView, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)));
}

inline int ListViewRowCount(HWND listView) { return static_cast<int>(SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0)); }

// Reserves room for `count` rows ahead of a long fill, so that the list does
// not grow its storage row by row.
inline void ListViewReserveRows(HWND listView, int count) {
  SendMessageA(listView, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
}

// Inserts a row at `row` (at the end when `row` is negative or past the end)
// with `text` in its first column; the new row's index, or -1.
inline int ListViewInsertRow(HWND listView, int row, const char* text) {
  LVITEMA item = {};
  item.mask = LVIF_TEXT;
  item.iItem = (row < 0 || row > ListViewRowCount(listView)) ? ListViewRowCount(listView) : row;
  item.pszText = const_cast<char*>(text != nullptr ? text : "");
  return static_cast<int>(SendMessageA(listView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

// Sets the text of one cell; false when the row does not exist.
inline bool ListViewSetCell(HWND listView, int row, int column, const char* text) {
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text != nullptr ? text : "");
  return SendMessageA(listView, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != FALSE;
}

// The whole text of one cell as a new string the caller releases with
// ReleaseString; empty for a missing cell, null only when memory runs out.
char* ListViewGetCell(HWND listView, int row, int column);

inline bool ListViewDeleteRow(HWND listView, int row) {
  return SendMessageA(listView, LVM_DELETEITEM, static_cast<WPARAM>(row), 0) != FALSE;
}

inline void ListViewClear(HWND listView) { SendMessageA(listView, LVM_DELETEALLITEMS, 0, 0); }

// The first selected row at or after `start`, or -1.
inline int FirstSelectedRow(HWND listView, int start) {
  return static_cast<int>(SendMessageA(listView, LVM_GETNEXTITEM, static_cast<WPARAM>(start - 1), LVNI_SELECTED));
}

// Makes `row` the one selected (and focused) row.
inline void ListViewSelectRow(HWND listView, int row) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  SendMessageA(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(listView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// --- Messages and refusals ---------------------------------------------

// A modal message box owned by `owner`, captioned "Tobrelfin", with an OK
// button and `icon` (MB_ICONERROR, MB_ICONINFORMATION, ...). `text` is
// UTF-8 and shown through the wide call, so that a path of any folder name
// reads as it is (bytes that are not UTF-8 show as replacement characters);
// through the code page's call only when memory for the wide text runs out.
void ShowUtf8Message(HWND owner, const char* text, UINT icon);
// The same with the buttons and icon of `flags` (MB_YESNO | ...): the
// button pressed (IDYES, ...).
int AskUtf8Message(HWND owner, const char* text, UINT flags);

// Refuses the user's input: a modal message box owned by `dialog` with the
// error icon and an OK button, then the keyboard focus on control `focus`
// (0: left where it was). Every dialog refuses input this way.
void RefuseInput(HWND dialog, const char* text, const char* caption, int focus = 0);

// The refusal for a step that ran out of memory: "Not enough memory.".
void RefuseOutOfMemory(HWND dialog);
