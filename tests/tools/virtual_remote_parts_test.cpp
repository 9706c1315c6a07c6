// The portable parts of the virtual remote: where its buttons go, what their
// tooltips say, and how a session becomes a script that remote-host replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/name_tables.h"
#include "tools/common/remote_layout.h"
#include "tools/remote-host/button_tooltip.h"
#include "tools/remote-host/host_script.h"
#include "tools/remote-host/session_record.h"

namespace {

// Checks the virtual remote without a window, through functions that return rectangles and
// strings. The layout tests first check the table of groups and cells, then the rectangles that
// PlaceRemote and PlaceControlRow compute for given sizes, with Overlap and Inside as the
// geometry. The tooltip test covers how lines are joined and cut. The recording tests feed events
// with fixed tick counts to SessionRecording and give the resulting script to ParseHostScript, so
// that writer and reader are held to the same format.
bool Overlap(const RemoteRect& a, const RemoteRect& b) {
  // The comparisons are strict, so rectangles that only touch do not overlap: one from 0 with
  // width 10 and one from 10 share an edge and no pixel.
  return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height && b.Top < a.Top + a.Height;
}

bool Inside(const RemoteRect& inner, const RemoteRect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Left + inner.Width <= outer.Left + outer.Width &&
         inner.Top + inner.Height <= outer.Top + outer.Height;
}

TEST(RemoteLayout, EveryButtonIsInExactlyOneGroupAtAPlaceOfItsOwn) {
  int seen[ButtonCount] = {};
  for (const RemoteGroup& group : RemoteGroups) {
    ASSERT_LT(group.Panel, RemotePanelCount) << group.Caption;
    // One flag per column and row of the group's grid; a group with more than eight of either
    // needs a larger array.
    bool taken[8][8] = {};
    for (int c = 0; c < group.CellCount; ++c) {
      const RemoteCell& cell = group.Cells[c];
      ASSERT_LT(cell.Button, ButtonCount) << group.Caption;
      ASSERT_LT(cell.Column, group.Columns) << group.Caption << " " << ButtonShortNames[cell.Button];
      ASSERT_LT(cell.Row, group.Rows) << group.Caption << " " << ButtonShortNames[cell.Button];
      EXPECT_FALSE(taken[cell.Column][cell.Row]) << group.Caption << " " << ButtonShortNames[cell.Button];
      taken[cell.Column][cell.Row] = true;
      ++seen[cell.Button];
    }
  }
  for (int b = 0; b < ButtonCount; ++b) EXPECT_EQ(1, seen[b]) << ButtonNames[b];
}

TEST(RemoteLayout, TheGroupsHoldTheButtonsTheirCaptionsName) {
  struct Case {
    const char* Caption;
    std::vector<std::string> ShortNames;  // row by row
  } const cases[] = {
      {"Numbers", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}},
      {"Volume and channel", {"Vol+", "Mute", "Chan+", "Vol-", "Chan-"}},
      {"Transport", {"RW", "Play", "FF", "Rec", "Pause", "Stop"}},
      {"Mouse pad",
       {"DPUL", "DPU", "DPUR", "DPL", "Hand", "DPR", "DPDL", "DPD", "DPDR", "LClk", "RClk", "LDClk", "RDClk"}},
      {"Letters", {"A", "B", "C", "D", "E", "F"}},
  };
  for (const Case& c : cases) {
    const RemoteGroup* found = nullptr;
    for (const RemoteGroup& group : RemoteGroups)
      if (std::string(group.Caption) == c.Caption) found = &group;
    ASSERT_NE(nullptr, found) << c.Caption;
    std::vector<std::string> names;
    // Walks the grid and looks up the cell at each place, so the names come in reading order
    // however the table lists its cells; a place without a cell adds nothing.
    for (int row = 0; row < found->Rows; ++row)
      for (int column = 0; column < found->Columns; ++column)
        for (int i = 0; i < found->CellCount; ++i)
          if (found->Cells[i].Row == row && found->Cells[i].Column == column)
            names.push_back(ButtonShortNames[found->Cells[i].Button]);
    EXPECT_EQ(c.ShortNames, names) << c.Caption;
  }
}

