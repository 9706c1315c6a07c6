// Where the remote's 60 buttons go: in groups like those of a real remote,
// each group a small grid, the groups in three columns. The virtual remote
// places its buttons by it, and cfgtool's sheet draws the same remote.
// Portable, so that the arrangement is checked without a window.
#pragma once

#include <cstdint>

#include "model/buttons.h"

struct RemoteCell {
  ButtonCode Button;
  std::uint8_t Column;
  std::uint8_t Row;
};

struct RemoteGroup {
  const char* Caption;
  std::uint8_t Panel;  // which of the columns of groups, left to right
  std::uint8_t Columns;
  std::uint8_t Rows;
  const RemoteCell* Cells;
  std::uint8_t CellCount;
};

constexpr int RemoteGroupCount = 8;
constexpr int RemotePanelCount = 3;
extern const RemoteGroup RemoteGroups[RemoteGroupCount];

struct RemoteRect {
  int Left;
  int Top;
  int Width;
  int Height;
};

// Pixel sizes the window measured from its font.
struct RemoteMetrics {
  int ButtonWidth;
  int ButtonHeight;
  int Gap;            // between buttons, and between groups
  int CaptionHeight;  // a group box's caption above its first row
  int Padding;        // inside a group box, left, right and below
  int Margin;         // around everything
};

struct RemotePlacement {
  RemoteRect Groups[RemoteGroupCount];
  RemoteRect Buttons[ButtonCount];  // indexed by button code
  int Width;                        // of everything, margins included
  int Height;
};

// Stacks each panel's groups top to bottom, panels side by side, every
// group of a panel as wide as the widest.
RemotePlacement PlaceRemote(const RemoteMetrics& metrics);

// The row under the buttons: "Configure...", "Clear log", the "Explain"
// check box, then the status line, which takes the rest of the width.
struct RemoteControlRow {
  RemoteRect Configure;
  RemoteRect ClearLog;
  RemoteRect Explain;
  RemoteRect Status;
  int Width;  // of the window's client area: the buttons' width, or more when the row needs it
};

// Widths are measured from the font: each control's text with room around
// it, and `statusMinimum` the part of the status line that must be seen
// whole (a recording's path after it may be cut). The row sits at the top
// `placement.Height`, one button high; the status line, `textHeight` high,
// is centred in it.
RemoteControlRow PlaceControlRow(const RemoteMetrics& metrics, const RemotePlacement& placement, int configureWidth,
                                 int clearWidth, int explainWidth, int statusMinimum, int textHeight);
