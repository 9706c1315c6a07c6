// What a button does in a set, as the sheet and the virtual remote's tooltip
// word it: each event's entry as HandleKey would run it, the default set's
// where the set passes the event on, and the quoted names found again.
#include <gtest/gtest.h>

#include <string>

#include "model/entry_timing.h"
#include "model/owned_string.h"
#include "tests/support/action_builders.h"
#include "tests/support/fake_desktop.h"
#include "text/button_words.h"

namespace {

constexpr ButtonCode Play = 37;

class ButtonWordsTest : public ::testing::Test {
 protected:
  // 0 "Default" and 1 "Games".
  void SetUp() override {
    FakeDesktop::Reset();
    ASSERT_NE(sets_.AddNamed("Default"), nullptr);
    ASSERT_NE(sets_.AddNamed("Games"), nullptr);
  }
  void TearDown() override { FakeDesktop::Reset(); }

  Action& At(std::int32_t set, ButtonEvent event, ButtonCode button = Play) {
    return sets_.GetItem(set)->Keys.GetEntry(button, event)->Action;
  }
  void Keys(std::int32_t set, ButtonEvent event, std::uint8_t key, bool enabled = true) {
    Action& action = At(set, event);
    action.Reset(ActionType::UseKeyboard);
    action.Keys.VirtualKey = key;
    if (enabled) action.Flags |= ActionEnabled;
  }
  std::string Text(std::int32_t set) { return ButtonWordsText(DescribeButton(sets_, set, Play)); }

