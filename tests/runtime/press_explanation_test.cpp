// What the record of a press explains, line for line, for the ways a press
// is decided: each scenario arranges two sets on the fake desktop, presses
// through HandleKey as the host does, and compares the whole explanation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugin/press_explanation.h"
#include "runtime/dispatch.h"
#include "runtime/press_record.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

constexpr ButtonCode Play = 37;
constexpr ButtonCode Stop = 39;
constexpr ButtonCode One = 1;
constexpr ButtonCode Two = 2;
constexpr ButtonCode Three = 3;

std::string Explained() {
  char text[4096];
  const std::uint32_t length = ExplainLastPress(text, sizeof text);
  EXPECT_LT(length, sizeof text);
  return text;
}

struct Press {
  ButtonCode Button;
  ButtonEvent Event;
  std::uint32_t Tick;
};

class PressExplanation : public RuntimeTest {
 protected:
  // "Default" and "Games", Games active, as start-up leaves them.
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Games"}, 1);
  }
  void PressAll(const std::vector<Press>& presses) {
    LiveSets.IndexForMatching();  // as start-up and every commit do
    for (const Press& press : presses) {
      FakeDesktop::Get().Tick = press.Tick;
      HandleKey(0, press.Button, press.Event);
    }
  }
  void Focus(bool canOpenLimited, bool canOpen, const char* path) {
    FakeDesktop::State& desktop = FakeDesktop::Get();
    desktop.WindowProcesses[FocusWindow] = 42;
    desktop.Processes[42] = {canOpen, path != nullptr, path != nullptr ? path : "", canOpenLimited};
    ASSERT_NE(LiveSets.Processes.Add("vlc.exe", 0), nullptr);
    ASSERT_NE(LiveSets.Processes.Add("game.exe", 1), nullptr);
    Entry(1, Play, EventPushed).Action.Reset(ActionType::ControlSetAction);
    MakeSetAction(Entry(1, Play, EventPushed).Action, 0, ControlSetMode::ActivateByFocus);
    Enable(Entry(1, Play, EventPushed).Action);
  }
};

struct Scenario {
  const char* Name;
  std::function<void(PressExplanation&)> Arrange;
  std::vector<Press> Presses;
  const char* Lines;
};

// The fixture's helpers are protected; the scenarios reach them through this.
class ScenarioRunner : public PressExplanation {
 public:
  void TestBody() override {}
  using PressExplanation::AddSequence;
  using PressExplanation::Entry;
  using PressExplanation::Focus;
  using PressExplanation::PressAll;
  using PressExplanation::Set;
  using PressExplanation::SetUp;
  using PressExplanation::TearDown;
  Sequence& Sequence2(std::int32_t set, ButtonCode a, ButtonCode b) { return AddSequence(set, {a, b}); }
};

void Post(Action& action, std::uint32_t message) {
  MakePost(action, message);
  Enable(action);
}

