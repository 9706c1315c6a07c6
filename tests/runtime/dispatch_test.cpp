/*
 * Drives key events through HandleKey against a fake desktop and checks what gets posted or
 * activated. A pushed event first goes to the sequences of the active set and, unless that set
 * handled a completion, to those of the default set; the suppress mode of the last set fed then
 * decides whether the key map runs. That stage asks the active set's entry and then the default
 * set's. Further tests call ExecuteAction directly, including for deferral, whose depth counters
 * must be zero again afterwards. Sets and desktop are shared state, so tables reset what a case
 * could leave behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

using Messages = std::vector<std::uint32_t>;
using ActionMaker = void (*)(Action&);

void Nothing(Action&) {}
void EnabledNoAction(Action& a) {
  a.Reset(ActionType::NoAction);
  Enable(a);
}
void EnabledUseMouse(Action& a) {
  a.Reset(ActionType::UseMouse);
  Enable(a);
}
void EnabledType9(Action& a) {
  a.Reset(static_cast<ActionType>(9));
  Enable(a);
}
void EnabledMode7(Action& a) {
  MakeSetAction(a, 0, static_cast<ControlSetMode>(7));
  Enable(a);
}
void EnabledDeferToMissingSet(Action& a) {
  MakeSetAction(a, 5, ControlSetMode::DeferTo);
  Enable(a);
}
// Posts of message M; tests tell actions apart by the message.
template <std::uint32_t M>
void EnabledPost(Action& a) {
  MakePost(a, M);
  Enable(a);
}
// Left without the enabled flag: HandleKey passes such an entry by, yet a deferral from another
// set still runs it.
template <std::uint32_t M>
void DisabledPost(Action& a) {
  MakePost(a, M);
}

// The default set (0) and one other set (1), which is active.
class TwoSets : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Other"}, 1);
  }
};

struct KeyMapCase {
  const char* Name;
  ActionMaker Active;
  ActionMaker Default;
  std::uint32_t Result;
  Messages Posted;
};

TEST_F(TwoSets, KeyMapStageAsksTheActiveSetThenTheDefaultSet) {
  // The rows separate two outcomes: a disabled or unhandled entry lets the default set try, while
  // an enabled entry that does nothing ends the search with result 1. Held events are used because
  // they skip the sequence stage.
  const KeyMapCase cases[] = {
      {"enabled entry handled", EnabledPost<100>, EnabledPost<200>, 1, {100}},
      {"disabled entry passes on", DisabledPost<100>, EnabledPost<200>, 1, {200}},
      {"undefined type 9 passes on", EnabledType9, EnabledPost<200>, 1, {200}},
      {"control-set mode 7 passes on", EnabledMode7, EnabledPost<200>, 1, {200}},
      {"DeferTo a missing set passes on", EnabledDeferToMissingSet, EnabledPost<200>, 1, {200}},
      {"enabled NoAction consumes", EnabledNoAction, EnabledPost<200>, 1, {}},
      {"enabled UseMouse consumes", EnabledUseMouse, EnabledPost<200>, 1, {}},
      {"default entry disabled too", DisabledPost<100>, DisabledPost<200>, 0, {}},
      {"default entry not handled either", EnabledType9, EnabledType9, 0, {}},
      {"nothing mapped", Nothing, Nothing, 0, {}},
  };
  for (const KeyMapCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeDesktop::Reset();
    FakeDesktop::Get().Foreground = FocusWindow;
    c.Active(Entry(1, 7, EventHeld).Action);
    c.Default(Entry(0, 7, EventHeld).Action);
    EXPECT_EQ(HandleKey(0, 7, EventHeld), c.Result);
    EXPECT_EQ(PostedMessages(), c.Posted);
    EXPECT_EQ(FakeDesktop::Get().TickReads, 1u);
    // The entries outlive the case, and the flag would carry over to rows that leave an entry as
    // it is, so type and flags are both cleared.
    Entry(1, 7, EventHeld).Action.Reset(ActionType::NoAction);
    Entry(0, 7, EventHeld).Action.Reset(ActionType::NoAction);
    Entry(1, 7, EventHeld).Action.Flags = 0;
    Entry(0, 7, EventHeld).Action.Flags = 0;
  }
}

TEST_F(TwoSets, HostValuesAreCutToTheirLowBits) {
  // Each mapped entry of the active set posts button * 10 + event.
  const std::pair<std::uint8_t, std::uint8_t> mapped[] = {{5, 1}, {7, 0}, {7, 2}};
  for (auto [button, event] : mapped) {
    MakePost(Entry(1, button, event).Action, button * 10u + event);
    Enable(Entry(1, button, event).Action);
  }
  // Buttons are reduced to their low eight bits: 261 is 0x105 and becomes 5, and 0x107 with event
  // 0x100 becomes button 7, event 0, posting 70. Button 60 and event 3 are the first values out of
  // range, and 0xFFFFFFFF becomes 255, which is out of range too.
  struct Case {
    std::uint32_t Button, Event, Result;
    Messages Posted;
  } const cases[] = {
      {5, 1, 1, {51}},         {261, 1, 1, {51}}, {5, 0x10001, 1, {51}}, {7, 0x10002, 1, {72}},
      {0x107, 0x100, 1, {70}}, {60, 1, 0, {}},    {7, 3, 0, {}},         {0xFFFFFFFF, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.Button << " event " << c.Event);
    FakeDesktop::Reset();
    FakeDesktop::Get().Foreground = FocusWindow;
    EXPECT_EQ(HandleKey(0xDEADBEEF, c.Button, c.Event), c.Result);
    EXPECT_EQ(PostedMessages(), c.Posted);
  }
}

TEST_F(TwoSets, OnlyPushedEventsReachTheSequencesWithOneTickRead) {
  // The comparison with the pushed event ignores bit 16 but not bit 8: 0x10001 feeds the sequences
  // and 0x101 does not, although the key map takes event 0x100 for 0.
  struct Case {
    std::uint32_t Event;
    bool Fed;
  } const cases[] = {{0, false}, {1, true}, {2, false}, {0x10001, true}, {0x101, false}, {0x10000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.Event);
    FakeDesktop::Reset();
    FakeDesktop::Get().Tick = 777;
    // LastTick starts at 5, unlike the clock's 777, so a change shows that a set was fed. Neither
    // set has a sequence, so the active one finds no match and the default one is fed as well.
    Set(0).Sequences.LastTick = 5;
    Set(1).Sequences.LastTick = 5;
    HandleKey(0, 3, c.Event);
    EXPECT_EQ(FakeDesktop::Get().TickReads, 1u);
    EXPECT_EQ(Set(1).Sequences.LastTick, c.Fed ? 777u : 5u);
    EXPECT_EQ(Set(0).Sequences.LastTick, c.Fed ? 777u : 5u);
  }
}

// One sequence stage setting for each of the two sets: its sequence as
// button digits ("" for none), that sequence's action and the set's suppress mode.
struct SequenceSide {
  const char* Buttons;
  ActionMaker Action;
  SuppressMode Suppress;
};

// Active belongs to set 1 and Default to set 0. DefaultFed tells whether the event should reach
// the default set's sequences at all, judged by its LastTick.
struct SequenceCase {
  const char* Name;
  SequenceSide Active;
  SequenceSide Default;
  std::uint32_t Result;
  Messages Posted;
  bool DefaultFed;
};

void EnabledDeferToDefault(Action& a) {
  MakeSetAction(a, 0, ControlSetMode::DeferTo);
  Enable(a);
}

TEST_F(TwoSets, SequenceStageAndTheSuppressDecisionOfTheLastSetFed) {
  using S = SuppressMode;
  // A completion handled by the active set stops the feeding, and that set's own mode applies.
  // Otherwise the default set's result and mode replace the active one's, even if the active set
  // is in the middle of a sequence: in the row with an active partial match in OnPartial, the
  // default set has no match, so the key map still posts 100. OnPartial suppresses on completion
  // as well as on a partial match, and a suppressed event returns 1 even when nothing is posted.
  const SequenceCase cases[] = {
      {"handled completion, Never: key map runs too",
       {"1", EnabledPost<300>, S::Never},
       {"1", EnabledPost<400>, S::OnComplete},
       1,
       {300, 100},
       false},
      {"handled completion, OnComplete suppresses",
       {"1", EnabledPost<300>, S::OnComplete},
       {"", Nothing, S::Never},
       1,
       {300},
       false},
      {"handled completion, OnPartial suppresses",
       {"1", EnabledPost<300>, S::OnPartial},
       {"1", EnabledPost<400>, S::Never},
       1,
       {300},
       false},
      {"unhandled completion: the default set's NoMatch decides",
       {"1", EnabledType9, S::OnComplete},
       {"", Nothing, S::Never},
       1,
       {100},
       true},
      {"unhandled completion: the default set completes too",
       {"1", EnabledType9, S::OnComplete},
       {"1", EnabledPost<400>, S::OnComplete},
       1,
       {400},
       true},
      {"default set completes, Never",
       {"", Nothing, S::OnPartial},
       {"1", EnabledPost<400>, S::Never},
       1,
       {400, 100},
       true},
      {"active partial in OnPartial, default NoMatch: not suppressed",
       {"12", EnabledPost<300>, S::OnPartial},
       {"", Nothing, S::Never},
       1,
       {100},
       true},
      {"default partial in OnPartial suppresses",
       {"12", EnabledPost<300>, S::Never},
       {"12", EnabledPost<400>, S::OnPartial},
       1,
       {},
       true},
      {"disabled sequence never completes",
       {"1", DisabledPost<300>, S::OnComplete},
       {"", Nothing, S::Never},
       1,
       {100},
       true},
      {"sequence deferring to its counterpart in the default set",
       {"1", EnabledDeferToDefault, S::OnComplete},
       {"1", DisabledPost<300>, S::Never},
       1,
       {300},
       false},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Progress, ticks and added sequences from one row would change the next, and the LastTick of
    // 0 expected of an unfed default set needs fresh sets.
    ResetPlugin();
    UseSets({"Default", "Other"}, 1);
    FakeDesktop::Get().Foreground = FocusWindow;
    FakeDesktop::Get().Tick = 9000;
    EnabledPost<100>(Entry(1, 1, EventPushed).Action);
    EnabledPost<200>(Entry(0, 1, EventPushed).Action);
    const SequenceSide* sides[] = {&c.Default, &c.Active};
    for (std::int32_t set = 0; set < 2; ++set) {
      Set(set).Sequences.Suppress = sides[set]->Suppress;
      const std::string digits = sides[set]->Buttons;
      if (digits.empty()) continue;
      std::vector<ButtonCode> codes;
      for (char digit : digits) codes.push_back(static_cast<ButtonCode>(digit - '0'));
      sides[set]->Action(AddSequence(set, codes).Action);
    }

    EXPECT_EQ(HandleKey(0, 1, EventPushed), c.Result);
    EXPECT_EQ(PostedMessages(), c.Posted);
    EXPECT_EQ(Set(0).Sequences.LastTick, c.DefaultFed ? 9000u : 0u);
    EXPECT_EQ(FakeDesktop::Get().TickReads, 1u);
  }
}

TEST_F(RuntimeTest, ASingleSetFeedsItsSequencesOnce) {
  UseSets({"Default"});
  // One push of 1 leaves the sequence 1, 1 half done. The default set is also the active one here,
  // so it must not be fed a second time.
  MakePost(AddSequence(0, {1, 1}).Action, 300);
  Enable(Set(0).Sequences.Items[0].Action);
  Set(0).Sequences.Suppress = SuppressMode::Never;
  MakePost(Entry(0, 1, EventPushed).Action, 100);
  Enable(Entry(0, 1, EventPushed).Action);

  // Fed twice, the one push would complete 1, 1.
  EXPECT_EQ(HandleKey(0, 1, EventPushed), 1u);
  EXPECT_EQ(PostedMessages(), Messages{100});
}

TEST_F(RuntimeTest, ASequenceThatActivatesASetHandsTheKeyMapStageToIt) {
  UseSets({"Default", "First", "Second"}, 1);
  Sequence& sequence = AddSequence(1, {4});
  MakeSetAction(sequence.Action, 2, ControlSetMode::Activate);
  Enable(sequence.Action);
  // Set 1 was fed, and its mode Never lets the key map run. By then set 2 is active, so its entry
  // posts 200; using the set that was active when the event arrived would post 100.
  Set(1).Sequences.Suppress = SuppressMode::Never;
  MakePost(Entry(1, 4, EventPushed).Action, 100);
  Enable(Entry(1, 4, EventPushed).Action);
  MakePost(Entry(2, 4, EventPushed).Action, 200);
  Enable(Entry(2, 4, EventPushed).Action);

  EXPECT_EQ(HandleKey(0, 4, EventPushed), 1u);
  EXPECT_EQ(ActiveSet, &Set(2));
  EXPECT_EQ(PostedMessages(), Messages{200});
}

// --- Deferral ---------------------------------------------------------------

std::int32_t DepthOf(const KeyMapEntry& entry) { return entry.Action.Set.DeferDepth; }

TEST_F(RuntimeTest, DeferToWithOneSetIsNotHandledAtOnce) {
  UseSets({"Default"});
  // The set defers to itself. The depth limit equals the number of sets, here 1, so the action
  // ends without being handled.
  MakeSetAction(Entry(0, 7, EventReleased).Action, 0, ControlSetMode::DeferTo);
  Enable(Entry(0, 7, EventReleased).Action);

  EXPECT_EQ(HandleKey(0, 7, EventReleased), 0u);
  EXPECT_EQ(DepthOf(Entry(0, 7, EventReleased)), 0);
}

TEST_F(TwoSets, MutualDeferralStopsAndReportsNotHandled) {
  MakeSetAction(Entry(1, 7, EventReleased).Action, 0, ControlSetMode::DeferTo);
  Enable(Entry(1, 7, EventReleased).Action);
  MakeSetAction(Entry(0, 7, EventReleased).Action, 1, ControlSetMode::DeferTo);
  Enable(Entry(0, 7, EventReleased).Action);

  // HandleKey tries the active entry and then the default one, and each start runs round the same
  // loop until the limit stops it. A counter left above zero would use up part of the limit for
  // later events.
  EXPECT_EQ(HandleKey(0, 7, EventReleased), 0u);
  EXPECT_EQ(DepthOf(Entry(1, 7, EventReleased)), 0);
  EXPECT_EQ(DepthOf(Entry(0, 7, EventReleased)), 0);
  // The counters are clear, so the next event behaves the same.
  EXPECT_EQ(HandleKey(0, 7, EventReleased), 0u);
  EXPECT_TRUE(PostedMessages().empty());
}

TEST_F(TwoSets, DeferToRunsADisabledTargetEntry) {
  MakeSetAction(Entry(1, 7, EventReleased).Action, 0, ControlSetMode::DeferTo);
  Enable(Entry(1, 7, EventReleased).Action);
  // This entry is not enabled, so HandleKey would pass it by if it came to it directly; the post
  // proves that deferral ran it.
  MakePost(Entry(0, 7, EventReleased).Action, 200);

  EXPECT_EQ(HandleKey(0, 7, EventReleased), 1u);
  EXPECT_EQ(PostedMessages(), Messages{200});
  EXPECT_EQ(DepthOf(Entry(1, 7, EventReleased)), 0);
}

TEST_F(TwoSets, DeferToAnEntryThatNamesNoButtonIsNotHandled) {
  // Only a damaged list can hold such an entry; its counterpart does not exist.
  KeyMapEntry& entry = Entry(1, 7, EventReleased);
  MakeSetAction(entry.Action, 0, ControlSetMode::DeferTo);
  Enable(entry.Action);
  // Deferral finds the counterpart through the button stored in the entry, not through the entry's
  // place in the map. HandleKey still reaches the entry at button 7, the deferral to button 70
  // fails, and the default set gets its turn.
  entry.Button = 70;
  EnabledPost<200>(Entry(0, 7, EventReleased).Action);

  EXPECT_EQ(HandleKey(0, 7, EventReleased), 1u);
  EXPECT_EQ(PostedMessages(), Messages{200}) << "the default set's own entry ran";
  EXPECT_EQ(DepthOf(entry), 0);
}

// Sets 0 to n - 1; set i > 0 defers to set i - 1 and the last one is active.
class DeferralChain : public RuntimeTest {
 protected:
  // Adds the sets directly to the live list, so the default set has to be assigned by hand and the
  // last set made active. Sets are named after their indexes because names must be unique.
  void Build(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) ASSERT_NE(LiveSets.AddNamed(std::to_string(i).c_str()), nullptr);
    DefaultSet = LiveSets.GetItem(0);
    ActivateControlSet(count - 1);
    for (std::int32_t i = 1; i < count; ++i) {
      MakeSetAction(Entry(i, 2, EventHeld).Action, i - 1, ControlSetMode::DeferTo);
      Enable(Entry(i, 2, EventHeld).Action);
    }
  }
  bool AllCountersClear() {
    for (std::int32_t i = 0; i < LiveSets.Count; ++i)
      if (DepthOf(Entry(i, 2, EventHeld)) != 0) return false;
    return true;
  }
};

TEST_F(DeferralChain, AChainThroughEverySetRunsItsLastEntry) {
  // Deferral goes 5, 4, 3, 2, 1, 0, visiting each entry once, so the limit of 6 is not reached.
  Build(6);
  MakePost(Entry(0, 2, EventHeld).Action, 500);  // disabled, reached only by deferral

  EXPECT_EQ(HandleKey(0, 2, EventHeld), 1u);
  EXPECT_EQ(PostedMessages(), Messages{500});
  EXPECT_TRUE(AllCountersClear());
}

TEST_F(DeferralChain, ALongCycleEndsNotHandledWithoutExhaustingTheStack) {
  // With 300 sets the cycle runs about 300 * 300 deferrals before a counter
  // reaches the number of sets.
  Build(300);
  // Closes the cycle by sending set 0 back to the last set. Its entry is enabled too, so HandleKey
  // enters the cycle a second time from the default set after the first attempt fails.
  MakeSetAction(Entry(0, 2, EventHeld).Action, 299, ControlSetMode::DeferTo);
  Enable(Entry(0, 2, EventHeld).Action);

  EXPECT_EQ(HandleKey(0, 2, EventHeld), 0u);
  EXPECT_TRUE(AllCountersClear());
  EXPECT_TRUE(PostedMessages().empty());
}

TEST_F(TwoSets, DeferSequenceRunsTheFirstSequenceWithTheSameButtons) {
  // The default set offers three candidates: 3 alone has just the first button, and of the two
  // with 3, 4 the earlier wins, giving 500 and not 700.
  MakePost(AddSequence(0, {3}).Action, 600);
  Enable(Set(0).Sequences.Items[0].Action);
  MakePost(AddSequence(0, {3, 4}).Action, 500);  // disabled: deferral runs it anyway
  AddSequence(0, {3, 4});
  MakePost(Set(0).Sequences.Items[2].Action, 700);
  Sequence& source = AddSequence(1, {3, 4});
  MakeSetAction(source.Action, 0, ControlSetMode::DeferTo);

  // The source is not enabled either: ExecuteAction runs an action without regard to the flag,
  // which matters to HandleKey.
  EXPECT_TRUE(ExecuteAction(source));
  EXPECT_EQ(PostedMessages(), Messages{500});
  EXPECT_EQ(source.Action.Set.DeferDepth, 0);

  Sequence& lonely = AddSequence(1, {9, 9});
  MakeSetAction(lonely.Action, 0, ControlSetMode::DeferTo);
  EXPECT_FALSE(ExecuteAction(lonely)) << "the default set has no 9, 9";
  EXPECT_EQ(lonely.Action.Set.DeferDepth, 0);
}

TEST_F(TwoSets, MutualSequenceDeferralIsNotHandled) {
  MakeSetAction(AddSequence(0, {5, 6}).Action, 1, ControlSetMode::DeferTo);
  Sequence& source = AddSequence(1, {5, 6});
  MakeSetAction(source.Action, 0, ControlSetMode::DeferTo);

  EXPECT_FALSE(ExecuteAction(source));
  EXPECT_EQ(source.Action.Set.DeferDepth, 0);
  EXPECT_EQ(Set(0).Sequences.Items[0].Action.Set.DeferDepth, 0);
  EXPECT_FALSE(DeferSequence(Set(0), source)) << "the same chain entered through DeferSequence";
}

// --- Actions ----------------------------------------------------------------

struct ResultCase {
  const char* Name;
  ActionMaker Make;
  // False lets the event pass on to the next set; true ends the search, even if the action had no
  // effect.
  bool Handled;
};

void Type6(Action& a) { a.Reset(static_cast<ActionType>(6)); }
void Type255(Action& a) { a.Reset(static_cast<ActionType>(255)); }
void Mode3(Action& a) { MakeSetAction(a, 1, static_cast<ControlSetMode>(3)); }
void Mode255(Action& a) { MakeSetAction(a, 1, static_cast<ControlSetMode>(255)); }
void ActivateMissing(Action& a) { MakeSetAction(a, 9, ControlSetMode::Activate); }
void ActivateNegative(Action& a) { MakeSetAction(a, -1, ControlSetMode::Activate); }
void PostToTarget7(Action& a) {
  MakePost(a, 1);
  a.Window.Target = static_cast<WindowTarget>(7);
}

TEST_F(TwoSets, ExecuteActionResultByType) {
  // A missing set is treated differently by mode: Activate consumes the key and changes nothing,
  // while DeferTo reports not handled so that another set can answer.
  const ResultCase cases[] = {
      {"NoAction", EnabledNoAction, true},
      {"UseMouse", EnabledUseMouse, true},
      {"type 6", Type6, false},
      {"type 9", EnabledType9, false},
      {"type 255", Type255, false},
      {"mode 3", Mode3, false},
      {"mode 255", Mode255, false},
      {"Activate a missing set", ActivateMissing, true},
      {"Activate index -1", ActivateNegative, true},
      {"DeferTo a missing set", EnabledDeferToMissingSet, false},
      {"WindowMessage to no window", PostToTarget7, true},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyMapEntry& entry = Entry(1, 0, EventReleased);
    c.Make(entry.Action);
    EXPECT_EQ(ExecuteAction(entry), c.Handled);
    EXPECT_EQ(ActiveSet, &Set(1)) << "no set was activated";
    EXPECT_EQ(FakeDesktop::Get().PostCalls, 0u);
    EXPECT_TRUE(FakeDesktop::Get().ShellCalls.empty());
    EXPECT_EQ(FakeDesktop::Get().SendCalls, 0u);
  }
}

TEST_F(TwoSets, ActivateMakesTheNamedSetCurrent) {
  KeyMapEntry& entry = Entry(1, 0, EventReleased);
  MakeSetAction(entry.Action, 0, ControlSetMode::Activate);
  EXPECT_TRUE(ExecuteAction(entry));
  EXPECT_EQ(ActiveSet, &Set(0));
  EXPECT_EQ(LiveSets.Current, 0);
}

TEST_F(TwoSets, UseKeyboardSendsItsKey) {
  KeyMapEntry& entry = Entry(1, 0, EventReleased);
  entry.Action.Reset(ActionType::UseKeyboard);
  entry.Action.Keys.VirtualKey = 0x41;
  entry.Action.Keys.Stroke = KeyStroke::Press;
  EXPECT_TRUE(ExecuteAction(entry));
  std::vector<std::pair<std::uint8_t, bool>> sent;  // key and whether it goes up
  for (const Desktop::KeyInput& record : FakeDesktop::AllSentKeys()) sent.emplace_back(record.VirtualKey, record.KeyUp);
  const std::vector<std::pair<std::uint8_t, bool>> downThenUp = {{0x41, false}, {0x41, true}};
  EXPECT_EQ(sent, downThenUp);
}

struct ProgramCase {
  const char* Name;
  const char* Program;
  const char* Parameters;
  const char* Directory;
  std::int16_t ShowCommand;
  bool Started;
  // The 16-bit field is widened with its sign, so -1 arrives as -1 and not as 65535.
  int PassedShowCommand;
};

TEST_F(TwoSets, RunProgramPassesAbsentFieldsAsNoValue) {
  // Null and empty differ: a null program starts nothing, though the action counts as handled,
  // while an empty one is passed on. Null parameters or directory arrive as absent, empty ones as
  // present with no text.
  const ProgramCase cases[] = {
      {"absent program starts nothing", nullptr, "-x", "C:\\", 1, false, 0},
      {"empty program goes to the shell", "", nullptr, nullptr, 1, true, 1},
      {"absent parameters and directory", "notepad.exe", nullptr, nullptr, 3, true, 3},
      {"empty parameters and directory", "notepad.exe", "", "", 0, true, 0},
      {"all fields", "a.exe", "-p 1", "C:\\work", 11, true, 11},
      {"show command -1 keeps its sign", "a.exe", nullptr, nullptr, -1, true, -1},
      {"show command -32768 keeps its sign", "a.exe", nullptr, nullptr, -32768, true, -32768},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeDesktop::Reset();
    KeyMapEntry& entry = Entry(1, 0, EventReleased);
    entry.Action.Reset(ActionType::RunProgram);
    // The action owns its strings; the fixture's literals are only borrowed.
    entry.Action.Run.Program = const_cast<char*>(c.Program);
    entry.Action.Run.Parameters = const_cast<char*>(c.Parameters);
    entry.Action.Run.Directory = const_cast<char*>(c.Directory);
    entry.Action.Run.ShowCommand = c.ShowCommand;
    EXPECT_TRUE(ExecuteAction(entry));
    // Takes the borrowed literals out of the action before the next Reset could release them as if
    // they were owned.
    entry.Action.Run = {};

    const auto& calls = FakeDesktop::Get().ShellCalls;
    ASSERT_EQ(calls.size(), c.Started ? 1u : 0u);
    if (!c.Started) continue;
    EXPECT_EQ(calls[0].File, c.Program);
    EXPECT_EQ(calls[0].HasParameters, c.Parameters != nullptr);
    EXPECT_EQ(calls[0].Parameters, c.Parameters ? c.Parameters : "");
    EXPECT_EQ(calls[0].HasDirectory, c.Directory != nullptr);
    EXPECT_EQ(calls[0].Directory, c.Directory ? c.Directory : "");
    EXPECT_EQ(calls[0].ShowCommand, c.PassedShowCommand);
  }
}

struct MessageCase {
  const char* Name;
  std::uint8_t Target;
  Desktop::Window Foreground;
  Desktop::Window Owner;  // of the foreground window
  Desktop::Window LastActivation;
  bool LastActivationValid;
  Desktop::Window PostedTo;  // 0: nothing posted
};

TEST_F(TwoSets, WindowMessageIsPostedToItsTarget) {
  // Target 0 means the foreground window, or its owner if it has one; target 1 means the last
  // activation window, provided it still exists. Without a window nothing is posted and the action
  // is still handled.
  const MessageCase cases[] = {
      {"focus window", 0, 0x100, 0, 0, false, 0x100},
      {"focus window's owner", 0, 0x100, 0x200, 0, false, 0x200},
      {"no focus window", 0, 0, 0, 0x300, true, 0},
      {"last activation window before any activation", 1, 0x100, 0, 0, false, 0},
      {"last activation window", 1, 0x100, 0, 0x300, true, 0x300},
      {"last activation window gone", 1, 0x100, 0, 0x300, false, 0},
      {"undefined target", 2, 0x100, 0, 0x300, true, 0},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FakeDesktop::Reset();
    FakeDesktop::State& desktop = FakeDesktop::Get();
    desktop.Foreground = c.Foreground;
    if (c.Owner != 0) desktop.Owners[c.Foreground] = c.Owner;
    if (c.LastActivationValid) desktop.ValidWindows.push_back(c.LastActivation);
    LastActivationWindow = c.LastActivation;

    KeyMapEntry& entry = Entry(1, 0, EventReleased);
    entry.Action.Reset(ActionType::WindowMessage);
    // The third value has its top bit set and must arrive without sign extension; the negative
    // fourth one must keep its sign.
    entry.Action.Window = {static_cast<WindowTarget>(c.Target), 0x0111, 0xFFFF0001u, -2};
    EXPECT_TRUE(ExecuteAction(entry));

    ASSERT_EQ(desktop.PostCalls, c.PostedTo != 0 ? 1u : 0u);
    if (c.PostedTo == 0) continue;
    EXPECT_EQ(desktop.Posted[0].Window, c.PostedTo);
    EXPECT_EQ(desktop.Posted[0].Message, 0x0111u);
    EXPECT_EQ(desktop.Posted[0].WParam, 0xFFFF0001u);
    EXPECT_EQ(desktop.Posted[0].LParam, -2);
  }
}

struct FocusCase {
  const char* Name;
  Desktop::Window Foreground;
  Desktop::Window Owner;
  bool CanOpenLimited;  // the process grants the limited query right
  bool CanOpen;         // the process grants the full query right
  bool HasPath;
  const char* ImagePath;
  std::int32_t Active;             // after the activation; the sets start with 2 active
  Desktop::Window LastActivation;  // starts as 0x999
  std::vector<Desktop::ProcessAccess> Asked;
};

TEST_F(RuntimeTest, ActivateByFocusChoosesTheSetOfTheForegroundProcess) {
  using Desktop::ProcessAccess;
  // The limited right is tried first, and the full one is asked for only after that fails.
  const std::vector<ProcessAccess> limited{ProcessAccess::LimitedQuery};
  const std::vector<ProcessAccess> both{ProcessAccess::LimitedQuery, ProcessAccess::Query};
  const char* const vlc = "\\Device\\HarddiskVolume2\\bin\\vlc.exe";
  // Without a window or an opened process the default set becomes active and 0x999 stays. Once the
  // process is opened the window is recorded, even if its path is unreadable or no entry matches,
  // which also gives the default set. An entry naming the missing set 99 records the window but
  // leaves set 2 active. The games path fits both VLC entries, and the first gives set 1.
  const FocusCase cases[] = {
      {"no foreground window", 0, 0, true, true, true, "", 0, 0x999, {}},
      {"process cannot be opened", 0x100, 0, false, false, true, vlc, 0, 0x999, both},
      {"elevated program: the limited right is enough", 0x100, 0, true, false, true, vlc, 1, 0x100, limited},
      {"only the full right is granted", 0x100, 0, false, true, true, vlc, 1, 0x100, both},
      {"no entry matches", 0x100, 0, true, true, true, "\\Device\\HarddiskVolume2\\bin\\calc.exe", 0, 0x100, limited},
      {"matching entry", 0x100, 0, true, true, true, "\\Device\\HarddiskVolume2\\bin\\VLC.EXE", 1, 0x100, limited},
      {"matching entry, owned window", 0x100, 0x200, true, true, true, vlc, 1, 0x200, limited},
      {"first matching entry wins", 0x100, 0, true, true, true, "\\Device\\HarddiskVolume2\\games\\vlc.exe", 1, 0x100,
       limited},
      {"entry naming no set", 0x100, 0, true, true, true, "\\Device\\HarddiskVolume2\\x\\old.exe", 2, 0x100, limited},
      {"image path unreadable", 0x100, 0, true, true, false, vlc, 0, 0x100, limited},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetPlugin();
    UseSets({"Default", "Video", "Games"}, 2);
    ASSERT_NE(LiveSets.Processes.Add("vlc.exe", 1), nullptr);
    ASSERT_NE(LiveSets.Processes.Add("games\\vlc.exe", 2), nullptr);
    ASSERT_NE(LiveSets.Processes.Add("old.exe", 99), nullptr);
    LastActivationWindow = 0x999;
    FakeDesktop::State& desktop = FakeDesktop::Get();
    desktop.Foreground = c.Foreground;
    if (c.Owner != 0) desktop.Owners[c.Foreground] = c.Owner;
    // The process is looked up by the foreground window; in the row with an owner, 0x200 has no
    // process here, although it is the window that gets recorded.
    desktop.WindowProcesses[0x100] = 42;
    desktop.Processes[42] = {c.CanOpen, c.HasPath, c.ImagePath, c.CanOpenLimited};

    KeyMapEntry& entry = Entry(2, 0, EventReleased);
    // This mode does not use the index 2 stored here; the process map chooses the set.
    MakeSetAction(entry.Action, 2, ControlSetMode::ActivateByFocus);
    EXPECT_TRUE(ExecuteAction(entry));

    EXPECT_EQ(ActiveSet, &Set(c.Active));
    EXPECT_EQ(LiveSets.Current, c.Active);
    EXPECT_EQ(LastActivationWindow, c.LastActivation);
    EXPECT_EQ(desktop.OpenedProcessAccess, c.Asked);
    EXPECT_EQ(desktop.OpenedProcessIds, std::vector<std::uint32_t>(c.Asked.size(), 42));
    EXPECT_EQ(desktop.OpenHandles, 0u) << "the process handle is closed";
  }
}

TEST_F(RuntimeTest, ActivateByFocusWithAnEmptySuffixMatchesAnUnreadablePath) {
  UseSets({"Default", "Any"}, 0);
  ASSERT_NE(LiveSets.Processes.Add("", 1), nullptr);
  FakeDesktop::State& desktop = FakeDesktop::Get();
  desktop.WindowProcesses[FocusWindow] = 42;
  // The process opens but gives no path; that counts as an empty path, which an empty suffix fits.
  desktop.Processes[42] = {true, false, ""};
  ActivateByFocus();
  EXPECT_EQ(ActiveSet, &Set(1));
}

// --- Without any set ------------------------------------------------------

TEST_F(RuntimeTest, WithoutAnySetEveryEventPassesOn) {
  // What start-up leaves when even the "Default" set could not be made.
  for (std::uint32_t event : {0u, 1u, 2u}) EXPECT_EQ(HandleKey(0, 1, event), 0u);
  // The tick is read whether or not a set exists, once for each of the three events.
  EXPECT_EQ(FakeDesktop::Get().TickReads, 3u);
}

TEST_F(TwoSets, AStaleActiveSetFallsBackToTheDefaultSet) {
  ActiveSet = nullptr;  // a commit of a list whose current index was left past its end
  // With no active set, both stages go to the default set: its sequence posts 300, its mode Never
  // lets the key map run, and its entry posts 200.
  EnabledPost<200>(Entry(0, 1, EventPushed).Action);
  MakePost(AddSequence(0, {1}).Action, 300);
  Enable(Set(0).Sequences.Items[0].Action);
  Set(0).Sequences.Suppress = SuppressMode::Never;
  EXPECT_EQ(HandleKey(0, 1, EventPushed), 1u);
  EXPECT_EQ(PostedMessages(), (Messages{300, 200}));
}

}  // namespace
