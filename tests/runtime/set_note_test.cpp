// Which changes ask for the note of a set change: the active set becoming
// another set, by any cause, and nothing else; and what the explanation
// says of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugin/press_explanation.h"
#include "runtime/dispatch.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

using Notes = std::vector<std::string>;

// Sets 0 Default, 1 Media, 2 Games, Media active, notes on for 2 s. In the
// default set (the fallback of the others), Number 1 activates Games,
// Number 2 Media, Number 3 a set that does not exist, Number 4 by focus,
// Number 5 defers to Games (whose Number 5 does nothing).
class SetNote : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Media", "Games"}, 1);
    Map(1, 2, ControlSetMode::Activate);
    Map(2, 1, ControlSetMode::Activate);
    Map(3, 9, ControlSetMode::Activate);
    Map(4, 0, ControlSetMode::ActivateByFocus);
    Map(5, 2, ControlSetMode::DeferTo);
    Enable(Entry(2, 5, EventPushed).Action);
    LiveSets.Settings.NoteOnSetChange = true;
    LiveSets.Settings.NoteDurationMs = 2000;
    ASSERT_NE(LiveSets.Processes.Add("game.exe", 2), nullptr);
    FakeDesktop::State& desktop = FakeDesktop::Get();
    desktop.WindowProcesses[FocusWindow] = 42;
    desktop.Processes[42] = {true, true, "\\Device\\HarddiskVolume2\\Games\\game.exe"};
  }

  void Map(ButtonCode button, std::int32_t set, ControlSetMode mode) {
    Action& action = Entry(0, button, EventPushed).Action;
    MakeSetAction(action, set, mode);
    Enable(action);
  }

  // The notes a push of `button` handed over.
  Notes Push(ButtonCode button) {
    FakeDesktop::Get().Notes.clear();
    HandleKey(0, button, EventPushed);
    return FakeDesktop::Get().Notes;
  }

  // The explanation's last line.
  static std::string LastLine() {
    char text[4096];
    ExplainLastPress(text, sizeof text);
    std::string lines = text;
    lines.pop_back();
    return lines.substr(lines.rfind('\n') + 1);
  }
};

TEST_F(SetNote, OnlyAChangeToAnotherSetAsksForANote) {
  struct Case {
    const char* What;
    std::function<void(SetNote&)> Arrange;
    ButtonCode Button;
    Notes Expected;
    NoteStep Step;
    const char* Told;  // the explanation's last line
  } const cases[] = {
      {"Activate another set", nullptr, 1, {"Games"}, NoteStep::Shown, "Note shown: \"Games\""},
      {"Activate the active set", nullptr, 2, {}, NoteStep::SameSet, "No note: the set stays the same"},
      {"Activate a set that does not exist", nullptr, 3, {}, NoteStep::NotAsked, nullptr},
      {"a deferral, which runs another set's entry", nullptr, 5, {}, NoteStep::NotAsked, nullptr},
      {"by focus, to another set", nullptr, 4, {"Games"}, NoteStep::Shown, "Note shown: \"Games\""},
      {"by focus, to the active set",
       [](SetNote&) { ActivateControlSet(2); },
       4,
       {},
       NoteStep::SameSet,
       "No note: the set stays the same"},
      {"notes off",
       [](SetNote&) { LiveSets.Settings.NoteOnSetChange = false; },
       1,
       {},
       NoteStep::Off,
       "No note: notes are off"},
      {"a program in full screen",
       [](SetNote&) { FakeDesktop::Get().FullScreen = true; },
       1,
       {},
       NoteStep::FullScreen,
       "No note: a program in front runs full screen"},
      {"a set without a name",
       [](SetNote&) { ReleaseString(LiveSets.GetItem(2)->Name); },
       1,
       {"Control set 2"},
       NoteStep::Shown,
       "Note shown: \"Control set 2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    LiveSets.Settings.NoteOnSetChange = true;
    FakeDesktop::Get().FullScreen = false;
    ActivateControlSet(1);
    if (c.Arrange) c.Arrange(*this);
    EXPECT_EQ(Push(c.Button), c.Expected);
    EXPECT_EQ(LastPress()->Steps.Note, c.Step);
    if (!c.Expected.empty()) {
      EXPECT_EQ(FakeDesktop::Get().NoteDuration, 2000u);
    }
    if (c.Told != nullptr) {
      EXPECT_EQ(LastLine(), c.Told);
    } else {
      EXPECT_EQ(LastLine().find("note"), std::string::npos) << LastLine();
    }
  }
}

TEST_F(SetNote, TheProgramInFrontAsksForOneOnlyWhenItChangesTheSet) {
  LiveSets.Settings.FollowForeground = true;
  LiveSets.Settings.WhenNothingMatches = NoMatchRule::KeepActive;
  EXPECT_EQ(Push(9), (Notes{"Games"})) << "game.exe in front chooses Games";
  EXPECT_EQ(Push(9), Notes{}) << "the same window";
  FakeDesktop::State& desktop = FakeDesktop::Get();
  desktop.Foreground = 0x200;
  desktop.WindowProcesses[0x200] = 43;
  desktop.Processes[43] = {true, true, "\\Device\\HarddiskVolume2\\Windows\\notepad.exe"};
  EXPECT_EQ(Push(9), Notes{}) << "nothing matches: the set is kept";
  EXPECT_EQ(LastPress()->Steps.Note, NoteStep::NotAsked);
}

// OK of the dialog: the sets are all new copies, and the set is another one
// when the active set's name is.
TEST_F(SetNote, ACommitAsksForOneWhenTheActiveSetIsAnotherSet) {
  ASSERT_TRUE(EditSets.CopyFrom(LiveSets));
  EditSets.Current = 1;
  ASSERT_TRUE(CommitEditSets());
  EXPECT_EQ(FakeDesktop::Get().Notes, Notes{}) << "Media stays";

  EditSets.Current = 2;
  ASSERT_TRUE(CommitEditSets());
  EXPECT_EQ(FakeDesktop::Get().Notes, (Notes{"Games"}));

  // The set shown was deleted: the one now at its index is another set.
  FakeDesktop::Get().Notes.clear();
  ASSERT_TRUE(EditSets.Delete(2));
  EditSets.Current = 1;
  ASSERT_TRUE(CommitEditSets());
  EXPECT_EQ(FakeDesktop::Get().Notes, (Notes{"Media"}));
}

}  // namespace