const Scenario Scenarios[] = {
    {"a press while the configuration dialog learns from the remote",
     [](PressExplanation& t) {
       Post(static_cast<ScenarioRunner&>(t).Entry(1, Play, EventPushed).Action, 16);
       SetLearningWindow(0x200);
     },
     {{Play, EventPushed, 100}},
     "\"Play\" \"Pushed\": consumed\n"
     "learning: shown in the configuration dialog, nothing run\n"},
    {"a hit in the active set",
     [](PressExplanation& t) { Post(static_cast<ScenarioRunner&>(t).Entry(1, Play, EventHeld).Action, 16); },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: SendMessage(Window,16,0,0)\n"
     "    posted to window 0x100\n"},
    {"a fall-through to the default set",
     [](PressExplanation& t) {
       auto& r = static_cast<ScenarioRunner&>(t);
       MakeProgramAction(r.Entry(0, Play, EventHeld).Action, "C:\\Games\\game.exe", nullptr, nullptr, 1);
       Enable(r.Entry(0, Play, EventHeld).Action);
       FakeDesktop::Get().ShellFails = true;
     },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" is disabled\n"
     "Key map of set 0 \"Default\": \"Play\" \"Held\" runs: Execute \"game.exe\".\n"
     "    the shell failed to start \"C:\\Games\\game.exe\"\n"},
    {"a disabled entry and nothing else",
     [](PressExplanation& t) { MakePost(static_cast<ScenarioRunner&>(t).Entry(1, Stop, EventReleased).Action, 16); },
     {{Stop, EventReleased, 100}},
     "\"Stop\" \"Released\": passed on\n"
     "Key map of set 1 \"Games\": \"Stop\" \"Released\" is disabled\n"
     "Key map of set 0 \"Default\": \"Stop\" \"Released\" is disabled\n"
     "No entry handled the event\n"},
    {"a sequence completed without suppression",
     [](PressExplanation& t) {
       auto& r = static_cast<ScenarioRunner&>(t);
       Post(r.Sequence2(1, One, Two).Action, 273);
       r.Sequence2(1, One, Three).Action.Flags |= ActionEnabled;
       r.Set(1).Sequences.Suppress = SuppressMode::Never;
     },
     {{One, EventPushed, 1000}, {Two, EventPushed, 1400}},
     "\"Number 2\" \"Pushed\": passed on\n"
     "Sequences of set 1 \"Games\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 1 \"1,3\" ended by the completion\n"
     "  sequence 0 \"1,2\" completed: SendMessage(Window,273,0,0)\n"
     "    posted to window 0x100\n"
     "The default set's sequences are not fed: the completed sequence was handled\n"
     "Suppress \"Never\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Number 2\" \"Pushed\" is disabled\n"
     "Key map of set 0 \"Default\": \"Number 2\" \"Pushed\" is disabled\n"
     "No entry handled the event\n"},
    {"a sequence completed with suppression",
     [](PressExplanation& t) {
       auto& r = static_cast<ScenarioRunner&>(t);
       Post(r.Sequence2(1, One, Two).Action, 273);
       r.Set(1).Sequences.Suppress = SuppressMode::OnComplete;
       Post(r.Entry(1, Two, EventPushed).Action, 16);
     },
     {{One, EventPushed, 1000}, {Two, EventPushed, 1400}},
     "\"Number 2\" \"Pushed\": consumed\n"
     "Sequences of set 1 \"Games\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 0 \"1,2\" completed: SendMessage(Window,273,0,0)\n"
     "    posted to window 0x100\n"
     "The default set's sequences are not fed: the completed sequence was handled\n"
     "Suppress \"When a sequence is completed\": the key map is not asked\n"},
    {"an attempt advanced in one set, the default set's one cut by a wrong button",
     [](PressExplanation& t) {
       auto& r = static_cast<ScenarioRunner&>(t);
       r.AddSequence(1, {One, Two, Three}).Action.Flags |= ActionEnabled;
       r.Sequence2(0, One, Three).Action.Flags |= ActionEnabled;
     },
     {{One, EventPushed, 1000}, {Two, EventPushed, 1400}},
     "\"Number 2\" \"Pushed\": passed on\n"
     "Sequences of set 1 \"Games\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 0 \"1,2,3\" advanced: 2 of 3 buttons\n"
     "Sequences of set 0 \"Default\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 0 \"1,3\" cut by a wrong button\n"
     "Suppress \"When part of a sequence is matched\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Number 2\" \"Pushed\" is disabled\n"
     "Key map of set 0 \"Default\": \"Number 2\" \"Pushed\" is disabled\n"
     "No entry handled the event\n"},
    {"a sequence reset by its timeout",
     [](PressExplanation& t) {
       auto& r = static_cast<ScenarioRunner&>(t);
       r.Sequence2(1, One, Two).Action.Flags |= ActionEnabled;
       r.Set(1).Sequences.Suppress = SuppressMode::Never;
       r.Set(0).Sequences.Suppress = SuppressMode::Never;
     },
     {{One, EventPushed, 1000}, {Two, EventPushed, 6000}},
     "\"Number 2\" \"Pushed\": passed on\n"
     "Sequences of set 1 \"Games\": 5000 ms since the last push, timeout 5000 ms: every attempt starts again\n"
     "  sequence 0 \"1,2\" reset by the timeout\n"
     "Sequences of set 0 \"Default\": 5000 ms since the last push, timeout 5000 ms: every attempt starts again\n"
     "  no sequence holds this button\n"
     "Suppress \"Never\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Number 2\" \"Pushed\" is disabled\n"
     "Key map of set 0 \"Default\": \"Number 2\" \"Pushed\" is disabled\n"
     "No entry handled the event\n"},
    {"a defer chain that ends",
     [](PressExplanation& t) {
       auto& r = static_cast<ScenarioRunner&>(t);
       MakeSetAction(r.Entry(1, Play, EventHeld).Action, 0, ControlSetMode::DeferTo);
       Enable(r.Entry(1, Play, EventHeld).Action);
       MakeSetAction(r.Entry(0, Play, EventHeld).Action, 1, ControlSetMode::Activate);
     },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: Defer action to control set \"Default\".\n"
     "    defers to set 0 \"Default\"\n"
     "    ends at: Activate control set \"Games\". (disabled, run all the same)\n"},
    {"a defer chain that is bounded",
     [](PressExplanation& t) {
       auto& r = static_cast<ScenarioRunner&>(t);
       MakeSetAction(r.Entry(1, Play, EventHeld).Action, 0, ControlSetMode::DeferTo);
       Enable(r.Entry(1, Play, EventHeld).Action);
       MakeSetAction(r.Entry(0, Play, EventHeld).Action, 1, ControlSetMode::DeferTo);
       Enable(r.Entry(0, Play, EventHeld).Action);
     },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": passed on\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: Defer action to control set \"Default\".\n"
     "    defers to set 0 \"Default\"\n"
     "    defers to set 1 \"Games\"\n"
     "    stops at set 1 \"Games\": its action was entered as many times as there are sets (2): not handled\n"
     "Key map of set 0 \"Default\": \"Play\" \"Held\" runs: Defer action to control set \"Games\".\n"
     "    defers to set 1 \"Games\"\n"
     "    defers to set 0 \"Default\"\n"
     "    stops at set 0 \"Default\": its action was entered as many times as there are sets (2): not handled\n"
     "No entry handled the event\n"},
    {"focus activation that matches a row",
     [](PressExplanation& t) {
       static_cast<ScenarioRunner&>(t).Focus(true, true, "\\Device\\HarddiskVolume2\\Games\\Game.exe");
     },
     {{Play, EventPushed, 100}},
     "\"Play\" \"Pushed\": consumed\n"
     "Sequences of set 1 \"Games\": the first push they see, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Sequences of set 0 \"Default\": the first push they see, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Suppress \"When part of a sequence is matched\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Play\" \"Pushed\" runs: Activate control set based on window focus.\n"
     "    foreground window 0x100, process 42\n"
     "    opened with the limited query right\n"
     "    image path \"\\Device\\HarddiskVolume2\\Games\\Game.exe\"\n"
     "    process-map row 1 \"game.exe\" matches: set 1 \"Games\"\n"},
    {"focus activation that matches no row, opened with the full right",
     [](PressExplanation& t) {
       static_cast<ScenarioRunner&>(t).Focus(false, true, "\\Device\\HarddiskVolume2\\calc.exe");
     },
     {{Play, EventPushed, 100}},
     "\"Play\" \"Pushed\": consumed\n"
     "Sequences of set 1 \"Games\": the first push they see, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Sequences of set 0 \"Default\": the first push they see, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Suppress \"When part of a sequence is matched\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Play\" \"Pushed\" runs: Activate control set based on window focus.\n"
     "    foreground window 0x100, process 42\n"
     "    the limited query right was refused; opened with the full query right\n"
     "    image path \"\\Device\\HarddiskVolume2\\calc.exe\"\n"
     "    no process-map row matches: the default set\n"},
    {"focus activation whose process cannot be opened",
     [](PressExplanation& t) {
       static_cast<ScenarioRunner&>(t).Focus(false, false, "\\Device\\HarddiskVolume2\\x.exe");
     },
     {{Play, EventPushed, 100}},
     "\"Play\" \"Pushed\": consumed\n"
     "Sequences of set 1 \"Games\": the first push they see, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Sequences of set 0 \"Default\": the first push they see, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Suppress \"When part of a sequence is matched\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Play\" \"Pushed\" runs: Activate control set based on window focus.\n"
     "    foreground window 0x100, process 42\n"
     "    the process could not be opened (both query rights refused): the default set\n"},
    {"focus activation whose image path cannot be read",
     [](PressExplanation& t) {
       auto& r = static_cast<ScenarioRunner&>(t);
       r.Focus(true, true, nullptr);
       r.Set(1).Sequences.Suppress = SuppressMode::Never;
       r.Set(0).Sequences.Suppress = SuppressMode::Never;
     },
     {{Play, EventPushed, 100}},
     "\"Play\" \"Pushed\": consumed\n"
     "Sequences of set 1 \"Games\": the first push they see, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Sequences of set 0 \"Default\": the first push they see, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Suppress \"Never\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Play\" \"Pushed\" runs: Activate control set based on window focus.\n"
     "    foreground window 0x100, process 42\n"
     "    opened with the limited query right\n"
     "    the image path could not be read: the path is empty\n"
     "    no process-map row matches: the default set\n"},
};

