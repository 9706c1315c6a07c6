// The set follows the program in front: chosen again at a push whose
// foreground window, and the program behind it, changed; never between a
// push and its Held and Released events; and what "When no program matches"
// does, also for "Activate based on focus" actions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/press_explanation.h"
#include "runtime/dispatch.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

// Windows of the fake desktop and the processes behind them.
constexpr Desktop::Window Vlc = 0x100, VlcDialog = 0x101, Notepad = 0x200, StoreFrame = 0x300, StoreApp = 0x301,
                          Elevated = 0x400, BareFrame = 0x500;
constexpr std::uint32_t VlcProcess = 10, NotepadProcess = 20, FrameHostProcess = 30, CalculatorProcess = 31,
                        ElevatedProcess = 40, OtherFrameHostProcess = 50;
constexpr char Volume[] = "\\Device\\HarddiskVolume2";

// Sets 0 Default, 1 Media, 2 Browser, 3 Apps, 4 Frames; in each, Number 1
// Pushed posts 0x8000 + the set's index, so a posted message tells the set
// that handled the push. Number 2 Pushed of the default set activates
// Browser, Number 3 activates by focus.
class FollowFront : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Media", "Browser", "Apps", "Frames"}, 0);
    for (std::int32_t set = 0; set < LiveSets.Count; ++set) {
      Action& action = Entry(set, 1, EventPushed).Action;
      MakePost(action, 0x8000 + static_cast<std::uint32_t>(set));
      Enable(action);
    }
    MakeSetAction(Entry(0, 2, EventPushed).Action, 2, ControlSetMode::Activate);
    Enable(Entry(0, 2, EventPushed).Action);
    MakeSetAction(Entry(0, 3, EventPushed).Action, 0, ControlSetMode::ActivateByFocus);
    Enable(Entry(0, 3, EventPushed).Action);
    ASSERT_NE(LiveSets.Processes.Add("vlc.exe", 1), nullptr);
    ASSERT_NE(LiveSets.Processes.Add("calculator.exe", 3), nullptr);
    ASSERT_NE(LiveSets.Processes.Add("ApplicationFrameHost.exe", 4), nullptr);
    LiveSets.Settings.FollowForeground = true;

    FakeDesktop::State& desktop = FakeDesktop::Get();
    const struct {
      Desktop::Window Window;
      std::uint32_t Process;
    } windows[] = {{Vlc, VlcProcess},
                   {VlcDialog, VlcProcess},
                   {Notepad, NotepadProcess},
                   {StoreFrame, FrameHostProcess},
                   {StoreApp, CalculatorProcess},
                   {Elevated, ElevatedProcess},
                   {BareFrame, OtherFrameHostProcess}};
    for (const auto& w : windows) desktop.WindowProcesses[w.Window] = w.Process;
    Program(VlcProcess, "\\Program Files\\VideoLAN\\vlc.exe");
    Program(NotepadProcess, "\\Windows\\notepad.exe");
    Program(FrameHostProcess, "\\Windows\\System32\\ApplicationFrameHost.exe");
    Program(OtherFrameHostProcess, "\\Windows\\System32\\ApplicationFrameHost.exe");
    Program(CalculatorProcess, "\\Program Files\\WindowsApps\\Calculator\\Calculator.exe");
    desktop.Processes[ElevatedProcess] = {false, true, "", false};  // refuses both rights
    // The frame holds a window of its own process first, then the app's.
    desktop.WindowProcesses[0x302] = FrameHostProcess;
    desktop.Children[StoreFrame] = {0x302, StoreApp};
    desktop.Children[BareFrame] = {};
    desktop.DriveDevices['C'] = Volume;
  }

  void Program(std::uint32_t process, const std::string& path) {
    FakeDesktop::Get().Processes[process] = {true, true, Volume + path};
  }

  // The set whose key map a push of Number 1 with `window` in front asked
  // first, when it is also the one that ran the entry (as its post tells).
  std::int32_t PushWith(Desktop::Window window) {
    FakeDesktop::State& desktop = FakeDesktop::Get();
    desktop.Foreground = window;
    desktop.PostCalls = 0;
    EXPECT_EQ(HandleKey(0, 1, EventPushed), 1u);
    EXPECT_EQ(desktop.OpenHandles, 0u) << "every process opened is closed";
    EXPECT_EQ(LastPress()->KeySet, ActiveSet);
    if (window != 0) {  // with no window in front the post has nowhere to go
      EXPECT_EQ(desktop.PostCalls, 1u);
      EXPECT_EQ(desktop.Posted[0].Message, 0x8000u + static_cast<std::uint32_t>(LiveSets.Current));
    }
    return LiveSets.Current;
  }
};

