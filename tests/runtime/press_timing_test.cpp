// Entries that run by the timing of their button's press (a tap held until
// the release, a Held entry once per press or from the n-th Held), and the
// keys the plug-in holds down, let up when the set changes, at a commit and
// at unload. Each case plays events through HandleKey as the host sends
// them and checks, event by event, the host's answer and the messages
// posted; the key records sent must balance.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/entry_timing.h"
#include "runtime/dispatch.h"
#include "runtime/keyboard.h"
#include "runtime/startup.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

using Messages = std::vector<std::uint32_t>;

constexpr ButtonCode Play = 37;
constexpr ButtonCode Stop = 39;
constexpr ButtonCode Menu = 12;

struct Step {
  ButtonCode Button;
  ButtonEvent Event;
  std::uint32_t Result;
  Messages Posted;  // by this event alone
};

// The default set (0) and "Other" (1), which is active.
class PressTiming : public RuntimeTest {
 public:
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Other"}, 1);
  }
  void TestBody() override {}
  using RuntimeTest::AddSequence;
  using RuntimeTest::Entry;
  using RuntimeTest::Set;
  using RuntimeTest::TearDown;

  // An enabled post of `message` on the entry, with the timing bits given.
  void Map(std::int32_t set, ButtonCode button, ButtonEvent event, std::uint32_t message, std::uint8_t timing = 0) {
    Action& action = Entry(set, button, event).Action;
    MakePost(action, message);
    action.Flags = static_cast<std::uint8_t>(ActionEnabled | timing);
  }
  void MapAction(std::int32_t set, ButtonCode button, ButtonEvent event, const std::function<void(Action&)>& make,
                 std::uint8_t timing = 0) {
    Action& action = Entry(set, button, event).Action;
    make(action);
    action.Flags = static_cast<std::uint8_t>(ActionEnabled | timing);
  }

  void Send(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      SCOPED_TRACE(testing::Message() << "event " << i + 1 << ": button " << int{step.Button} << " event "
                                      << int{step.Event});
      const std::uint32_t before = FakeDesktop::Get().PostCalls;
      EXPECT_EQ(HandleKey(0, step.Button, step.Event), step.Result);
      const Messages all = PostedMessages();
      EXPECT_EQ(Messages(all.begin() + before, all.end()), step.Posted);
    }
  }

  void Commit() {
    ASSERT_TRUE(EditSets.CopyFrom(LiveSets));
    ASSERT_TRUE(CommitEditSets());
  }
};

constexpr std::uint8_t Tap = RunAtReleaseUnlessHeld;
constexpr std::uint8_t Once = RunOncePerPress;
constexpr std::uint8_t FromHeld(int n) { return WithHeldToLetPass(0, n - 1); }

struct TimingCase {
  const char* Name;
  std::function<void(PressTiming&)> Arrange;
  std::vector<Step> Steps;
};

// Play: a tap posting 1, a Held entry posting 2, a Released entry posting 3,
// all in the active set, unless a case says otherwise.
void TapHoldRelease(PressTiming& t, std::uint8_t heldTiming) {
  t.Map(1, Play, EventPushed, 1, Tap);
  t.Map(1, Play, EventHeld, 2, heldTiming);
  t.Map(1, Play, EventReleased, 3);
}

