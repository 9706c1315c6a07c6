// Presses while the configuration dialog learns from the remote, and presses
// handled inside another one (an action that pumps the host's messages).
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/dispatch.h"
#include "runtime/plugin_state.h"
#include "runtime/press_record.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

constexpr Desktop::Window Dialog = 0x4242;
constexpr ButtonCode One = 1, Two = 2, Five = 5, Six = 6;

class Learning : public RuntimeTest {
 protected:
  // "Default" and "Music", Music active. In Music, the sequence 1,2 posts
  // 273; 1 Pushed activates "Default", 1 Held types a key, 2 Released posts
  // 16. All enabled.
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Music"}, 1);
    Sequence& sequence = AddSequence(1, {One, Two});
    MakePost(sequence.Action, 273);
    Enable(sequence.Action);
    MakeSetAction(Entry(1, One, EventPushed).Action, 0, ControlSetMode::Activate);
    Entry(1, One, EventHeld).Action.Reset(ActionType::UseKeyboard);
    Entry(1, One, EventHeld).Action.Keys.VirtualKey = 'A';
    MakePost(Entry(1, Two, EventReleased).Action, 16);
    for (auto* action :
         {&Entry(1, One, EventPushed).Action, &Entry(1, One, EventHeld).Action, &Entry(1, Two, EventReleased).Action})
      Enable(*action);
    LiveSets.IndexForMatching();
  }
};

TEST_F(Learning, EveryEventIsPostedToTheDialogAsTheHostGaveItAndNothingRuns) {
  SetLearningWindow(Dialog);
  FakeDesktop::Get().Tick = 500;  // a feed would take it as the map's last push
  struct Press {
    std::uint32_t Button, Event;
  };
  // What each would run unlearned: a sequence's first push and a set switch,
  // typed keys, a posted message; a button and an event no entry has, and an
  // event whose high bits make it no Pushed.
  const Press presses[] = {{One, EventPushed}, {One, EventHeld}, {Two, EventReleased},
                           {70, EventPushed},  {One, 7},         {One, 0x10001}};
  std::uint32_t posts = 0;
  for (const Press& press : presses) {
    SCOPED_TRACE(testing::Message() << "button " << press.Button << ", event " << press.Event);
    EXPECT_EQ(HandleKey(0, press.Button, press.Event), 1u) << "consumed";
    const FakeDesktop::State& desktop = FakeDesktop::Get();
    ASSERT_EQ(desktop.PostCalls, ++posts) << "one post per event";
    const FakeDesktop::PostedMessage& posted = desktop.Posted[posts - 1];
    EXPECT_EQ(posted.Window, Dialog);
    EXPECT_EQ(posted.Message, LearnMessage);
    EXPECT_EQ(posted.WParam, press.Button);
    EXPECT_EQ(static_cast<std::uint32_t>(posted.LParam), press.Event);
    EXPECT_TRUE(LastPress()->Steps.Learned);
  }
  const FakeDesktop::State& desktop = FakeDesktop::Get();
  EXPECT_EQ(desktop.SendCalls, 0u) << "no key typed";
  EXPECT_EQ(Set(1).Sequences.LastTick, 0u) << "no sequence fed";
  EXPECT_EQ(Set(0).Sequences.LastTick, 0u) << "no sequence fed";
  EXPECT_EQ(LiveSets.Current, 1) << "no set switched";
  EXPECT_EQ(ActiveSet, LiveSets.GetItem(1));

  // Learning over, presses run again; the learned push of 1 reached no
  // sequence, so 2 completes nothing until 1 is pushed for real.
  SetLearningWindow(0);
  ActivateControlSet(1);
  EXPECT_EQ(HandleKey(0, Two, EventPushed), 0u);
  EXPECT_FALSE(LastPress()->Steps.Learned);
  EXPECT_EQ(PostedMessages().size(), posts) << "the sequence 1,2 did not complete";
  ActivateControlSet(1);
  HandleKey(0, One, EventPushed);
  ActivateControlSet(1);
  HandleKey(0, Two, EventPushed);
  ASSERT_EQ(PostedMessages().size(), posts + 1);
  EXPECT_EQ(PostedMessages().back(), 273u);
}

TEST_F(Learning, APressInsideAnActionIsHandledUnderTheLockItsThreadHolds) {
  // The shell pumps the host's messages while it starts a program, and the
  // host hands over the next button event from there.
  MakeProgramAction(Entry(1, Five, EventPushed).Action, "player.exe", nullptr, nullptr, 1);
  Enable(Entry(1, Five, EventPushed).Action);
  MakePost(Entry(1, Six, EventPushed).Action, 17);
  Enable(Entry(1, Six, EventPushed).Action);
  std::uint32_t inner = 0;
  bool heldInside = false;
  FakeDesktop::Get().DuringShell = [&] {
    heldInside = PressInProgressHere();
    inner = HandleKey(0, Six, EventPushed);
  };
  EXPECT_FALSE(PressInProgressHere());
  EXPECT_EQ(HandleKey(0, Five, EventPushed), 1u);
  EXPECT_EQ(inner, 1u);
  EXPECT_TRUE(heldInside) << "a commit beneath the press can tell";
  EXPECT_EQ(PostedMessages(), std::vector<std::uint32_t>{17});
  EXPECT_EQ(FakeDesktop::SetsLockTaken(), 1u) << "taken once, by the outer press";
  EXPECT_FALSE(PressInProgressHere());
}

}  // namespace
