// What the record of a press explains, line for line, for the ways a press
// is decided: each scenario arranges two sets on the fake desktop, presses
// through HandleKey as the host does, and compares the whole explanation.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/entry_timing.h"
#include "plugin/press_explanation.h"
#include "plugin/recent_presses.h"
#include "runtime/dispatch.h"
#include "runtime/press_record.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

// The explanations name these buttons in words, as "Play", "Stop" or "Number 2", while a sequence
// lists its number buttons by digit alone, as "1,2".
constexpr ButtonCode Play = 37;
constexpr ButtonCode Stop = 39;
constexpr ButtonCode One = 1;
constexpr ButtonCode Two = 2;
constexpr ButtonCode Three = 3;

// The length returned is that of the whole text even when the buffer cuts it, so a length below
// the buffer's size proves that the comparisons see the explanation uncut.
std::string Explained() {
  char text[4096];
  const std::uint32_t length = ExplainLastPress(text, sizeof text);
  EXPECT_LT(length, sizeof text);
  return text;
}

// Tick is what the fake clock shows when the event arrives. The explanations work with differences
// of ticks: pushes at 1000 and 1400 read as "400 ms since the last push".
struct Press {
  ButtonCode Button;
  ButtonEvent Event;
  std::uint32_t Tick;
};

// The window in front (RuntimeTest's), and one that has closed.
constexpr Desktop::Window FrontWindow = 0x100;
constexpr Desktop::Window ClosedWindow = 0x200;

// With set 1 active and set 0 the default, a press that "Games" does not handle goes on to
// "Default", so one press can show both sets being asked.
class PressExplanation : public RuntimeTest {
 protected:
  // "Default" and "Games", Games active, as start-up leaves them; Notepad in
  // front, on drive C:.
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Games"}, 1);
    FakeDesktop::State& desktop = FakeDesktop::Get();
    desktop.Titles[FocusWindow] = "Untitled - Notepad";
    desktop.WindowProcesses[FocusWindow] = 7;
    // The fields are, in order: whether the full right opens the process, whether its path can be
    // read, the path, and whether the limited right opens it.
    desktop.Processes[7] = {true, true, "\\Device\\HarddiskVolume2\\Windows\\notepad.exe", true};
    // Process paths come in device form; these two entries let the explanation turn them into
    // drive paths, so \Device\HarddiskVolume2\Windows\notepad.exe is on C:. A device without an
    // entry here keeps its device path in the text.
    desktop.DriveDevices['C'] = "\\Device\\HarddiskVolume2";
    desktop.DriveDevices['D'] = "\\Device\\HarddiskVolume12";
  }
  // Feeds the events in order and ignores what HandleKey returns: the first line of the
  // explanation, "consumed" or "passed on", tells the outcome. Only the last event is the one
  // Explained() words; the earlier ones build up its state.
  void PressAll(const std::vector<Press>& presses) {
    LiveSets.IndexForMatching();  // as start-up and every commit do
    for (const Press& press : presses) {
      // The clock is set before the event is handled, since the time of a push decides whether a
      // sequence has timed out.
      FakeDesktop::Get().Tick = press.Tick;
      HandleKey(0, press.Button, press.Event);
    }
  }
  // Puts process 42 behind the window in front and makes Play Pushed of "Games" choose a set by
  // focus. The two flags say which rights open the process; a null path stands for one that cannot
  // be read.
  void Focus(bool canOpenLimited, bool canOpen, const char* path) {
    FakeDesktop::State& desktop = FakeDesktop::Get();
    desktop.WindowProcesses[FocusWindow] = 42;
    desktop.Processes[42] = {canOpen, path != nullptr, path != nullptr ? path : "", canOpenLimited};
    // The explanation counts rows from 1, so "game.exe", added second, is told as row 2, and it
    // leads to set 1, which is already active.
    ASSERT_NE(LiveSets.Processes.Add("vlc.exe", 0), nullptr);
    ASSERT_NE(LiveSets.Processes.Add("game.exe", 1), nullptr);
    MakeSetAction(Entry(1, Play, EventPushed).Action, 0, ControlSetMode::ActivateByFocus);
    Enable(Entry(1, Play, EventPushed).Action);
  }
};

// Lines is the whole explanation of the last event in Presses, and Arrange runs on freshly set-up
// sets before the first one.
struct Scenario {
  const char* Name;
  std::function<void(PressExplanation&)> Arrange;
  std::vector<Press> Presses;
  const char* Lines;
};

// The fixture's helpers are protected; the scenarios reach them through this.
class ScenarioRunner : public PressExplanation {
 public:
  // GoogleTest leaves TestBody pure virtual in its Test class, so this empty body is what lets
  // ExpectEachExplained create a runner directly.
  void TestBody() override {}
  using PressExplanation::AddSequence;
  using PressExplanation::Entry;
  using PressExplanation::Focus;
  using PressExplanation::PressAll;
  using PressExplanation::Set;
  using PressExplanation::SetUp;
  using PressExplanation::TearDown;
  // Gives back the new sequence so that a scenario can fill in or enable its action in the same
  // statement.
  Sequence& Sequence2(std::int32_t set, ButtonCode a, ButtonCode b) { return AddSequence(set, {a, b}); }
};

// The cast holds only because ExpectEachExplained passes a ScenarioRunner to Arrange. Calling this
// with the fixture object of a TEST_F, which is a plain PressExplanation, would be undefined
// behaviour.
ScenarioRunner& Runner(PressExplanation& t) { return static_cast<ScenarioRunner&>(t); }

// Each scenario on sets of its own: arranged, pressed, and its whole
// explanation compared.
template <std::size_t Count>
void ExpectEachExplained(const Scenario (&scenarios)[Count]) {
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.Name);
    // GoogleTest calls SetUp and TearDown only for the tests it runs itself, so both are called by
    // hand here. Each scenario gets its own pair, which keeps the sets and desktop state arranged
    // for one from reaching the next.
    ScenarioRunner runner;
    runner.SetUp();
    scenario.Arrange(runner);
    runner.PressAll(scenario.Presses);
    // An EXPECT rather than an ASSERT: after a mismatch the loop still reaches TearDown and goes
    // on to the other scenarios, and the trace names the one that differed.
    EXPECT_EQ(Explained(), scenario.Lines);
    runner.TearDown();
  }
}

