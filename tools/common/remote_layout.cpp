#include "tools/common/remote_layout.h"

namespace {

// Button codes by their names, so that the groups read like the remote.
enum : ButtonCode {
  Hand = 10,
  LeftClick,
  RightClick,
  LeftDoubleClick,
  RightDoubleClick,
  PadRight,
  PadUp,
  PadLeft,
  PadDown,
  PadUpRight,
  PadDownRight,
  PadUpLeft,
  PadDownLeft,
  ChannelUp,
  ChannelDown,
  VolumeUp,
  VolumeDown,
  Mute,
  Menu,
  Check,
  Up,
  Down,
  Left,
  Right,
  Ok,
  FastForward,
  Rewind,
  Play,
  Pause,
  Stop,
  Record,
  Stopwatch,
  A,
  B,
  C,
  D,
  E,
  F,
  Resize,
  Web,
  Help,
  Info,
  Power,
  Book,
  Ati,
  Tv,
  Tv2,
  Fm,
  Dvd,
  Guide,
};

constexpr RemoteCell Sources[] = {
    {Power, 0, 0}, {Tv, 1, 0}, {Tv2, 2, 0}, {Fm, 0, 1}, {Dvd, 1, 1}, {Ati, 2, 1}, {Guide, 1, 2},
};
constexpr RemoteCell Numbers[] = {
    {1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 0, 1}, {5, 1, 1}, {6, 2, 1}, {7, 0, 2}, {8, 1, 2}, {9, 2, 2}, {0, 1, 3},
};
// The pad's eight directions around Hand, and the clicks below it: left
// ones on the left, right ones on the right, as on a mouse.
constexpr RemoteCell MousePad[] = {
    {PadUpLeft, 0, 0},  {PadUp, 1, 0},           {PadUpRight, 2, 0},       {PadLeft, 0, 1},      {Hand, 1, 1},
    {PadRight, 2, 1},   {PadDownLeft, 0, 2},     {PadDown, 1, 2},          {PadDownRight, 2, 2}, {LeftClick, 0, 3},
    {RightClick, 2, 3}, {LeftDoubleClick, 0, 4}, {RightDoubleClick, 2, 4},
};
constexpr RemoteCell Navigation[] = {
    {Menu, 0, 0}, {Up, 1, 0}, {Check, 2, 0}, {Left, 0, 1}, {Ok, 1, 1}, {Right, 2, 1}, {Down, 1, 2},
};
constexpr RemoteCell VolumeChannel[] = {
    {VolumeUp, 0, 0}, {Mute, 1, 0}, {ChannelUp, 2, 0}, {VolumeDown, 0, 1}, {ChannelDown, 2, 1},
};
constexpr RemoteCell Transport[] = {
    {Rewind, 0, 0}, {Play, 1, 0}, {FastForward, 2, 0}, {Record, 0, 1}, {Pause, 1, 1}, {Stop, 2, 1},
};
constexpr RemoteCell Letters[] = {
    {A, 0, 0}, {B, 1, 0}, {C, 2, 0}, {D, 0, 1}, {E, 1, 1}, {F, 2, 1},
};
constexpr RemoteCell More[] = {
    {Book, 0, 0}, {Web, 1, 0}, {Help, 2, 0}, {Info, 0, 1}, {Resize, 1, 1}, {Stopwatch, 2, 1},
};

template <std::size_t N>
constexpr RemoteGroup Group(const char* caption, std::uint8_t panel, std::uint8_t rows, const RemoteCell (&cells)[N]) {
  return RemoteGroup{caption, panel, 3, rows, cells, static_cast<std::uint8_t>(N)};
}

}  // namespace

const RemoteGroup RemoteGroups[RemoteGroupCount] = {
    Group("Power and sources", 0, 3, Sources),
    Group("Numbers", 0, 4, Numbers),
    Group("Mouse pad", 1, 5, MousePad),
    Group("Navigation", 1, 3, Navigation),
    Group("Volume and channel", 2, 2, VolumeChannel),
    Group("Transport", 2, 2, Transport),
    Group("Letters", 2, 2, Letters),
    Group("More", 2, 2, More),
};

RemotePlacement PlaceRemote(const RemoteMetrics& m) {
  RemotePlacement placement{};
  int panelWidth[RemotePanelCount] = {};
  for (const RemoteGroup& group : RemoteGroups) {
    const int width = 2 * m.Padding + group.Columns * m.ButtonWidth + (group.Columns - 1) * m.Gap;
    if (width > panelWidth[group.Panel]) panelWidth[group.Panel] = width;
  }
  int panelLeft[RemotePanelCount];
  int panelBottom[RemotePanelCount];
  int left = m.Margin;
  for (int panel = 0; panel < RemotePanelCount; ++panel) {
    panelLeft[panel] = left;
    panelBottom[panel] = m.Margin;
    left += panelWidth[panel] + m.Gap;
  }
  placement.Width = left - m.Gap + m.Margin;
  for (int g = 0; g < RemoteGroupCount; ++g) {
    const RemoteGroup& group = RemoteGroups[g];
    const int top = panelBottom[group.Panel];
    const int height = m.CaptionHeight + group.Rows * m.ButtonHeight + (group.Rows - 1) * m.Gap + m.Padding;
    placement.Groups[g] = RemoteRect{panelLeft[group.Panel], top, panelWidth[group.Panel], height};
    // The grid sits in the middle of a group that its panel made wider.
    const int gridWidth = group.Columns * m.ButtonWidth + (group.Columns - 1) * m.Gap;
    const int gridLeft = panelLeft[group.Panel] + (panelWidth[group.Panel] - gridWidth) / 2;
    for (int c = 0; c < group.CellCount; ++c) {
      const RemoteCell& cell = group.Cells[c];
      placement.Buttons[cell.Button] =
          RemoteRect{gridLeft + cell.Column * (m.ButtonWidth + m.Gap),
                     top + m.CaptionHeight + cell.Row * (m.ButtonHeight + m.Gap), m.ButtonWidth, m.ButtonHeight};
    }
    panelBottom[group.Panel] = top + height + m.Gap;
  }
  placement.Height = 0;
  for (int panel = 0; panel < RemotePanelCount; ++panel)
    if (panelBottom[panel] - m.Gap + m.Margin > placement.Height)
      placement.Height = panelBottom[panel] - m.Gap + m.Margin;
  return placement;
}

RemoteControlRow PlaceControlRow(const RemoteMetrics& m, const RemotePlacement& placement, int configureWidth,
                                 int clearWidth, int explainWidth, int statusMinimum, int textHeight) {
  RemoteControlRow row{};
  const int top = placement.Height;
  row.Configure = RemoteRect{m.Margin, top, configureWidth, m.ButtonHeight};
  row.ClearLog = RemoteRect{row.Configure.Left + configureWidth + 2 * m.Gap, top, clearWidth, m.ButtonHeight};
  // A wider gap after the push buttons, before controls of another kind.
  row.Explain = RemoteRect{row.ClearLog.Left + clearWidth + 4 * m.Gap, top, explainWidth, m.ButtonHeight};
  const int statusLeft = row.Explain.Left + explainWidth + 4 * m.Gap;
  row.Width = placement.Width;
  if (statusLeft + statusMinimum + m.Margin > row.Width) row.Width = statusLeft + statusMinimum + m.Margin;
  row.Status =
      RemoteRect{statusLeft, top + (m.ButtonHeight - textHeight) / 2, row.Width - statusLeft - m.Margin, textHeight};
  return row;
}
