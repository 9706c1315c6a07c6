// The floor a dialog is measured against: the same template, taken from the
// real Tobrelfin.dll, run by a procedure that sets exactly what the real
// dialog showed (texts, checks, list entries, list-view rows, tab items,
// shown and enabled controls), read from the real dialog beforehand, and at
// a tab change only what changes. It reaches its controls through handles
// collected once, and hides and shows in one batch that defers the erase:
// the cheapest way known here to make the same changes on the same windows.
// It runs in the DLL's own manifest context, as Configure runs the real
// dialogs, so that its controls are the same common controls (version 6).
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

struct ListColumn {
  std::string Text;
  int Width = 0, Format = 0;
};

// One direct child of a dialog as it shows.
struct ControlState {
  HWND Window = nullptr;
  int Id = 0;
  std::string Class, Text;
  bool Visible = false, Enabled = false;
  int Check = 0, Selection = -1;
  std::vector<std::string> Items;               // a combo box's entries, a tab control's items
  std::vector<ListColumn> Columns;              // a list view's
  std::vector<std::vector<std::string>> Cells;  // a list view's rows
};
using Snapshot = std::vector<ControlState>;

// Every direct child of `dialog`, in creation order.
Snapshot CaptureControls(HWND dialog);

struct Floor {
  HMODULE Module = nullptr;
  int Template = 0;
  Snapshot Created;  // the template as created, before its procedure ran
  Snapshot Opened;   // what the real dialog showed once opened
  // A main dialog's states after a tab change, by (view tab, pages tab).
  std::map<std::pair<int, int>, Snapshot> Switched;
  int ViewTabId = 0, PageTabId = 0;  // 0: no tab changes
  Snapshot Shown;                    // what the floor shows now
};

// Opens the template once to read it as created (Floor::Created).
void PrepareFloor(Floor& floor, HWND owner);
// Runs the floor modally, owned by `owner`; IDOK, IDCANCEL and the close box
// end it.
void RunFloor(Floor& floor, HWND owner);

// What a floor needs to open (its template as created and what it shows),
// written to a file and read back in another process: a floor run first in
// a fresh process must not have opened its template before.
bool SaveOpenedFloor(const Floor& floor, const char* path);
bool LoadOpenedFloor(Floor& floor, const char* path);