// Makes an enabled action that posts to the window in front unless told otherwise. The explanation
// writes the message in decimal, so 16 reads as SendMessage(Window,16,0,0).
void Post(Action& action, std::uint32_t message, WindowTarget target = WindowTarget::FocusWindow) {
  MakePost(action, message);
  action.Window.Target = target;
  Enable(action);
}

// Makes an enabled action that presses and lets go of one key: 0x48 with Shift reads as "Press
// Shift+H." A caller that wants the key kept down changes Stroke afterwards.
void Keys(Action& action, std::uint8_t key, std::uint8_t modifiers) {
  // Reset comes first because it fixes the type of the action, and the key fields below belong to
  // that type.
  action.Reset(ActionType::UseKeyboard);
  action.Keys.VirtualKey = key;
  action.Keys.Modifiers = modifiers;
  action.Keys.Stroke = KeyStroke::Press;
  Enable(action);
}

// Entries of Play Held in set `from` and `to` that defer to each other.
void DeferEachOther(ScenarioRunner& r, std::int32_t from, std::int32_t to) {
  // Both entries are enabled. With `to` as the default set, the first chain is stopped and counts
  // as not handled, the default set is asked next, and its own entry then starts a second chain
  // that is stopped in the same way.
  MakeSetAction(r.Entry(from, Play, EventHeld).Action, to, ControlSetMode::DeferTo);
  Enable(r.Entry(from, Play, EventHeld).Action);
  MakeSetAction(r.Entry(to, Play, EventHeld).Action, from, ControlSetMode::DeferTo);
  Enable(r.Entry(to, Play, EventHeld).Action);
}

// What a push tells about the sequences before the key map in the focus
// scenarios: no sequence anywhere.
#define NO_SEQUENCES                                                           \
  "Sequences of set 1 \"Games\": the first push they see, timeout 5000 ms\n"   \
  "  no sequence holds this button\n"                                          \
  "Sequences of set 0 \"Default\": the first push they see, timeout 5000 ms\n" \
  "  no sequence holds this button\n"                                          \
  "Suppress \"When part of a sequence is matched\": the key map is asked\n"
// The literals here join with those a scenario adds after them, so the focus scenarios share
// everything up to the key map's line and differ only in what the program in front led to.
#define FOCUS_RUNS                               \
  "\"Play\" \"Pushed\": consumed\n" NO_SEQUENCES \
  "Key map of set 1 \"Games\": \"Play\" \"Pushed\" runs: Activate control set based on window focus.\n"