const TimingCase TimingCases[] = {
    {"a tap runs at the release, before the Released entry",
     [](PressTiming& t) { TapHoldRelease(t, 0); },
     {{Play, EventPushed, 1, {}}, {Play, EventReleased, 1, {1, 3}}}},
    {"a long press runs the Held entry on every Held, never the tap",
     [](PressTiming& t) { TapHoldRelease(t, 0); },
     {{Play, EventPushed, 1, {}}, {Play, EventHeld, 1, {2}}, {Play, EventHeld, 1, {2}}, {Play, EventReleased, 1, {3}}}},
    {"once per press, from the 3rd Held: two Held pass, one runs, the rest wait; the next press again",
     [](PressTiming& t) { TapHoldRelease(t, Once | FromHeld(3)); },
     {{Play, EventPushed, 1, {}},
      {Play, EventHeld, 1, {}},
      {Play, EventHeld, 1, {}},
      {Play, EventHeld, 1, {2}},
      {Play, EventHeld, 1, {}},
      {Play, EventReleased, 1, {3}},
      {Play, EventPushed, 1, {}},
      {Play, EventHeld, 1, {}},
      {Play, EventHeld, 1, {}},
      {Play, EventHeld, 1, {2}},
      {Play, EventReleased, 1, {3}}}},
    {"from the 2nd Held without once: every Held from there",
     [](PressTiming& t) { t.Map(1, Play, EventHeld, 2, FromHeld(2)); },
     {{Play, EventPushed, 0, {}}, {Play, EventHeld, 1, {}}, {Play, EventHeld, 1, {2}}, {Play, EventHeld, 1, {2}}}},
    {"once per press alone runs at the first Held",
     [](PressTiming& t) { t.Map(1, Play, EventHeld, 2, Once); },
     {{Play, EventPushed, 0, {}}, {Play, EventHeld, 1, {2}}, {Play, EventHeld, 1, {}}}},
    {"a Held without a Pushed before it counts from the first",
     [](PressTiming& t) { t.Map(1, Play, EventHeld, 2, Once | FromHeld(2)); },
     {{Play, EventHeld, 1, {}}, {Play, EventHeld, 1, {2}}, {Play, EventHeld, 1, {}}}},
    {"a lost Released: the next push drops the old tap and holds its own",
     [](PressTiming& t) { t.Map(1, Play, EventPushed, 1, Tap); },
     {{Play, EventPushed, 1, {}},
      {Play, EventPushed, 1, {}},
      {Play, EventReleased, 1, {1}},
      {Play, EventReleased, 0, {}}}},
    {"a second button pushed while the first is down keeps a tap of its own",
     [](PressTiming& t) {
       t.Map(1, Play, EventPushed, 1, Tap);
       t.Map(1, Stop, EventPushed, 5, Tap);
     },
     {{Play, EventPushed, 1, {}},
      {Stop, EventPushed, 1, {}},
      {Stop, EventHeld, 0, {}},
      {Stop, EventReleased, 0, {}},
      {Play, EventReleased, 1, {1}}}},
    {"a tap and a hold of the default set, the active set's entries disabled",
     [](PressTiming& t) {
       t.Map(0, Play, EventPushed, 7, Tap);
       t.Map(0, Play, EventHeld, 8, Once);
       MakePost(t.Entry(1, Play, EventPushed).Action, 70);
       t.Entry(1, Play, EventPushed).Action.Flags = Tap;  // disabled: its bits mean nothing
     },
     {{Play, EventPushed, 1, {}},
      {Play, EventReleased, 1, {7}},
      {Play, EventPushed, 1, {}},
      {Play, EventHeld, 1, {8}},
      {Play, EventHeld, 1, {}},
      {Play, EventReleased, 0, {}}}},
    {"a DeferTo tap defers at the release, to the target's Pushed entry",
     [](PressTiming& t) {
       t.MapAction(
           1, Play, EventPushed, [](Action& a) { MakeSetAction(a, 0, ControlSetMode::DeferTo); }, Tap);
       t.Map(0, Play, EventPushed, 9);
     },
     {{Play, EventPushed, 1, {}}, {Play, EventReleased, 1, {9}}}},
    {"a DeferTo tap that ends not handled leaves the release to the Released entries",
     [](PressTiming& t) {
       t.MapAction(
           1, Play, EventPushed, [](Action& a) { MakeSetAction(a, 5, ControlSetMode::DeferTo); }, Tap);
     },
     {{Play, EventPushed, 1, {}}, {Play, EventReleased, 0, {}}}},
    {"the tap found at the push runs after another button changed the set",
     [](PressTiming& t) {
       t.Map(1, Play, EventPushed, 1, Tap);
       t.MapAction(1, Menu, EventPushed, [](Action& a) { MakeSetAction(a, 0, ControlSetMode::Activate); });
       t.Map(0, Play, EventReleased, 30);
     },
     {{Play, EventPushed, 1, {}}, {Menu, EventPushed, 1, {}}, {Play, EventReleased, 1, {1, 30}}}},
    {"a suppressing sequence takes the push: no tap is held",
     [](PressTiming& t) {
       t.Map(1, Play, EventPushed, 1, Tap);
       t.AddSequence(0, {Play, Stop}).Action.Flags = ActionEnabled;
       t.Set(0).Sequences.Suppress = SuppressMode::OnPartial;  // the default set is fed last
     },
     {{Play, EventPushed, 1, {}}, {Play, EventReleased, 0, {}}}},
    {"timing bits on events they mean nothing for run as the event comes",
     [](PressTiming& t) {
       t.Map(1, Play, EventReleased, 3, Tap | Once | FromHeld(4));
       t.Map(1, Play, EventPushed, 1, Once | FromHeld(4));
       t.Map(1, Play, EventHeld, 2, Tap);
     },
     {{Play, EventPushed, 1, {1}}, {Play, EventHeld, 1, {2}}, {Play, EventReleased, 1, {3}}}},
};