  ControlSetList sets_;
};

TEST_F(ButtonWordsTest, EachEventTellsTheEntryThatRunsPushedFirst) {
  Keys(1, EventReleased, 0x41);
  Keys(1, EventPushed, 0x42);
  Keys(1, EventHeld, 0x43);
  EXPECT_EQ("Pushed: Press B.\nHeld: Press C.\nReleased: Press A.\n", Text(1));
  // Nothing mapped: no line at all, in any set.
  EXPECT_EQ("", Text(0));
  EXPECT_EQ(0, DescribeButton(sets_, 1, 60).Count);
  EXPECT_EQ(0, DescribeButton(sets_, 2, Play).Count);
}

// The rows: what set 1's entry holds, what the default set's holds, and the
// line HandleKey's outcome gives for set 1.
TEST_F(ButtonWordsTest, ASetThatPassesTheEventOnShowsWhatTheDefaultSetDoes) {
  struct Case {
    const char* What;
    void (*Arrange)(Action& own);
    bool DefaultMapped;
    const char* Expected;
  };
  const Case cases[] = {
      {"own entry enabled", [](Action& a) { a.Reset(ActionType::UseMouse), a.Flags |= ActionEnabled; }, true,
       "Pushed: Mouse action.\n"},
      {"own entry disabled, however it is filled", [](Action& a) { a.Reset(ActionType::UseMouse); }, true,
       "Pushed: Default: Press Z.\n"},
      {"an enabled No Action hides the default's",
       [](Action& a) { a.Reset(ActionType::NoAction), a.Flags |= ActionEnabled; }, true,
       "Pushed: This button event will be do nothing.\n"},
      {"a type only a damaged file holds",
       [](Action& a) { a.Type = static_cast<ActionType>(9), a.Flags |= ActionEnabled; }, true,
       "Pushed: Default: Press Z.\n"},
      {"the same, the default unmapped: shown as it is",
       [](Action& a) { a.Type = static_cast<ActionType>(9), a.Flags |= ActionEnabled; }, false, "Pushed: Error\n"},
      {"a deferral to no set",
       [](Action& a) { MakeSetAction(a, 7, ControlSetMode::DeferTo), a.Flags |= ActionEnabled; }, true,
       "Pushed: Default: Press Z.\n"},
      {"a set mode only a damaged file holds",
       [](Action& a) { MakeSetAction(a, 0, static_cast<ControlSetMode>(3)), a.Flags |= ActionEnabled; }, true,
       "Pushed: Default: Press Z.\n"},
      {"a deferral to a set that exists runs there",
       [](Action& a) { MakeSetAction(a, 0, ControlSetMode::DeferTo), a.Flags |= ActionEnabled; }, true,
       "Pushed: Defer action to control set \"Default\".\n"},
      {"disabled, the default unmapped: nothing", [](Action&) {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    At(1, EventPushed).Destroy();
    At(0, EventPushed).Destroy();
    c.Arrange(At(1, EventPushed));
    if (c.DefaultMapped) Keys(0, EventPushed, 0x5A);
    EXPECT_EQ(c.Expected, Text(1));
  }
  // The default set itself falls back on nothing.
  At(0, EventPushed).Flags &= static_cast<std::uint8_t>(~ActionEnabled);
  EXPECT_EQ("", Text(0));
}

TEST_F(ButtonWordsTest, TheQuotedNameIsFoundWholeHoweverLong) {
  const std::string longName(1500, 'n');
  ASSERT_TRUE(sets_.GetItem(1)->Rename(longName.c_str()));
  MakeSetAction(At(0, EventPushed), 1, ControlSetMode::Activate);
  At(0, EventPushed).Flags |= ActionEnabled;
  OwnedAction program;
  MakeProgramAction(program.Value, "C:\\Tools\\play er.exe", nullptr, nullptr, 1);

  const ButtonWords words = DescribeButton(sets_, 0, Play);
  ASSERT_EQ(1, words.Count);
  const DescriptionWords& named = words.Events[0].Description;
  EXPECT_EQ("Activate control set \"" + longName + "\".", named.Text);  // not cut at the dialogs' 1023
  EXPECT_EQ(longName, named.Text.substr(named.QuotedBegin, named.QuotedLength));

  const DescriptionWords run = DescribeWholeAction(program.Value, sets_);
  EXPECT_EQ("Execute \"play er.exe\".", run.Text);
  EXPECT_EQ("play er.exe", run.Text.substr(run.QuotedBegin, run.QuotedLength));
  // What quotes nothing of the configuration marks nothing.
  Action keys;
  keys.Reset(ActionType::UseKeyboard);
  keys.Keys.VirtualKey = 0x22;  // "Page Down" holds no quotation mark either
  EXPECT_EQ(0u, DescribeWholeAction(keys, sets_).QuotedLength);
  Action unnamed;
  ASSERT_NE(sets_.AddNamed(nullptr), nullptr);
  MakeSetAction(unnamed, 2, ControlSetMode::DeferTo);
  EXPECT_EQ("Defer action to control set \"\".", DescribeWholeAction(unnamed, sets_).Text);
  EXPECT_EQ(0u, DescribeWholeAction(unnamed, sets_).QuotedLength);
}

TEST_F(ButtonWordsTest, TimingWordsStandBesideTheirEvent) {
  EventWords held;
  held.Event = EventHeld;
  held.Description.Text = "Press F5.";
  EXPECT_EQ("Held", EventLabel(held));
  held.Timing = "from 2nd Held";
  held.FromDefault = true;
  EXPECT_EQ("Held (from 2nd Held)", EventLabel(held));
  EXPECT_EQ("Default: Press F5.", EventAction(held));
}

// The words of each entry's timing, with the entry that runs: a tap of the
// set's own even when it would pass its release on, a timed Held entry of
// the default set where the set has none.
TEST_F(ButtonWordsTest, EachEventCarriesTheTimingOfTheEntryThatRuns) {
  MakeSetAction(At(1, EventPushed), 7, ControlSetMode::DeferTo);  // to no set
  At(1, EventPushed).Flags = ActionEnabled | RunAtReleaseUnlessHeld;
  Keys(0, EventPushed, 0x74);
  Keys(0, EventHeld, 0x74);
  At(0, EventHeld).Flags |= RunOncePerPress | WithHeldToLetPass(0, 1);
  Keys(1, EventReleased, 0x41);
  At(1, EventReleased).Flags |= RunAtReleaseUnlessHeld;  // nothing on a Released entry
  EXPECT_EQ(
      "Pushed (on release, unless held): Invalid control set.\n"
      "Held (once, from 2nd Held): Default: Press F5.\n"
      "Released: Press A.\n",
      Text(1));
  EXPECT_EQ("on release, unless held", EntryTimingWords(sets_.GetItem(1)->Keys, Play, EventPushed));
  EXPECT_EQ("", EntryTimingWords(sets_.GetItem(1)->Keys, Play, EventReleased));
  EXPECT_EQ("", EntryTimingWords(sets_.GetItem(1)->Keys, ButtonCount, EventPushed));
}

}  // namespace