TEST(RemoteLayout, ButtonsSitInsideTheirGroupsAndNothingOverlaps) {
  // Small and large fonts alike.
  for (const RemoteMetrics& m : {RemoteMetrics{44, 24, 4, 18, 8, 8}, RemoteMetrics{90, 40, 6, 30, 12, 10}}) {
    const RemotePlacement placement = PlaceRemote(m);
    for (int g = 0; g < RemoteGroupCount; ++g) {
      const RemoteGroup& group = RemoteGroups[g];
      const RemoteRect& box = placement.Groups[g];
      EXPECT_LE(box.Left + box.Width + m.Margin, placement.Width) << group.Caption;
      EXPECT_LE(box.Top + box.Height + m.Margin, placement.Height) << group.Caption;
      for (int other = g + 1; other < RemoteGroupCount; ++other)
        EXPECT_FALSE(Overlap(box, placement.Groups[other])) << group.Caption << " and " << RemoteGroups[other].Caption;
      for (int c = 0; c < group.CellCount; ++c) {
        const RemoteRect& button = placement.Buttons[group.Cells[c].Button];
        EXPECT_EQ(m.ButtonWidth, button.Width);
        EXPECT_EQ(m.ButtonHeight, button.Height);
        // Below the caption, within the frame.
        const RemoteRect inner{box.Left, box.Top + m.CaptionHeight, box.Width, box.Height - m.CaptionHeight};
        EXPECT_TRUE(Inside(button, inner)) << ButtonShortNames[group.Cells[c].Button];
      }
    }
    // Buttons are compared across groups, not just within one, so a button that strayed into a
    // neighbouring group is found too.
    for (int a = 0; a < ButtonCount; ++a)
      for (int b = a + 1; b < ButtonCount; ++b)
        EXPECT_FALSE(Overlap(placement.Buttons[a], placement.Buttons[b]))
            << ButtonShortNames[a] << " and " << ButtonShortNames[b];
  }
}

TEST(RemoteLayout, TheRowUnderTheButtonsFitsItsControlsSideBySide) {
  struct Case {
    const char* Name;
    RemoteMetrics Metrics;
    int Configure, Clear, Explain, Status, TextHeight;
  } const cases[] = {
      {"small fonts", {44, 25, 4, 19, 8, 8}, 84, 71, 68, 201, 13},
      {"large fonts", {90, 40, 6, 30, 12, 10}, 170, 140, 140, 420, 28},
      // Controls wider than the buttons above: the row, and so the window, widens.
      {"long texts, narrow buttons", {20, 24, 4, 18, 8, 8}, 200, 200, 200, 400, 13},
  };
  for (const Case& c : cases) {
    const RemotePlacement placement = PlaceRemote(c.Metrics);
    const RemoteControlRow row =
        PlaceControlRow(c.Metrics, placement, c.Configure, c.Clear, c.Explain, c.Status, c.TextHeight);
    const RemoteRect controls[] = {row.Configure, row.ClearLog, row.Explain, row.Status};
    // The strip the controls may use: one button high, directly under the placed groups, with a
    // margin left and right. Its width comes from the row, which may be wider than the placement.
    const RemoteRect client{c.Metrics.Margin, placement.Height, row.Width - 2 * c.Metrics.Margin,
                            c.Metrics.ButtonHeight};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(Inside(controls[i], client)) << c.Name << ": control " << i;
      for (int j = i + 1; j < 4; ++j)
        EXPECT_FALSE(Overlap(controls[i], controls[j])) << c.Name << ": " << i << ", " << j;
    }
    // Each as wide as measured, the status line at least, below every button.
    EXPECT_EQ(c.Configure, row.Configure.Width) << c.Name;
    EXPECT_EQ(c.Clear, row.ClearLog.Width) << c.Name;
    EXPECT_EQ(c.Explain, row.Explain.Width) << c.Name;
    // The status line may take up space that is left over, hence at least its measured width,
    // where the other three must match exactly.
    EXPECT_GE(row.Status.Width, c.Status) << c.Name;
    EXPECT_GE(row.Width, placement.Width) << c.Name;
    // One control is enough here: all four were found inside the strip that starts at
    // placement.Height.
    for (const RemoteRect& button : placement.Buttons) EXPECT_FALSE(Overlap(button, row.Explain)) << c.Name;
  }
}

// One event as tick counts in milliseconds: when it came and when it was done. Idle time runs from
// one End to the next Start, so the time an event itself takes does not lengthen the waits.
struct Recorded {
  std::uint32_t Start;
  std::uint32_t End;
  ButtonCode Button;
  ButtonEvent Event;
};