TEST(PressExplanationScenarios, EachPressExplainsHowItWasDecided) {
  for (const Scenario& scenario : Scenarios) {
    SCOPED_TRACE(scenario.Name);
    ScenarioRunner runner;
    runner.SetUp();
    scenario.Arrange(runner);
    runner.PressAll(scenario.Presses);
    EXPECT_EQ(Explained(), scenario.Lines);
    runner.TearDown();
  }
}

}  // namespace

TEST_F(PressExplanation, TheTextIsCutToTheBufferAndTheWholeLengthReturned) {
  char text[8];
  EXPECT_EQ(ExplainLastPress(text, sizeof text), 27u) << "nothing pressed on these sets";
  EXPECT_STREQ(text, "No butt");

  Post(Entry(1, Play, EventHeld).Action, 16);
  PressAll({{Play, EventHeld, 100}});
  const std::string whole = Explained();
  char cut[20];
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(ExplainLastPress(cut, 10), whole.size());
  EXPECT_EQ(std::string(cut), whole.substr(0, 9));
  EXPECT_EQ(cut[10], 'x') << "nothing past the size given";
  EXPECT_EQ(ExplainLastPress(nullptr, 0), whole.size());

  // A commit replaces the sets the record points into.
  ASSERT_TRUE(EditSets.CopyFrom(LiveSets));
  ASSERT_TRUE(CommitEditSets());
  EXPECT_EQ(Explained(), "No button event to explain\n");
}