TEST_F(FollowFront, EachPushRunsInTheSetOfTheProgramInFront) {
  struct Step {
    const char* What;
    Desktop::Window Window;
    bool PressActivateFirst;  // Number 2 (Activate "Browser") before the push
    std::int32_t DefaultRuleSet;
    std::int32_t KeepRuleSet;
    FrontStep Front;
    std::uint32_t Opened;  // OpenProcess calls of the push
  };
  const Step steps[] = {
      {"a matching program", Vlc, false, 1, 1, FrontStep::Changed, 1},
      {"the same window again: one call and a comparison", Vlc, false, 1, 1, FrontStep::SameWindow, 0},
      {"an Activate action holds while the program stays", Vlc, true, 2, 2, FrontStep::SameWindow, 0},
      {"another window of the same program", VlcDialog, false, 2, 2, FrontStep::SameProgram, 1},
      {"a program that matches nothing", Notepad, false, 0, 2, FrontStep::Changed, 1},
      {"a Store app: the frame's child of another process", StoreFrame, false, 3, 3, FrontStep::Changed, 2},
      {"a process that cannot be opened", Elevated, false, 0, 3, FrontStep::Changed, 2},
      {"no window in front", 0, false, 0, 3, FrontStep::Changed, 0},
      {"a frame without an app's window: the frame host itself", BareFrame, false, 4, 4, FrontStep::Changed, 1},
      {"back to the first program", Vlc, false, 1, 1, FrontStep::Changed, 1},
  };
  for (const NoMatchRule rule : {NoMatchRule::DefaultSet, NoMatchRule::KeepActive}) {
    SCOPED_TRACE(rule == NoMatchRule::DefaultSet ? "when nothing matches: the default set" : "... keep the active set");
    LiveSets.Settings.WhenNothingMatches = rule;
    FollowedWindow = 0;
    FollowedProcessId = 0;
    ActivateControlSet(0);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.What);
      FakeDesktop::State& desktop = FakeDesktop::Get();
      if (step.PressActivateFirst) {
        desktop.Foreground = step.Window;
        EXPECT_EQ(HandleKey(0, 2, EventPushed), 1u);
      }
      desktop.OpenedProcessIds.clear();
      desktop.ForegroundCalls = 0;
      EXPECT_EQ(PushWith(step.Window), rule == NoMatchRule::DefaultSet ? step.DefaultRuleSet : step.KeepRuleSet);
      EXPECT_EQ(LastPress()->Steps.Front, step.Front);
      EXPECT_EQ(desktop.OpenedProcessIds.size(), step.Opened) << "the limited right, and the full one when refused";
      if (step.Front == FrontStep::SameWindow) {
        EXPECT_EQ(desktop.ForegroundCalls, 2u) << "the one call of the follow, and the post's to the window in front";
      }
    }
  }
}

TEST_F(FollowFront, APressHeldAndReleasedStaysInTheSetItsPushRanIn) {
  for (std::int32_t set = 0; set < LiveSets.Count; ++set) {
    for (const std::uint8_t event : {EventReleased, EventHeld}) {
      Action& action = Entry(set, 1, event).Action;
      MakePost(action, 0x9000 + 16 * static_cast<std::uint32_t>(set) + event);
      Enable(action);
    }
  }
  EXPECT_EQ(PushWith(Vlc), 1);
  // The user switches programs with the button still down.
  FakeDesktop::State& desktop = FakeDesktop::Get();
  desktop.Foreground = Notepad;
  desktop.PostCalls = 0;
  desktop.OpenedProcessIds.clear();
  EXPECT_EQ(HandleKey(0, 1, EventHeld), 1u);
  EXPECT_EQ(HandleKey(0, 1, EventHeld), 1u);
  EXPECT_EQ(HandleKey(0, 1, EventReleased), 1u);
  EXPECT_EQ(PostedMessages(), (std::vector<std::uint32_t>{0x9012, 0x9012, 0x9010}));
  EXPECT_TRUE(desktop.OpenedProcessIds.empty());
  EXPECT_EQ(LastPress()->Steps.Front, FrontStep::NotAsked);
  EXPECT_EQ(PushWith(Notepad), 0) << "the next push follows";
}