TEST(ButtonTooltip, TheLongNameThenWhatThePlugInSaysTheButtonDoes) {
  EXPECT_EQ("Play", ButtonTooltip(37, {}));  // a plug-in that does not describe its buttons
  EXPECT_EQ("Number 5, in set 0 \"Default\": nothing mapped", ButtonTooltip(5, {"set 0 \"Default\""}));
  EXPECT_EQ("Play, in set 1 \"Media\":\r\nPushed: Press Play/Pause Media.\r\nHeld: Default: Mouse action.",
            ButtonTooltip(37, {"set 1 \"Media\"", "Pushed: Press Play/Pause Media.", "Held: Default: Mouse action."}));
  // A tooltip holds 1023 characters: each line is cut first, then the whole,
  // never inside a UTF-8 character.
  const std::string name(2000, 'n');
  // Each of the four lines is over 2000 characters, so cutting only the whole would leave no room
  // for any but the first.
  const std::string tip = ButtonTooltip(37, {"set 1 \"" + name + "\"", "Pushed: Activate control set \"" + name + "\".",
                                             "Held: " + name, "Released: " + name});
  EXPECT_LE(tip.size(), TooltipCharacters);
  EXPECT_EQ(4u, static_cast<std::size_t>(std::count(tip.begin(), tip.end(), '\n')) + 1);
  EXPECT_NE(std::string::npos, tip.find("...\r\nHeld: "));
  std::string utf8;
  for (int i = 0; i < 200; ++i) utf8 += "\xC3\xA9";
  const std::string cutUtf8 = ButtonTooltip(37, {"set 1", "Pushed: " + utf8});
  ASSERT_GE(cutUtf8.size(), 4u);
  EXPECT_EQ("...", cutUtf8.substr(cutUtf8.size() - 3));
  // 0xC3 opens the two-byte character used here; standing right before the dots, it would have
  // lost its second byte.
  EXPECT_NE('\xC3', cutUtf8[cutUtf8.size() - 4]);  // the last character before "..." is whole
}

// A wait is the idle time less 150: from 1105 to 3000 is 1895, which gives 1745. From 1010 to 1100
// is only 90, so no wait is written. From 0xFFFFFF00 to 0x100 is 512 in unsigned 32-bit
// arithmetic, across the wrap, which gives 362.
TEST(SessionRecording, EventsBecomeScriptLinesWithTheIdleTimeAsWaits) {
  // A click, a hold (its first Held after 500 ms, then every 250 ms), a
  // quick click, and one event across a wrap of the tick count.
  const Recorded session[] = {
      {1000, 1010, 1, EventPushed},
      {1100, 1105, 1, EventReleased},
      {3000, 3001, 31, EventPushed},
      {3501, 3502, 31, EventHeld},
      {3752, 3760, 31, EventHeld},
      {3800, 3801, 31, EventReleased},
      {0xFFFFFF00u, 0xFFFFFF00u, 25, EventPushed},
      {0x00000100u, 0x00000100u, 25, EventReleased},
  };
  SessionRecording recording;
  std::string script;
  for (const Recorded& r : session) {
    script += recording.Event(r.Start, r.Button, r.Event);
    // Event measures from the last Done, so the two have to alternate in this order.
    recording.Done(r.End);
  }
  // After each event the replay settles for 150 ms; a wait holds only the rest.
  EXPECT_EQ(
      "push 1\n"
      "release 1\n"
      "wait 1745\n"
      "push Down\n"
      "wait 350\n"
      "hold Down\n"
      "wait 100\n"
      "hold Down\n"
      "release Down\n"
      "wait 600000\n"  // the longest wait a script holds
      "push Vol+\n"
      "wait 362\n"
      "release Vol+\n",
      script);

  // What was written is a script that remote-host reads back as those events.
  std::vector<HostEvent> events;
  std::string error;
  ASSERT_TRUE(ParseHostScript(script, events, error)) << error;
  // Eight button events and five waits; index 4 is the wait before the first hold, which is at
  // index 5.
  ASSERT_EQ(13u, events.size());
  EXPECT_EQ(HostEventKind::Hold, events[5].Kind);
  EXPECT_EQ(31, events[5].Button);
  EXPECT_EQ(HostEventKind::Wait, events[4].Kind);
  EXPECT_EQ(350u, events[4].Milliseconds);
}

TEST(SessionRecording, AfterARestartTheNextEventHasNoWaitAndCommentsStayComments) {
  SessionRecording recording;
  std::string script = recording.Event(0, 34, EventPushed);
  recording.Done(0);
  // A line break in the text starts a second comment line; without a mark of its own, the parser
  // would meet a bare OK.
  script += SessionRecording::Comment("Configure... here:\nOK");
  // Without this the release would get a wait of 89850, which is 90000 less 150.
  recording.Restart();
  script += recording.Event(90000, 34, EventReleased);
  EXPECT_EQ("push OK\n# Configure... here:\n# OK\nrelease OK\n", script);
  std::vector<HostEvent> events;
  std::string error;
  ASSERT_TRUE(ParseHostScript(script, events, error)) << error;
  // Just the push and the release count; comment lines yield no events.
  EXPECT_EQ(2u, events.size());
}

}  // namespace
