// The main dialog's page arithmetic and the read-back of one row, without
// a window: which entry each row shows, how many rows and pages each view
// has, and what reading a row does to the set, the blank row above all.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "model/control_set.h"
#include "model/entry_timing.h"
#include "model/owned_string.h"
#include "tests/support/action_builders.h"
#include "tests/support/test_allocator.h"
#include "text/action_description.h"
#include "text/name_tables.h"
#include "text/sequence_text.h"
#include "ui/main_page.h"

namespace {

struct PagesCase {
  MainView View;
  std::uint32_t Sequences;
  std::int64_t Entries;
  std::int64_t Pages;
  int RowsOnLastPage;
};

TEST(MainPage, PagesAndRowsOfEachViewForTypicalSizes) {
  const PagesCase cases[] = {
      {MainView::Buttons, 0, 180, 9, 12},     {MainView::Buttons, 300, 180, 9, 12}, {MainView::Sequences, 0, 1, 1, 1},
      {MainView::Sequences, 1, 2, 1, 2},      {MainView::Sequences, 20, 21, 1, 21}, {MainView::Sequences, 21, 22, 2, 1},
      {MainView::Sequences, 300, 301, 15, 7},
  };
  for (const PagesCase& c : cases) {
    SCOPED_TRACE(std::string(c.View == MainView::Buttons ? "Buttons" : "Sequences") + " with " +
                 std::to_string(c.Sequences) + " sequences");
    const std::int64_t entries = EntryCount(c.View, c.Sequences);
    EXPECT_EQ(entries, c.Entries);
    EXPECT_EQ(PageCount(entries), c.Pages);
    for (std::int64_t page = 0; page + 1 < c.Pages; ++page) EXPECT_EQ(RowsShown(entries, page), MainRowsPerPage);
    EXPECT_EQ(RowsShown(entries, c.Pages - 1), c.RowsOnLastPage);
    EXPECT_EQ(RowsShown(entries, c.Pages), 0);
    // The last row of the last page shows the last entry: the blank row in
    // the Sequences view, which is entry Count.
    EXPECT_EQ(RowEntry(c.Pages - 1, c.RowsOnLastPage - 1), entries - 1);
  }
}

TEST(MainPage, ButtonRowsRunButtonByButtonEachWithItsThreeEvents) {
  struct Row {
    std::int64_t Page;
    int Row;
    const char* Label;
  };
  const Row rows[] = {
      {0, 0, " Number 0 Released:"}, {0, 1, " Number 0 Pushed:"},
      {0, 2, " Number 0 Held:"},     {0, 20, " Number 6 Held:"},
      {1, 0, " Number 7 Released:"}, {8, 11, " Guide (RW2+) Held:"}};  // button 59, the last row of page 9
  for (const Row& r : rows) {
    char label[64];
    FormatButtonLabel(RowEntry(r.Page, r.Row), label, sizeof label);
    EXPECT_STREQ(label, r.Label) << "page " << r.Page + 1 << " row " << r.Row;
  }
  EXPECT_EQ(EntryButton(179).Button, 59);
  EXPECT_EQ(EntryButton(179).Event, 2);
  char tiny[5];
  FormatButtonLabel(0, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, " Num");
}

TEST(MainPage, LastVisibleRowCountsFromTheLowestShownCheckBox) {
  bool none[MainRowsPerPage] = {};
  bool seven[MainRowsPerPage] = {};
  bool one[MainRowsPerPage] = {};
  bool full[MainRowsPerPage] = {};
  for (int r = 0; r < 7; ++r) seven[r] = true;
  one[0] = true;
  for (bool& shown : full) shown = true;

  EXPECT_EQ(LastVisibleRow(false, none, false), 20);  // a page before the last is always full
  EXPECT_EQ(LastVisibleRow(false, seven, true), 20);
  EXPECT_EQ(LastVisibleRow(true, seven, false), 6);
  EXPECT_EQ(LastVisibleRow(true, seven, true), 5);
  EXPECT_EQ(LastVisibleRow(true, one, false), 0);
  EXPECT_EQ(LastVisibleRow(true, one, true), -1);  // only the blank row: nothing to read
  EXPECT_EQ(LastVisibleRow(true, none, false), -1);
  EXPECT_EQ(LastVisibleRow(true, full, true), 19);
}

// A set with `count` sequences: sequence i holds button i.
std::unique_ptr<ControlSet> SetWithSequences(std::uint32_t count) {
  std::unique_ptr<ControlSet> set(ControlSet::CreateNamed("Music"));
  for (std::uint32_t i = 0; i < count; ++i) {
    Sequence* sequence = set->Sequences.Append();
    const ButtonCode code = static_cast<ButtonCode>(i % ButtonCount);
    EXPECT_TRUE(sequence->SetButtons(&code, 1));
  }
  return set;
}

TEST(MainPage, ReadingTheBlankRowAppendsASequenceForItsText) {
  auto set = SetWithSequences(2);
  const char* rest = "untouched";
  ASSERT_EQ(ReadRowInto(*set, MainView::Sequences, 2, "play, pause", true, &rest), RowRead::Read);
  EXPECT_EQ(rest, nullptr);
  ASSERT_EQ(set->Sequences.Count, 3u);
  EXPECT_EQ(SequenceText(*set->Sequences.GetItem(2)), "Play,Pause");
  EXPECT_TRUE(set->Sequences.GetItem(2)->Action.IsEnabled());
  EXPECT_EQ(set->Sequences.GetItem(2)->Action.Type, ActionType::NoAction);

  // An empty blank row still becomes a sequence, of length 0, which the
  // next rebuild of the page removes.
  ASSERT_EQ(ReadRowInto(*set, MainView::Sequences, 3, "", false, &rest), RowRead::Read);
  ASSERT_EQ(set->Sequences.Count, 4u);
  EXPECT_EQ(set->Sequences.GetItem(3)->Length, 0u);
  set->Sequences.Compact();
  EXPECT_EQ(set->Sequences.Count, 3u);
}

TEST(MainPage, ABadSequenceTextKeepsButtonsAndFlagAndSaysWhereItFails) {
  auto set = SetWithSequences(2);
  set->Sequences.GetItem(1)->Action.Flags = 0x80;  // a bit the dialog must carry
  const char* text = "Play,Nope,Stop";
  const char* rest = nullptr;
  ASSERT_EQ(ReadRowInto(*set, MainView::Sequences, 1, text, true, &rest), RowRead::BadSequence);
  EXPECT_STREQ(rest, "Nope,Stop");
  EXPECT_EQ(SequenceText(*set->Sequences.GetItem(1)), "1");
  EXPECT_EQ(set->Sequences.GetItem(1)->Action.Flags, 0x80);

  // On the blank row the new sequence stays, empty, as the row's home.
  ASSERT_EQ(ReadRowInto(*set, MainView::Sequences, 2, "x", true, &rest), RowRead::BadSequence);
  EXPECT_STREQ(rest, "x");
  ASSERT_EQ(set->Sequences.Count, 3u);
  EXPECT_EQ(set->Sequences.GetItem(2)->Length, 0u);
  EXPECT_FALSE(set->Sequences.GetItem(2)->Action.IsEnabled());
}

TEST(MainPage, TheCheckBoxSetsOnlyTheEnabledBitInEitherView) {
  auto set = SetWithSequences(1);
  Action& held = set->Keys.GetEntry(5, 2)->Action;
  held.Flags = 0x82;
  const char* rest = nullptr;
  ASSERT_EQ(ReadRowInto(*set, MainView::Buttons, 5 * 3 + 2, nullptr, true, &rest), RowRead::Read);
  EXPECT_EQ(held.Flags, 0x83);
  ASSERT_EQ(ReadRowInto(*set, MainView::Buttons, 5 * 3 + 2, nullptr, false, &rest), RowRead::Read);
  EXPECT_EQ(held.Flags, 0x82);
  EXPECT_EQ(EntryAction(*set, MainView::Buttons, 17), &held);

  set->Sequences.GetItem(0)->Action.Flags = 0x41;
  ASSERT_EQ(ReadRowInto(*set, MainView::Sequences, 0, "0", false, &rest), RowRead::Read);
  EXPECT_EQ(set->Sequences.GetItem(0)->Action.Flags, 0x40);

  EXPECT_EQ(EntryAction(*set, MainView::Sequences, 1), nullptr);  // the blank row
  EXPECT_EQ(ReadRowInto(*set, MainView::Sequences, 5, "0", true, &rest), RowRead::NoEntry);
  EXPECT_EQ(ReadRowInto(*set, MainView::Buttons, 180, nullptr, true, &rest), RowRead::NoEntry);
}

TEST(MainPage, OnlyPushedAndHeldRowsShowTheirTimingAfterTheDescription) {
  ControlSetList sets;
  ASSERT_NE(sets.AddNamed("Default"), nullptr);
  ASSERT_NE(sets.AddNamed("Music"), nullptr);
  Action action;
  MakeSetAction(action, 1, ControlSetMode::Activate);
  action.Flags = ActionEnabled | RunAtReleaseUnlessHeld | RunOncePerPress | WithHeldToLetPass(0, 2);
  struct Case {
    MainView View;
    std::int64_t Entry;
    TimingRow Timing;
    const char* Text;
  } const cases[] = {
      {MainView::Buttons, 3 * 7 + EventPushed, TimingRow::Pushed,
       " Activate control set \"Music\". (on release, unless held)"},
      {MainView::Buttons, 3 * 7 + EventHeld, TimingRow::Held, " Activate control set \"Music\". (once, from 3rd Held)"},
      {MainView::Buttons, 3 * 7 + EventReleased, TimingRow::None, " Activate control set \"Music\"."},
      {MainView::Sequences, 1, TimingRow::None, " Activate control set \"Music\"."},
      {MainView::Buttons, 180, TimingRow::None, " Activate control set \"Music\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entry);
    EXPECT_EQ(RowTiming(c.View, c.Entry), c.Timing);
    char text[ActionDescriptionSize];
    ComposeRowDescription(action, c.View, c.Entry, sets, text, sizeof text);
    EXPECT_STREQ(text, c.Text);
  }
  // Without the bits, exactly the action's description.
  action.Reset(ActionType::WindowMessage);
  action.Window.Message = 16;
  action.Window.LParam = -1;
  action.Flags = ActionEnabled | 0xE0;
  char text[ActionDescriptionSize];
  ComposeRowDescription(action, MainView::Buttons, EventHeld, sets, text, sizeof text);
  EXPECT_STREQ(text, "SendMessage(Window,16,0,-1)");
}

TEST(MainPage, OutOfMemoryChangesNothing) {
  auto set = SetWithSequences(1);
  // Full, so that the next Append must allocate.
  while (set->Sequences.Count < set->Sequences.Capacity) ASSERT_NE(set->Sequences.Append(), nullptr);
  const std::uint32_t count = set->Sequences.Count;
  const char* rest = nullptr;
  FailingAllocator::FailAfter(0);
  const RowRead blank = ReadRowInto(*set, MainView::Sequences, count, "Play", true, &rest);
  const RowRead existing = ReadRowInto(*set, MainView::Sequences, 0, "Play,Stop", false, &rest);
  FailingAllocator::Disarm();
  EXPECT_EQ(blank, RowRead::OutOfMemory);
  EXPECT_EQ(existing, RowRead::OutOfMemory);
  EXPECT_EQ(set->Sequences.Count, count);
  EXPECT_EQ(SequenceText(*set->Sequences.GetItem(0)), "0");
}

TEST(MainPage, TheSequenceErrorQuotesAtMostSixtyCharactersOfTheRest) {
  const std::string sixty(60, 'x');
  struct Case {
    std::string Rest;
    std::string Quoted;
  };
  const Case cases[] = {
      {"", ""},
      {"Nope,Stop", "Nope,Stop"},
      {sixty, sixty},  // exactly the limit stays whole
      {sixty + "y", sixty + "..."},
      {" " + sixty, " " + std::string(59, 'x') + "..."},  // leading blanks are part of the rest
      {std::string(5000, 'z'), std::string(60, 'z') + "..."},
  };
  for (const Case& c : cases) {
    char quote[SequenceQuoteSize];
    std::memset(quote, '#', sizeof quote);
    QuoteSequenceRest(c.Rest.c_str(), quote);
    EXPECT_EQ(std::string(quote), c.Quoted) << "a rest of " << c.Rest.size() << " characters";
  }
}

}  // namespace

TEST(MainPage, ALearnedEventShowsTheRowItWouldRun) {
  const ButtonCode chanUp = ButtonFromShortName("Chan+");
  ASSERT_EQ(chanUp, 23);
  struct Case {
    std::uint32_t Button, Event;
    std::int64_t Entry;  // -1: no row
    int SequenceButton;
  };
  const Case cases[] = {
      {23, EventPushed, 70, 23},  // page 4, row 7
      {23, EventHeld, 71, NoLearnedButton},
      {23, EventReleased, -1, NoLearnedButton},  // every tap ends with one
      {59, EventHeld, 179, NoLearnedButton},     // the last row of page 9
      {0, EventPushed, 1, 0},
      {60, EventPushed, -1, NoLearnedButton},
      {23, 3, -1, NoLearnedButton},
      {0x117, EventPushed, 70, 23},      // the low 8 bits of the button, as dispatch reads it
      {23, 0x101, 70, NoLearnedButton},  // the key map's Pushed, but no push for the sequences
      {23, 0x10001, 70, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.Button << ", event " << c.Event);
    EXPECT_EQ(LearnedEntry(c.Button, c.Event), c.Entry);
    EXPECT_EQ(LearnedSequenceButton(c.Button, c.Event), c.SequenceButton);
  }
  EXPECT_EQ(EntryPage(70), 3);
  EXPECT_EQ(EntryRow(70), 7);
  EXPECT_EQ(EntryPage(179), 8);
  EXPECT_EQ(EntryRow(179), 11);
  EXPECT_EQ(RowEntry(EntryPage(179), EntryRow(179)), 179);
}

TEST(MainPage, ALearnedPushJoinsTheSequenceTextAsTypingWould) {
  struct Case {
    const char* Text;
    const char* Joined;
    const char* Buttons;  // what the text then reads as
  };
  const Case cases[] = {
      {"", "Chan+", "Chan+"},
      {"   ", "Chan+", "Chan+"},  // blanks alone stand for nothing
      {"Play", "Play,Chan+", "Play,Chan+"},
      {"Play,", "Play,Chan+", "Play,Chan+"},  // the comma typed already
      {"Play, ", "Play, Chan+", "Play,Chan+"},
      {"Play ", "Play ,Chan+", "Play,Chan+"},
      {"Nope", "Nope,Chan+", nullptr},  // a faulty text stays the user's to mend
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    char* joined = AppendLearnedButton(c.Text, 23);
    ASSERT_NE(joined, nullptr);
    EXPECT_STREQ(joined, c.Joined);
    auto set = SetWithSequences(1);
    Sequence& sequence = *set->Sequences.GetItem(0);
    const char* failed = ParseSequence(sequence, joined);
    if (c.Buttons == nullptr) {
      EXPECT_NE(failed, nullptr);
    } else {
      EXPECT_EQ(failed, nullptr);
      EXPECT_EQ(SequenceText(sequence), c.Buttons);
    }
    ReleaseString(joined);
  }
  FailingAllocator::FailAfter(0);
  char* none = AppendLearnedButton("Play", 23);
  FailingAllocator::Disarm();
  EXPECT_EQ(none, nullptr);
}

// A row's action list selects a known type's own position and nothing for a
// type the dialog does not know, whatever the row showed before.
TEST(MainPage, AnUnknownActionTypeSelectsNoPosition) {
  EXPECT_EQ(ActionTypePosition(ActionType::NoAction), 0);
  EXPECT_EQ(ActionTypePosition(ActionType::WindowMessage), 5);
  for (int stored : {6, 7, 200, 255}) EXPECT_EQ(ActionTypePosition(static_cast<ActionType>(stored)), -1) << stored;
}