// The expected texts follow the order of the decision: the sequences of the active and the default
// set, the suppress mode, the key map of the active set, then that of the default set. Events
// other than a push have no sequence lines, because only pushes are fed to the sequences.
const Scenario Scenarios[] = {
    {"a press while the configuration dialog learns from the remote",
     [](PressExplanation& t) {
       // The entry is enabled and would post 16 in an ordinary press. While a learning window is
       // set, neither sequences nor key map are reached, so the explanation ends after its second
       // line.
       Post(Runner(t).Entry(1, Play, EventPushed).Action, 16);
       SetLearningWindow(0x200);
     },
     {{Play, EventPushed, 100}},
     "\"Play\" \"Pushed\": consumed\n"
     "learning: shown in the configuration dialog, nothing run\n"},
    {"a message to the window in front",
     [](PressExplanation& t) { Post(Runner(t).Entry(1, Play, EventHeld).Action, 16); },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: SendMessage(Window,16,0,0)\n"
     "    posted to \"Untitled - Notepad\" (notepad.exe)\n"},
    {"a fall-through to the default set, whose program does not start",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       // Only the default set has the entry, so "Games" is told first as having no action. The
       // event counts as consumed although the program did not start. The action's description
       // shortens the path to "game.exe", while the line about the failure gives it in full.
       MakeProgramAction(r.Entry(0, Play, EventHeld).Action, "C:\\Games\\game.exe", nullptr, nullptr, 1);
       Enable(r.Entry(0, Play, EventHeld).Action);
       FakeDesktop::Get().ShellResult = 2;  // ERROR_FILE_NOT_FOUND
     },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" has no action\n"
     "not handled in \"Games\", so the default set \"Default\" is asked\n"
     "Key map of set 0 \"Default\": \"Play\" \"Held\" runs: Execute \"game.exe\".\n"
     "    the shell could not start \"C:\\Games\\game.exe\": the file was not found\n"},
    {"an entry switched off, and one never given an action",
     [](PressExplanation& t) { MakePost(Runner(t).Entry(1, Stop, EventReleased).Action, 16); },
     {{Stop, EventReleased, 100}},
     "\"Stop\" \"Released\": passed on\n"
     "Key map of set 1 \"Games\": \"Stop\" \"Released\" is switched off (its box is unchecked)\n"
     "not handled in \"Games\", so the default set \"Default\" is asked\n"
     "Key map of set 0 \"Default\": \"Stop\" \"Released\" has no action\n"
     "not handled in \"Default\" either: passed on to the host\n"},
    {"a No Action that hides the default set's entry",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       // The entry gets no type, only the enabled flag. That flag separates a chosen No Action,
       // which consumes the event, from an entry never given an action, which lets the default set
       // be asked.
       Enable(r.Entry(1, Stop, EventReleased).Action);
       // This entry would post 16 if the default set were asked; the expected text has no line of
       // it.
       Post(r.Entry(0, Stop, EventReleased).Action, 16);
     },
     {{Stop, EventReleased, 100}},
     "\"Stop\" \"Released\": consumed\n"
     "Key map of set 1 \"Games\": \"Stop\" \"Released\" runs: This button event will be do nothing.\n"
     "    No Action: nothing is done, and the event is consumed, so the default set is not asked\n"},
    {"a mouse action",
     [](PressExplanation& t) {
       Action& action = Runner(t).Entry(1, Stop, EventHeld).Action;
       action.Reset(ActionType::UseMouse);
       // The entry is enabled, so it is found and consumes the event, even though a mouse action
       // does nothing.
       Enable(action);
     },
     {{Stop, EventHeld, 100}},
     "\"Stop\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Stop\" \"Held\" runs: Mouse action.\n"
     "    Use Mouse actions are kept but not carried out\n"},
    {"keys and the window they went to",
     [](PressExplanation& t) { Keys(Runner(t).Entry(1, Stop, EventHeld).Action, 0x48, ModifierShift); },
     {{Stop, EventHeld, 100}},
     "\"Stop\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Stop\" \"Held\" runs: Press Shift+H.\n"
     "    the keys went to \"Untitled - Notepad\" (notepad.exe)\n"},
    {"keys the system refused",
     [](PressExplanation& t) {
       Keys(Runner(t).Entry(1, Stop, EventHeld).Action, 0x48, 0);
       FakeDesktop::State& desktop = FakeDesktop::Get();
       // A new title and path for the same window and process 7, so the line about the refusal has
       // to name what is in front now and not the Notepad of the fixture.
       desktop.Titles[FrontWindow] = "Administrator: Command Prompt";
       desktop.Processes[7].ImagePath = "\\Device\\HarddiskVolume2\\Windows\\System32\\cmd.exe";
       // Pressing one key without modifiers takes two inputs, down and up, hence "it took 0 of 2"
       // in the expected text.
       desktop.SendInputTakes = 0;
     },
     {{Stop, EventHeld, 100}},
     "\"Stop\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Stop\" \"Held\" runs: Press H.\n"
     "    the system refused the keys meant for \"Administrator: Command Prompt\" (cmd.exe): it took 0 of 2 (a "
     "program with higher rights than the host refuses them)\n"},
    {"a message to the last choice by focus before there was one",
     [](PressExplanation& t) {
       // No set was chosen by focus on these sets, so there is no window to post to. The entry
       // still ran as far as the decision goes, and the event is consumed.
       Post(Runner(t).Entry(1, Play, EventHeld).Action, 16, WindowTarget::LastActivationWindow);
     },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: SendMessage(Window,16,0,0)\n"
     "    no window: no set has been chosen by focus yet\n"},
    {"a message to the last choice by focus, whose window has closed",
     [](PressExplanation& t) {
       Post(Runner(t).Entry(1, Play, EventHeld).Action, 16, WindowTarget::LastActivationWindow);
       // A window was recorded here, but it is gone. The explanation tells this apart from the
       // case above, where none had been recorded yet.
       LastActivationWindow = ClosedWindow;  // not among the valid windows
     },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: SendMessage(Window,16,0,0)\n"
     "    no window: the window of the last choice by focus has closed\n"},
    {"a sequence completed without suppression",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       // The push of 1 starts both sequences. The push of 2 completes "1,2" and ends "1,3", and
       // the text tells the ended one before the completed one although it has the higher index.
       Post(r.Sequence2(1, One, Two).Action, 273);
       r.Sequence2(1, One, Three).Action.Flags |= ActionEnabled;
       // With Never the completed sequence does not hold the button back: the key map is asked as
       // well, and as neither set has an entry for it, the event is passed on although a sequence
       // ran.
       r.Set(1).Sequences.Suppress = SuppressMode::Never;
     },
     {{One, EventPushed, 1000}, {Two, EventPushed, 1400}},
     "\"Number 2\" \"Pushed\": passed on\n"
     "Sequences of set 1 \"Games\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 1 \"1,3\" ended by the completion\n"
     "  sequence 0 \"1,2\" completed: SendMessage(Window,273,0,0)\n"
     "    posted to \"Untitled - Notepad\" (notepad.exe)\n"
     "The default set's sequences are not fed: the completed sequence was handled\n"
     "Suppress \"Never\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Number 2\" \"Pushed\" has no action\n"
     "not handled in \"Games\", so the default set \"Default\" is asked\n"
     "Key map of set 0 \"Default\": \"Number 2\" \"Pushed\" has no action\n"
     "not handled in \"Default\" either: passed on to the host\n"},
    {"a sequence that replaced the button's own action",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       Post(r.Sequence2(1, One, Two).Action, 273);
       // In this mode the completion itself consumes the push, so the enabled entry for button 2
       // below is not asked and message 16 is not posted.
       r.Set(1).Sequences.Suppress = SuppressMode::OnComplete;
       Post(r.Entry(1, Two, EventPushed).Action, 16);
     },
     {{One, EventPushed, 1000}, {Two, EventPushed, 1400}},
     "\"Number 2\" \"Pushed\": consumed\n"
     "Sequences of set 1 \"Games\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 0 \"1,2\" completed: SendMessage(Window,273,0,0)\n"
     "    posted to \"Untitled - Notepad\" (notepad.exe)\n"
     "The default set's sequences are not fed: the completed sequence was handled\n"
     "Suppress \"When a sequence is completed\": the sequence replaces the button's own action, so the key map "
     "is not asked\n"},
    {"a partial match that holds the button back",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       // The push of 2 is the second of three buttons here and the first of two in the default
       // set's "2,3". The earlier push of 1 did nothing to that second sequence, which is why it
       // reads as "started".
       r.AddSequence(1, {One, Two, Three}).Action.Flags |= ActionEnabled;
       r.Set(0).Sequences.Suppress = SuppressMode::OnPartial;
       r.Sequence2(0, Two, Three).Action.Flags |= ActionEnabled;
     },
     {{One, EventPushed, 1000}, {Two, EventPushed, 1400}},
     "\"Number 2\" \"Pushed\": consumed\n"
     "Sequences of set 1 \"Games\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 0 \"1,2,3\" advanced: 2 of 3 buttons\n"
     "Sequences of set 0 \"Default\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 0 \"2,3\" started: 1 of 2 buttons\n"
     "Suppress \"When part of a sequence is matched\": the push matches part of a sequence, so the key map is not "
     "asked\n"},
    {"an attempt advanced in one set, the default set's one cut by a wrong button",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       r.AddSequence(1, {One, Two, Three}).Action.Flags |= ActionEnabled;
       // The push of 1 starts this sequence and the push of 2, where 3 was due, cuts it, while the
       // same push advances the sequence of "Games" to 2 of 3.
       r.Sequence2(0, One, Three).Action.Flags |= ActionEnabled;
       // "Games" keeps its initial mode, which would hold the button back for its partial match.
       // The key map is asked all the same: when both sets were fed, the mode of the default set
       // decides, and the text names that one.
       r.Set(0).Sequences.Suppress = SuppressMode::OnComplete;
     },
     {{One, EventPushed, 1000}, {Two, EventPushed, 1400}},
     "\"Number 2\" \"Pushed\": passed on\n"
     "Sequences of set 1 \"Games\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 0 \"1,2,3\" advanced: 2 of 3 buttons\n"
     "Sequences of set 0 \"Default\": 400 ms since the last push, timeout 5000 ms\n"
     "  sequence 0 \"1,3\" cut by a wrong button\n"
     "Suppress \"When a sequence is completed\": the key map is asked\n"
     "Key map of set 1 \"Games\": \"Number 2\" \"Pushed\" has no action\n"
     "not handled in \"Games\", so the default set \"Default\" is asked\n"
     "Key map of set 0 \"Default\": \"Number 2\" \"Pushed\" has no action\n"
     "not handled in \"Default\" either: passed on to the host\n"},
    {"a sequence reset by its timeout",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       // The pushes lie 6000 - 1000 = 5000 ms apart, exactly the timeout, so reaching the timeout
       // already counts as expired. After the reset, 2 is not the first button of "1,2" and starts
       // nothing.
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
     "Key map of set 1 \"Games\": \"Number 2\" \"Pushed\" has no action\n"
     "not handled in \"Games\", so the default set \"Default\" is asked\n"
     "Key map of set 0 \"Default\": \"Number 2\" \"Pushed\" has no action\n"
     "not handled in \"Default\" either: passed on to the host\n"},
    {"a defer chain that ends at an entry switched off",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       MakeSetAction(r.Entry(1, Play, EventHeld).Action, 0, ControlSetMode::DeferTo);
       Enable(r.Entry(1, Play, EventHeld).Action);
       // Left without the enabled flag on purpose of the scenario: asked directly this entry would
       // count as switched off, but a deferral that reaches it runs it. It activates "Games",
       // which is active already, so no line about a note follows.
       MakeSetAction(r.Entry(0, Play, EventHeld).Action, 1, ControlSetMode::Activate);
     },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": consumed\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: Defer action to control set \"Default\".\n"
     "    defers to set 0 \"Default\"\n"
     "    ends at: Activate control set \"Games\". (its box is unchecked, but a deferral runs it all the same)\n"},
    {"two sets that defer to each other, asked in turn",
     [](PressExplanation& t) { DeferEachOther(Runner(t), 1, 0); },
     {{Play, EventHeld, 100}},
     "\"Play\" \"Held\": passed on\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: Defer action to control set \"Default\".\n"
     "    defers to set 0 \"Default\"\n"
     "    defers to set 1 \"Games\"\n"
     "    \"Default\" and \"Games\" defer to each other: stopped after 2 deferrals, not handled\n"
     "not handled in \"Games\", so the default set \"Default\" is asked\n"
     "Key map of set 0 \"Default\": \"Play\" \"Held\" runs: Defer action to control set \"Games\".\n"
     "    defers to set 1 \"Games\"\n"
     "    defers to set 0 \"Default\"\n"
     "    \"Default\" and \"Games\" defer to each other: stopped after 2 deferrals, not handled\n"
     "not handled in \"Default\" either: passed on to the host\n"},
    {"a loop of three sets reached through a fourth",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       // The fixture has two sets, so these become sets 2 and 3, the numbers the deferrals below
       // use.
       ASSERT_NE(LiveSets.AddNamed("Loop"), nullptr);
       ASSERT_NE(LiveSets.AddNamed("Ring"), nullptr);
       // Games -> Loop -> Ring -> Default -> Loop ...
       MakeSetAction(r.Entry(1, Play, EventHeld).Action, 2, ControlSetMode::DeferTo);
       // Only this first entry is enabled, since a deferral follows the others without their box.
       // For the same reason the later question to the default set finds its entry switched off
       // instead of starting the loop again.
       Enable(r.Entry(1, Play, EventHeld).Action);
       MakeSetAction(r.Entry(2, Play, EventHeld).Action, 3, ControlSetMode::DeferTo);
       MakeSetAction(r.Entry(3, Play, EventHeld).Action, 0, ControlSetMode::DeferTo);
       // Closes the loop at "Loop", not at "Games". "Loop" is entered by deferrals 1, 4, 7 and 10,
       // and the fourth entry is the stop. The text lists the steps only until "Loop" comes up
       // again and names just the three sets of the loop.
       MakeSetAction(r.Entry(0, Play, EventHeld).Action, 2, ControlSetMode::DeferTo);
     },
     {{Play, EventHeld, 100}},
     // Loop is entered a fourth time (there are four sets) after 10 deferrals.
     "\"Play\" \"Held\": passed on\n"
     "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: Defer action to control set \"Loop\".\n"
     "    defers to set 2 \"Loop\"\n"
     "    defers to set 3 \"Ring\"\n"
     "    defers to set 0 \"Default\"\n"
     "    defers to set 2 \"Loop\"\n"
     "    \"Default\", \"Loop\" and \"Ring\" defer to one another in a loop: stopped after 10 deferrals, not handled\n"
     "not handled in \"Games\", so the default set \"Default\" is asked\n"
     "Key map of set 0 \"Default\": \"Play\" \"Held\" is switched off (its box is unchecked)\n"
     "not handled in \"Default\" either: passed on to the host\n"},
    {"a set chosen by the program in front",
     [](PressExplanation& t) { Runner(t).Focus(true, true, "\\Device\\HarddiskVolume2\\Games\\Game.exe"); },
     {{Play, EventPushed, 100}},
     FOCUS_RUNS "    the program in front is Game.exe (C:\\Games\\Game.exe)\n"
                "    row 2 of the process map (\"game.exe\") matches it: set 1 \"Games\" is chosen\n"},
    {"a program in front that no row matches, opened with the full right",
     [](PressExplanation& t) { Runner(t).Focus(false, true, "\\Device\\HarddiskVolume12\\calc.exe"); },
     {{Play, EventPushed, 100}},
     FOCUS_RUNS "    the program in front is calc.exe (D:\\calc.exe)\n"
                "    no row of the process map matches it: the default set \"Default\" is chosen\n"
                "No note: notes are off\n"},
    {"a program in front on a volume without a drive letter",
     [](PressExplanation& t) { Runner(t).Focus(true, true, "\\Device\\Mup\\server\\share\\game.exe"); },
     {{Play, EventPushed, 100}},
     FOCUS_RUNS "    the program in front is game.exe (\\Device\\Mup\\server\\share\\game.exe)\n"
                "    row 2 of the process map (\"game.exe\") matches it: set 1 \"Games\" is chosen\n"},
    {"a program in front that cannot be opened",
     [](PressExplanation& t) { Runner(t).Focus(false, false, "\\Device\\HarddiskVolume2\\x.exe"); },
     {{Play, EventPushed, 100}},
     FOCUS_RUNS "    the program in front (process 42) could not be opened, not even with the limited query right: "
                "the default set \"Default\" is chosen\n"
                "No note: notes are off\n"},
    {"a program in front whose path cannot be read",
     [](PressExplanation& t) { Runner(t).Focus(true, true, nullptr); },
     {{Play, EventPushed, 100}},
     FOCUS_RUNS "    the path of the program in front (process 42) could not be read\n"
                "    no row of the process map matches it: the default set \"Default\" is chosen\n"
                "No note: notes are off\n"},
    {"no window in front to choose by",
     [](PressExplanation& t) {
       Runner(t).Focus(true, true, "\\Device\\HarddiskVolume2\\Games\\Game.exe");
       // With no window in front there is no process to ask, so what Focus arranged for process 42
       // is not used. The default set is chosen; as that changes the active set, the line about
       // the note follows, which is missing when "Games" is chosen again.
       FakeDesktop::Get().Foreground = 0;
     },
     {{Play, EventPushed, 100}},
     FOCUS_RUNS "    no window was in front: the default set \"Default\" is chosen\n"
                "No note: notes are off\n"},
};