TEST(PressTimingCases, EachEventAnswersAndPostsAsItsPressAsks) {
  for (const TimingCase& c : TimingCases) {
    SCOPED_TRACE(c.Name);
    PressTiming t;
    t.SetUp();
    c.Arrange(t);
    LiveSets.IndexForMatching();
    t.Send(c.Steps);
    t.TearDown();
  }
}

TEST_F(PressTiming, ACommitBetweenPushAndReleaseDropsTheTap) {
  TapHoldRelease(*this, Once);
  Send({{::Play, EventPushed, 1, {}}});
  Commit();
  Send({{::Play, EventReleased, 1, {3}}});
  // Nor does a once-per-press entry that ran before it stay spent.
  Send({{::Play, EventHeld, 1, {2}}});
  Commit();
  Send({{::Play, EventHeld, 1, {2}}, {::Play, EventHeld, 1, {}}});
}

TEST_F(PressTiming, EntriesWithoutTimingBitsAnswerAsBefore) {
  // Every event of one button, first with no tap pending, then while
  // another button's tap waits for its release: the answers and posts are
  // those of plain entries both times, and the other tap still runs.
  Map(1, Play, EventPushed, 1);
  Map(1, Play, EventHeld, 2);
  Map(1, Play, EventReleased, 3);
  Map(1, Stop, EventPushed, 5, Tap);
  const std::vector<Step> plain = {{::Play, EventPushed, 1, {1}},   {::Play, EventHeld, 1, {2}},
                                   {::Play, EventHeld, 1, {2}},     {::Play, EventReleased, 1, {3}},
                                   {::Play, EventReleased, 1, {3}}, {::Play, EventHeld, 1, {2}}};
  Send(plain);
  Send({{::Stop, EventPushed, 1, {}}});
  Send(plain);
  Send({{::Stop, EventReleased, 1, {5}}});
}

// --- Keys held down by the plug-in ------------------------------------------

constexpr std::uint8_t KeyA = 0x41;
constexpr std::uint8_t Shift = 0x10;
constexpr std::uint8_t Control = 0x11;

void Keyboard(Action& action, std::uint8_t key, std::uint8_t modifiers, KeyStroke stroke) {
  action.Reset(ActionType::UseKeyboard);
  action.Keys.VirtualKey = key;
  action.Keys.Modifiers = modifiers;
  action.Keys.Stroke = stroke;
}

// Per key, downs minus ups over every record sent: all zero when balanced.
std::map<std::uint8_t, int> Unbalanced() {
  std::map<std::uint8_t, int> open;
  for (const Desktop::KeyInput& record : FakeDesktop::AllSentKeys()) open[record.VirtualKey] += record.KeyUp ? -1 : 1;
  std::map<std::uint8_t, int> left;
  for (auto [key, count] : open)
    if (count != 0) left[key] = count;
  return left;
}

using Records = std::vector<std::pair<std::uint8_t, bool>>;  // key, and whether it goes up
Records LastCall() {
  const FakeDesktop::State& desktop = FakeDesktop::Get();
  Records records;
  if (desktop.SendCalls == 0) return records;
  const FakeDesktop::SentKeys& call = desktop.Sent[desktop.SendCalls - 1];
  for (std::uint32_t i = 0; i < call.Count; ++i)
    records.emplace_back(call.Records[i].VirtualKey, call.Records[i].KeyUp);
  return records;
}

class HeldKeys : public PressTiming {
 protected:
  // Play's push holds Ctrl+Shift+A down, its release lets them up; Menu
  // activates the default set.
  void SetUp() override {
    PressTiming::SetUp();
    MapAction(1, ::Play, EventPushed,
              [](Action& a) { Keyboard(a, KeyA, ModifierShift | ModifierControl, KeyStroke::HoldDown); });
    MapAction(1, ::Play, EventReleased,
              [](Action& a) { Keyboard(a, KeyA, ModifierShift | ModifierControl, KeyStroke::LetUp); });
    MapAction(1, Menu, EventPushed, [](Action& a) { MakeSetAction(a, 0, ControlSetMode::Activate); });
    MapAction(0, Menu, EventPushed, [](Action& a) { MakeSetAction(a, 1, ControlSetMode::Activate); });
  }
  const Records LetUpInOneCall = {{KeyA, true}, {Control, true}, {Shift, true}};
};