TEST_F(FollowFront, WhenTheSetDoesNotFollowAPushAsksNothingOfTheProgramInFront) {
  LiveSets.Settings.FollowForeground = false;
  FakeDesktop::State& desktop = FakeDesktop::Get();
  desktop.Foreground = Vlc;
  desktop.ForegroundCalls = 0;
  EXPECT_EQ(HandleKey(0, 2, EventPushed), 1u);  // Activate: no window asked
  EXPECT_EQ(desktop.ForegroundCalls, 0u);
  EXPECT_EQ(PushWith(Vlc), 2);
  EXPECT_TRUE(desktop.OpenedProcessIds.empty());
  EXPECT_EQ(LastPress()->Steps.Front, FrontStep::NotAsked);
}

// "When no program matches" decides for the action too; only a set the
// program in front did choose records its window.
TEST_F(FollowFront, ActivateByFocusKeepsTheActiveSetWhenNothingMatchesIfAsked) {
  LiveSets.Settings.FollowForeground = false;
  struct Case {
    const char* What;
    Desktop::Window Window;
    std::int32_t DefaultRuleSet, KeepRuleSet;
    Desktop::Window DefaultRuleLast, KeepRuleLast;  // LastActivationWindow, from 0x999
  } const cases[] = {
      {"a matching program", Vlc, 1, 1, Vlc, Vlc},
      {"a Store app", StoreFrame, 3, 3, StoreFrame, StoreFrame},
      {"nothing matches", Notepad, 0, 2, Notepad, 0x999},
      {"not opened", Elevated, 0, 2, 0x999, 0x999},
      {"no window", 0, 0, 2, 0x999, 0x999},
  };
  for (const NoMatchRule rule : {NoMatchRule::DefaultSet, NoMatchRule::KeepActive}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (rule == NoMatchRule::DefaultSet ? ", default set" : ", keep"));
      LiveSets.Settings.WhenNothingMatches = rule;
      ActivateControlSet(2);
      LastActivationWindow = 0x999;
      FakeDesktop::Get().Foreground = c.Window;
      EXPECT_EQ(HandleKey(0, 3, EventPushed), 1u);
      const bool keep = rule == NoMatchRule::KeepActive;
      EXPECT_EQ(LiveSets.Current, keep ? c.KeepRuleSet : c.DefaultRuleSet);
      EXPECT_EQ(LastActivationWindow, keep ? c.KeepRuleLast : c.DefaultRuleLast);
    }
  }
}

// The line the explanation gives the program in front, under the press's
// first line; none when the window stayed.
TEST_F(FollowFront, TheExplanationTellsWhatTheProgramInFrontChose) {
  struct Case {
    const char* What;
    Desktop::Window Window;
    NoMatchRule Rule;
    const char* Line;
  } const cases[] = {
      {"a match", Vlc, NoMatchRule::DefaultSet,
       "The program in front changed to vlc.exe (C:\\Program Files\\VideoLAN\\vlc.exe): row 1 of the process map "
       "(\"vlc.exe\") matches it: set 1 \"Media\" is chosen"},
      {"the same window", Vlc, NoMatchRule::DefaultSet, nullptr},
      {"the same program", VlcDialog, NoMatchRule::DefaultSet,
       "Another window of the same program is in front: the set stays"},
      {"no match, kept", Notepad, NoMatchRule::KeepActive,
       "The program in front changed to notepad.exe (C:\\Windows\\notepad.exe): no row of the process map matches "
       "it: the active set is kept"},
      {"a Store app", StoreFrame, NoMatchRule::DefaultSet,
       "The program in front changed to Calculator.exe (C:\\Program Files\\WindowsApps\\Calculator\\Calculator.exe), "
       "a Store app in its frame window: row 2 of the process map (\"calculator.exe\") matches it: set 3 \"Apps\" is "
       "chosen"},
      {"not opened", Elevated, NoMatchRule::DefaultSet,
       "The program in front changed, but it (process 40) could not be opened, not even with the limited query right: "
       "the default set \"Default\" is chosen"},
      {"no window", 0, NoMatchRule::KeepActive, "No window is in front any more: the active set is kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    LiveSets.Settings.WhenNothingMatches = c.Rule;
    PushWith(c.Window);
    char text[2048];
    ExplainLastPress(text, sizeof text);
    const std::string lines = text;
    const std::size_t second = lines.find('\n') + 1;
    const std::string line = lines.substr(second, lines.find('\n', second) - second);
    if (c.Line == nullptr)
      EXPECT_EQ(line.rfind("Sequences of ", 0), 0u) << line;
    else
      EXPECT_EQ(line, c.Line);
  }
}

}  // namespace