TEST(PressExplanationScenarios, EachPressExplainsHowItWasDecided) { ExpectEachExplained(Scenarios); }

}  // namespace

TEST_F(PressExplanation, TheTextIsCutToTheBufferAndTheWholeLengthReturned) {
  char text[8];
  // The text is "No button event to explain" and its line end, 27 characters. A buffer of 8 takes
  // seven of them and the terminating zero.
  EXPECT_EQ(ExplainLastPress(text, sizeof text), 27u) << "nothing pressed on these sets";
  EXPECT_STREQ(text, "No butt");

  Post(Entry(1, Play, EventHeld).Action, 16);
  PressAll({{Play, EventHeld, 100}});
  const std::string whole = Explained();
  char cut[20];
  // The filler makes a write past the given size visible: a size of 10 allows nine characters and
  // the zero at index 9, so index 10 must still hold an 'x'.
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(ExplainLastPress(cut, 10), whole.size());
  EXPECT_EQ(std::string(cut), whole.substr(0, 9));
  EXPECT_EQ(cut[10], 'x') << "nothing past the size given";
  // A null buffer of size 0 is a way to ask for the length alone.
  EXPECT_EQ(ExplainLastPress(nullptr, 0), whole.size());

  // A commit replaces the sets the record points into.
  ASSERT_TRUE(EditSets.CopyFrom(LiveSets));
  // The edited sets are an exact copy of the live ones, so it is the commit itself, not a
  // difference in content, that makes the record unusable and the explanation empty.
  ASSERT_TRUE(CommitEditSets());
  EXPECT_EQ(Explained(), "No button event to explain\n");
}