TEST_F(HeldKeys, ASetChangeLetsUpEveryKeyHeldDownInOneCallTheKeyBeforeItsModifiers) {
  HandleKey(0, ::Play, EventPushed);
  EXPECT_TRUE(IsHeldDownByPlugin(KeyA));
  EXPECT_EQ(Unbalanced().size(), 3u);
  const std::uint32_t calls = FakeDesktop::Get().SendCalls;
  HandleKey(0, Menu, EventPushed);
  EXPECT_EQ(FakeDesktop::Get().SendCalls, calls + 1);
  EXPECT_EQ(LastCall(), LetUpInOneCall);
  EXPECT_TRUE(Unbalanced().empty());
  for (std::uint8_t key : {KeyA, Shift, Control}) EXPECT_FALSE(IsHeldDownByPlugin(key));
  // The release now reaches the default set, which maps nothing; and the
  // next set change has nothing to let up.
  EXPECT_EQ(HandleKey(0, ::Play, EventReleased), 0u);
  HandleKey(0, Menu, EventPushed);
  EXPECT_EQ(ActiveSet, &Set(1));
  EXPECT_EQ(FakeDesktop::Get().SendCalls, calls + 1);
}

TEST_F(HeldKeys, ALetUpWorksAsBeforeAndLeavesNothingForTheSetChange) {
  HandleKey(0, ::Play, EventPushed);
  HandleKey(0, ::Play, EventReleased);
  EXPECT_EQ(LastCall(), (Records{{Shift, true}, {Control, true}, {KeyA, true}}));
  const std::uint32_t calls = FakeDesktop::Get().SendCalls;
  HandleKey(0, Menu, EventPushed);
  EXPECT_EQ(FakeDesktop::Get().SendCalls, calls);
  EXPECT_TRUE(Unbalanced().empty());
}

TEST_F(HeldKeys, ActivatingTheSetThatIsActiveLetsNothingUp) {
  MapAction(1, Menu, EventPushed, [](Action& a) { MakeSetAction(a, 1, ControlSetMode::Activate); });
  HandleKey(0, ::Play, EventPushed);
  const std::uint32_t calls = FakeDesktop::Get().SendCalls;
  HandleKey(0, Menu, EventPushed);
  EXPECT_EQ(FakeDesktop::Get().SendCalls, calls);
  EXPECT_TRUE(IsHeldDownByPlugin(KeyA));
}

TEST_F(HeldKeys, ACommitAndAnUnloadLetUpEveryKeyHeldDown) {
  const std::pair<const char*, std::function<void(HeldKeys&)>> ends[] = {
      {"commit", [](HeldKeys& t) { t.Commit(); }},
      {"unload", [](HeldKeys&) { StopPlugin(); }},
  };
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    FakeDesktop::Reset();
    HandleKey(0, ::Play, EventPushed);
    end(*this);
    EXPECT_EQ(LastCall(), LetUpInOneCall);
    EXPECT_TRUE(Unbalanced().empty());
    if (HasFatalFailure()) return;
  }
}

TEST_F(HeldKeys, APressOfAKeyHeldDownIsLeftOutAndTheKeyStaysHeld) {
  // The system reports A down, as after the Hold down: the Press sends
  // nothing, and the set change still lets A up.
  HandleKey(0, ::Play, EventPushed);
  FakeDesktop::Get().KeyStates[KeyA] = static_cast<std::int16_t>(0x8000);
  Keyboard(Entry(1, Stop, EventPushed).Action, KeyA, 0, KeyStroke::Press);
  Entry(1, Stop, EventPushed).Action.Flags = ActionEnabled;
  const std::uint32_t calls = FakeDesktop::Get().SendCalls;
  HandleKey(0, Stop, EventPushed);
  EXPECT_EQ(FakeDesktop::Get().SendCalls, calls);
  HandleKey(0, Menu, EventPushed);
  EXPECT_EQ(LastCall(), LetUpInOneCall);
}

TEST_F(HeldKeys, KeysAFileMayPressWithAnUnknownStrokeAreLetUpToo) {
  MapAction(1, Stop, EventPushed, [](Action& a) { Keyboard(a, 0x42, 0, static_cast<KeyStroke>(7)); });
  HandleKey(0, Stop, EventPushed);
  HandleKey(0, Menu, EventPushed);
  EXPECT_EQ(LastCall(), (Records{{0x42, true}}));
  EXPECT_TRUE(Unbalanced().empty());
}

}  // namespace