// The last line of a press's explanation.
std::string LastLine(const std::string& text) {
  // The text must be non-empty and end with a line end, as the explanations do; on an empty string
  // the subtraction would wrap. For "a\nbc\n" end is 4, the search from 3 finds the line end at 1,
  // and the result is "bc". A text of one line has no earlier line end and is taken from 0.
  const std::size_t end = text.size() - 1;  // its "\n"
  const std::size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// A window is named as far as the system can tell its title and its program
// when the press is worded: the press keeps only the window, so that it reads
// nothing of it. A window still there reads as it does then, one that has
// closed since says so.
TEST_F(PressExplanation, KeysNameTheirWindowAsFarAsItCanBeRead) {
  struct Case {
    const char* Title;  // when worded; null: none
    bool ProgramRead;
    std::uint32_t StartedAgo;  // the process's start, before the explanation is asked
    Desktop::Window Front;
    bool Closed;  // the window has closed before the explanation is asked
    const char* Line;
  } const cases[] = {
      {"Untitled - Notepad", true, 0xFFFFFFFFu, FrontWindow, false,
       "    the keys went to \"Untitled - Notepad\" (notepad.exe)"},
      {"Untitled - Notepad", false, 0xFFFFFFFFu, FrontWindow, false,
       "    the keys went to \"Untitled - Notepad\" (its program could not be read)"},
      {nullptr, true, 0xFFFFFFFFu, FrontWindow, false, "    the keys went to a window of notepad.exe without a title"},
      {nullptr, false, 0xFFFFFFFFu, FrontWindow, false,
       "    the keys went to a window whose title and program could not be read"},
      // The press was 5000 ms ago; a process started 1000 ms ago has the id since.
      {"Untitled - Notepad", true, 1000, FrontWindow, false,
       "    the keys went to \"Untitled - Notepad\" (its program could not be read)"},
      {"Untitled - Notepad", true, 0xFFFFFFFFu, FrontWindow, true,
       "    the keys went to a window that has closed since"},
      {"Untitled - Notepad", true, 0xFFFFFFFFu, 0, false, "    no window was in front to take the keys"},
  };
  Keys(Entry(1, Stop, EventHeld).Action, 0x48, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    FakeDesktop::State& desktop = FakeDesktop::Get();
    desktop.Foreground = c.Front;
    // A title different from the one in the table, so an explanation that kept the title from the
    // time of the press would not match.
    desktop.Titles[FrontWindow] = "The title at the press";
    desktop.WindowProcesses[FrontWindow] = 7;
    // The counter is compared around the press alone; wording the explanation later does read the
    // title and would raise it.
    const std::uint32_t titleReads = desktop.TitleReads;
    PressAll({{Stop, EventHeld, 100}});
    EXPECT_EQ(desktop.TitleReads, titleReads) << "the press reads no title";
    // After the press: the title and the program are read now.
    if (c.Title != nullptr)
      desktop.Titles[FrontWindow] = c.Title;
    else
      desktop.Titles.erase(FrontWindow);
    if (c.Closed) desktop.WindowProcesses.erase(FrontWindow);  // a window that is gone has no process
    // Both rights are changed together, because the explanation may open the process with either
    // of them. With both refused the program is told as unreadable.
    desktop.Processes[7].CanOpenLimited = desktop.Processes[7].CanOpen = c.ProgramRead;
    // The explanation is asked at 5100 for a press at 100. A process started 1000 ms ago began at
    // 4100, after the press, so it cannot be the one that got the keys and its name is withheld.
    // The largest value makes the process older than the press.
    desktop.Processes[7].StartedAgo = c.StartedAgo;
    desktop.Tick = 5100;
    EXPECT_EQ(LastLine(Explained()), c.Line);
    // Undoes the refused rights and the start time before the next case presses.
    desktop.Processes[7] = {true, true, "\\Device\\HarddiskVolume2\\Windows\\notepad.exe", true};
  }
  EXPECT_EQ(FakeDesktop::Get().OpenHandles, 0u) << "every process opened for its path is closed";
  const std::size_t opens = FakeDesktop::Get().OpenedProcessIds.size();
  // One more press, not worded this time, so that a change in the number of opened processes could
  // come only from the press itself.
  PressAll({{Stop, EventHeld, 100}});
  EXPECT_EQ(FakeDesktop::Get().OpenedProcessIds.size(), opens) << "the press opens no process";
}

TEST_F(PressExplanation, AProgramThatDidNotStartGivesTheShellsReason) {
  // Results of 32 or less are how ShellExecute reports a failure. A value without a wording of its
  // own, such as 19, is told by its number.
  struct Case {
    std::uint32_t Result;
    const char* Reason;
  } const cases[] = {
      {5, ": access was denied"},                             // SE_ERR_ACCESSDENIED
      {31, ": no program is set to open this kind of file"},  // SE_ERR_NOASSOC
      {0, ": the system ran out of memory or resources"},
      {19, " (its error 19)"},  // none the shell documents
  };
  MakeProgramAction(Entry(1, Stop, EventHeld).Action, "notes.xyz", nullptr, nullptr, 1);
  Enable(Entry(1, Stop, EventHeld).Action);
  for (const Case& c : cases) {
    FakeDesktop::Get().ShellResult = c.Result;
    PressAll({{Stop, EventHeld, 100}});
    EXPECT_EQ(LastLine(Explained()), std::string("    the shell could not start \"notes.xyz\"") + c.Reason);
  }
}

// What the configuration dialog's "Recent presses..." shows: the presses kept
// when it opened, worded from their records.
std::string RecentText() {
  // The buffer has to hold up to twenty explanations at once; the check on the length shows that
  // none of the text was cut.
  std::vector<char> text(64 * 1024);
  const std::uint32_t length = WordRecentPresses(text.data(), static_cast<std::uint32_t>(text.size()));
  EXPECT_LT(length, text.size());
  return text.data();
}

// The lines of the text that begin a press: its time and first line.
std::vector<std::string> PressHeads(const std::string& text) {
  // Recognises a press by the shape of its time: in "14:03:27.012" the colons are at 2 and 5 and
  // the point at 8. The check on the size comes first, so the fixed positions exist before they
  // are read.
  std::vector<std::string> heads;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line end is still taken; start then passes the end of the text and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.size() > 12 && line[2] == ':' && line[5] == ':' && line[8] == '.') heads.push_back(line);
    start = end + 1;
  }
  return heads;
}

TEST_F(PressExplanation, RecentPressesAreToldNewestFirstWithTheTimeOfEach) {
  Post(Entry(1, Play, EventHeld).Action, 16);
  PressAll({{Play, EventHeld, 1000}, {Stop, EventReleased, 2500}});
  // The tick and the clock time are of the same moment, and each press is dated back from it. The
  // event at 2500 is 500 ms old, so 14:03:27.512 becomes 27.012; the one at 1000 is 2000 ms old
  // and becomes 25.512.
  KeepRecentPresses(3000, {14, 3, 27, 512});
  PressAll({{Play, EventHeld, 3100}});  // while the dialog is open: not shown
  EXPECT_EQ(RecentText(),
            "The last 2 button events before the configuration dialog opened, newest first:\n"
            "\n"
            "14:03:27.012  \"Stop\" \"Released\": passed on\n"
            "Key map of set 1 \"Games\": \"Stop\" \"Released\" has no action\n"
            "not handled in \"Games\", so the default set \"Default\" is asked\n"
            "Key map of set 0 \"Default\": \"Stop\" \"Released\" has no action\n"
            "not handled in \"Default\" either: passed on to the host\n"
            "\n"
            "14:03:25.512  \"Play\" \"Held\": consumed\n"
            "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: SendMessage(Window,16,0,0)\n"
            "    posted to \"Untitled - Notepad\" (notepad.exe)\n");

  // Times before midnight, and days before; the tick count wraps meanwhile.
  struct Case {
    ClockTime Now;
    std::uint32_t Ago;
    const char* Head;
  } const cases[] = {
      {{0, 0, 1, 0}, 2000, "23:59:59.000 the day before  \"Play\" \"Held\": consumed"},
      {{12, 0, 0, 0}, 3u * 86400000u + 1, "11:59:59.999 3 days before  \"Play\" \"Held\": consumed"},
      {{0, 0, 0, 5}, 5, "00:00:00.000  \"Play\" \"Held\": consumed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Head);
    // The newest press is the one made at 3100, so this makes it exactly Ago old. Three days and 1
    // ms before 12:00:00.000 is 11:59:59.999 three days earlier, and 5 ms before 00:00:00.005 is
    // still the same day, so no day is added.
    KeepRecentPresses(3100 + c.Ago, c.Now);
    ASSERT_FALSE(PressHeads(RecentText()).empty());
    EXPECT_EQ(PressHeads(RecentText())[0], c.Head);
  }
  // The tick count passes zero between the press and the snapshot. The unsigned difference 0x100 -
  // 0xFFFFFF00 is 0x200, or 512 ms, which takes 10:00:00.000 back to 09:59:59.488.
  PressAll({{Play, EventHeld, 0xFFFFFF00u}});
  KeepRecentPresses(0x100, {10, 0, 0, 0});
  EXPECT_EQ(PressHeads(RecentText())[0], "09:59:59.488  \"Play\" \"Held\": consumed");
}

TEST_F(PressExplanation, TheLastTwentyPressesAreKeptAndACommitForgetsThem) {
  std::vector<Press> presses;
  // The index is both the button and the tick beyond 1000, so button name and time each tell which
  // press a line belongs to.
  for (std::uint32_t i = 0; i < 25; ++i) presses.push_back({static_cast<ButtonCode>(i), EventHeld, 1000 + i});
  PressAll(presses);
  KeepRecentPresses(2000, {9, 0, 0, 0});
  const std::vector<std::string> heads = PressHeads(RecentText());
  ASSERT_EQ(heads.size(), 20u);
  // Of the presses 0 to 24 the last twenty, 5 to 24, remain. Press 24 came at 1024, 976 ms before
  // the snapshot at 2000, and so reads 08:59:59.024; press 5 is 995 ms old and reads .005.
  EXPECT_EQ(heads.front(), "08:59:59.024  \"Channel Down\" \"Held\": passed on");
  EXPECT_EQ(heads.back(), "08:59:59.005  \"Number 5\" \"Held\": passed on");
  EXPECT_EQ(RecentText().find("The last 20 button events"), 0u);

  // The records point into the sets a commit replaces.
  ASSERT_TRUE(EditSets.CopyFrom(LiveSets));
  ASSERT_TRUE(CommitEditSets());
  // The snapshot is taken anew after the commit; it finds no records and gives the text for an
  // empty list.
  KeepRecentPresses(2000, {9, 0, 0, 0});
  EXPECT_EQ(RecentText(), "No button events since the configuration was loaded or last confirmed with OK.\n");
  PressAll({{Play, EventHeld, 1990}});
  KeepRecentPresses(2000, {9, 0, 0, 0});
  // Found at position 0, so the text begins with the heading for a single press, which has a
  // wording without a number. The entry for Play is empty in this test, hence "passed on".
  EXPECT_EQ(RecentText().find("The one button event before the configuration dialog opened:\n\n"
                              "08:59:59.990  \"Play\" \"Held\": passed on\n"),
            0u);
}

// Later pushes move the sequences on: each push is told as it left them,
// also the last one before the dialog opened once a push in the dialog
// completes the sequence.
TEST_F(PressExplanation, EachKeptPushTellsTheSequencesAsItLeftThem) {
  AddSequence(1, {One, Two, Three}).Action.Flags |= ActionEnabled;
  // With Never a partial match does not replace the button's own action in this set; the test is
  // about the progress told for the sequence, not about what the button does.
  Set(1).Sequences.Suppress = SuppressMode::Never;
  PressAll({{One, EventPushed, 1000},
            {Two, EventPushed, 1100},
            {Stop, EventPushed, 1200},
            {One, EventPushed, 1300},
            {Two, EventPushed, 1400}});
  // The snapshot falls between the fifth push, which leaves the sequence at 2 of 3, and the push
  // of 3 that completes it.
  KeepRecentPresses(2000, {9, 0, 0, 0});
  const std::string text = RecentText();
  PressAll({{Three, EventPushed, 1500}});
  // The same text word for word, although the live sequence has moved on from the state the
  // snapshot's last push left it in.
  EXPECT_EQ(RecentText(), text);

  std::vector<std::string> told;  // what each push did to the sequence, newest first
  // Only "Games" has a sequence, so each match is one push's effect on it. Searching on from at +
  // 1 finds the next push, which is an older one as the text runs newest first.
  for (std::size_t at = text.find("  sequence 0"); at != std::string::npos; at = text.find("  sequence 0", at + 1))
    told.push_back(text.substr(at, text.find('\n', at) - at));
  // Read from the bottom, this is the order of the pushes: 1 starts, 2 advances, Stop cuts, then 1
  // starts again and 2 advances.
  const std::vector<std::string> expected = {
      "  sequence 0 \"1,2,3\" advanced: 2 of 3 buttons", "  sequence 0 \"1,2,3\" started: 1 of 3 buttons",
      "  sequence 0 \"1,2,3\" cut by a wrong button",    "  sequence 0 \"1,2,3\" advanced: 2 of 3 buttons",
      "  sequence 0 \"1,2,3\" started: 1 of 3 buttons",
  };
  EXPECT_EQ(told, expected) << text;
}

namespace {

// Play's push holds a tap posting 16 until its release; its Held entry
// posts 17 once per press from the 2nd Held.
void TapAndHold(PressExplanation& t) {
  // The timing flags are added with |= after Post, which has already switched the action on; a
  // plain assignment would clear that flag again.
  auto& r = Runner(t);
  Post(r.Entry(1, Play, EventPushed).Action, 16);
  r.Entry(1, Play, EventPushed).Action.Flags |= RunAtReleaseUnlessHeld;
  Post(r.Entry(1, Play, EventHeld).Action, 17);
  // One Held is let pass, so the entry waits at the first and runs at the second. The explanation
  // words this as "once, from 2nd Held".
  r.Entry(1, Play, EventHeld).Action.Flags |= RunOncePerPress | WithHeldToLetPass(0, 1);
}

// What a push of Play says while its tap waits. There is no line about a posted message, since
// nothing is sent until the release.
#define TAP_HELD                                                                                                 \
  "Key map of set 1 \"Games\": \"Play\" \"Pushed\" runs: SendMessage(Window,16,0,0) (on release, unless held)\n" \
  "    tap held until the release\n"
// Shared by the three Held scenarios, whose texts differ only in the line after it: not yet, runs,
// or already ran.
#define HOLD_ENTRY \
  "Key map of set 1 \"Games\": \"Play\" \"Held\" runs: SendMessage(Window,17,0,0) (once, from 2nd Held)\n"

// Most of these scenarios follow the same pair of entries one event further each time. A release
// at 200 runs the tap; a Held at 600 cancels it and counts 1 of 2, the Held at 850 runs the entry,
// and the one at 1100 finds that it ran. The events that run nothing are consumed as well.
const Scenario TimingScenarios[] = {
    {"a tap held at the push",
     TapAndHold,
     {{Play, EventPushed, 100}},
     "\"Play\" \"Pushed\": consumed\n" NO_SEQUENCES TAP_HELD},
    {"the tap run at the release",
     TapAndHold,
     {{Play, EventPushed, 100}, {Play, EventReleased, 200}},
     "\"Play\" \"Released\": consumed\n"
     "Tap runs at the release: \"Play\" \"Pushed\" of set 1 \"Games\": SendMessage(Window,16,0,0)\n"
     "    posted to \"Untitled - Notepad\" (notepad.exe)\n"
     "Key map of set 1 \"Games\": \"Play\" \"Released\" has no action\n"
     "not handled in \"Games\", so the default set \"Default\" is asked\n"
     "Key map of set 0 \"Default\": \"Play\" \"Released\" has no action\n"
     "not handled in \"Default\" either: the tap that ran consumes the release\n"},
    {"the hold cancels the tap; the Held entry waits for the 2nd Held",
     TapAndHold,
     {{Play, EventPushed, 100}, {Play, EventHeld, 600}},
     "\"Play\" \"Held\": consumed\n"
     "The hold cancels the tap: \"Play\" \"Pushed\" of set 1 \"Games\": SendMessage(Window,16,0,0)\n" HOLD_ENTRY
     "    Held 1 of 2: not yet\n"},
    {"the 2nd Held runs the Held entry",
     TapAndHold,
     {{Play, EventPushed, 100}, {Play, EventHeld, 600}, {Play, EventHeld, 850}},
     "\"Play\" \"Held\": consumed\n" HOLD_ENTRY "    Held 2 of 2: runs\n"
     "    posted to \"Untitled - Notepad\" (notepad.exe)\n"},
    {"the 3rd Held finds it ran in this press",
     TapAndHold,
     {{Play, EventPushed, 100}, {Play, EventHeld, 600}, {Play, EventHeld, 850}, {Play, EventHeld, 1100}},
     "\"Play\" \"Held\": consumed\n" HOLD_ENTRY "    once per press: already ran\n"},
    {"a push that finds the tap of a lost Released",
     TapAndHold,
     {{Play, EventPushed, 100}, {Play, EventPushed, 900}},
     "\"Play\" \"Pushed\": consumed\n"
     "An earlier tap is dropped, its Released never came: \"Play\" \"Pushed\" of set 1 \"Games\": "
     "SendMessage(Window,16,0,0)\n"
     "Sequences of set 1 \"Games\": 800 ms since the last push, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Sequences of set 0 \"Default\": 800 ms since the last push, timeout 5000 ms\n"
     "  no sequence holds this button\n"
     "Suppress \"When part of a sequence is matched\": the key map is asked\n" TAP_HELD},
    {"a set change lets up the keys held down",
     [](PressExplanation& t) {
       auto& r = Runner(t);
       Keys(r.Entry(1, Stop, EventHeld).Action, 0x41, ModifierShift);
       // Keys made a stroke that presses and lets go; with HoldDown the keys stay down after the
       // event, so there is something to let up when the set changes.
       r.Entry(1, Stop, EventHeld).Action.Keys.Stroke = KeyStroke::HoldDown;
       // No Released of Stop comes in between, so it is the switch to "Default" that lets up A and
       // Shift, and the explanation of Play's push tells it.
       MakeSetAction(r.Entry(1, Play, EventPushed).Action, 0, ControlSetMode::Activate);
       Enable(r.Entry(1, Play, EventPushed).Action);
     },
     {{Stop, EventHeld, 100}, {Play, EventPushed, 200}},
     "\"Play\" \"Pushed\": consumed\n" NO_SEQUENCES
     "Key map of set 1 \"Games\": \"Play\" \"Pushed\" runs: Activate control set \"Default\".\n"
     "Let up A and Shift, held down by this plug-in, at the set change\n"
     "No note: notes are off\n"},
};

#undef TAP_HELD
#undef HOLD_ENTRY

TEST(PressExplanationScenarios, TimedEntriesAndHeldKeysExplainEachStep) { ExpectEachExplained(TimingScenarios); }

}  // namespace

// Each event clears what it tells of taps and keys let up: the ring's slot
// of an earlier event tells nothing of them to a later one.
TEST_F(PressExplanation, ATapOrALetUpIsToldOnlyForTheEventThatDidIt) {
  Keys(Entry(1, Stop, EventHeld).Action, 0x41, 0);
  Entry(1, Stop, EventHeld).Action.Keys.Stroke = KeyStroke::HoldDown;
  MakeSetAction(Entry(1, Play, EventPushed).Action, 0, ControlSetMode::Activate);
  Enable(Entry(1, Play, EventPushed).Action);
  // This entry sits in the default set, because the push of Play has made that set active by the
  // time button 1 is pressed.
  Post(Entry(0, One, EventPushed).Action, 16);
  Entry(0, One, EventPushed).Action.Flags |= RunAtReleaseUnlessHeld;
  PressAll({{Stop, EventHeld, 100}, {Play, EventPushed, 200}});
  // Makes sure the text appears for the event that let the key up; without this the searches in
  // the loop below could pass for the wrong reason. The check for the tap further down serves the
  // same end.
  ASSERT_NE(Explained().find("Let up A"), std::string::npos) << Explained();
  PressAll({{One, EventPushed, 300}, {One, EventReleased, 400}});
  ASSERT_NE(Explained().find("Tap runs at the release"), std::string::npos) << Explained();
  // As many events as the ring has slots, so each slot is used again, among them those of the
  // let-up and of the tap. Stop's Released has no action and no key is held any more, so none of
  // these events has a reason to tell of either.
  for (std::uint32_t i = 0; i < RecentPressCount; ++i) {
    PressAll({{Stop, EventReleased, 500 + i}});
    const std::string text = Explained();
    EXPECT_EQ(text.find("Let up"), std::string::npos) << i << text;
    EXPECT_EQ(text.find("Tap"), std::string::npos) << i << text;
  }
}
