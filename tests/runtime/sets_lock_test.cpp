// Presses, commits, explanations and button descriptions on threads of
// their own, as a host that calls HandleKey from its input thread while the
// dialog's OK commits on another and a tool asks beside them. Built twice
// natively: with the build's AddressSanitizer, which sees a press reading
// sets a commit has freed, and as sets_lock_tsan_tests with ThreadSanitizer,
// which reports every access to the sets, the learning window or the press
// record that the lock does not order.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "plugin/button_description.h"
#include "plugin/press_explanation.h"
#include "runtime/dispatch.h"
#include "runtime/plugin_state.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

constexpr int Commits = 300;
constexpr ButtonCode Play = 37, Stop = 39;

// "Default", "Music" and "Video", Music active. Play switches between Music
// and Video, and its Held defers to "Default", which posts; the sequence
// Play,Stop posts too and Stop types a key: every press walks the sets.
void BuildSets(ControlSetList& list) {
  for (const char* name : {"Default", "Music", "Video"}) ASSERT_NE(list.AddNamed(name), nullptr);
  for (std::int32_t set = 1; set <= 2; ++set) {
    ControlSet& each = *list.GetItem(set);
    Action& play = each.Keys.GetEntry(Play, EventPushed)->Action;
    MakeSetAction(play, set == 1 ? 2 : 1, ControlSetMode::Activate);
    Enable(play);
    Action& held = each.Keys.GetEntry(Play, EventHeld)->Action;
    MakeSetAction(held, 0, ControlSetMode::DeferTo);
    Enable(held);
    Action& stop = each.Keys.GetEntry(Stop, EventPushed)->Action;
    stop.Reset(ActionType::UseKeyboard);
    stop.Keys.VirtualKey = 'S';
    Enable(stop);
    Sequence* sequence = each.Sequences.Append();
    ASSERT_NE(sequence, nullptr);
    const ButtonCode buttons[] = {Play, Stop};
    ASSERT_TRUE(sequence->SetButtons(buttons, 2));
    MakePost(sequence->Action, 273);
    Enable(sequence->Action);
  }
  MakePost(list.GetItem(0)->Keys.GetEntry(Play, EventHeld)->Action, 274);
  list.SetCurrent(1);
}

class SetsLockTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(BuildSets(EditSets));
    ASSERT_TRUE(CommitEditSets());
  }
};

TEST_F(SetsLockTest, PressesOnOneThreadWhileAnotherCommitsAndStartsAndStopsLearning) {
  std::atomic<bool> done{false};
  std::atomic<std::uint32_t> presses{0};
  std::atomic<bool> answeredOnlyZeroOrOne{true};
  std::thread host([&] {
    const std::uint32_t events[][2] = {
        {Play, EventPushed}, {Stop, EventPushed}, {Play, EventHeld}, {Play, EventReleased}, {Stop, EventReleased}};
    while (!done.load()) {
      for (const auto& event : events) {
        if (HandleKey(0, event[0], event[1]) > 1) answeredOnlyZeroOrOne = false;
        ++presses;
      }
    }
  });
  std::thread tool([&] {
    char text[2048];
    while (!done.load()) {
      ExplainLastPress(text, sizeof text);
      DescribeActiveButton(Play, text, sizeof text);
    }
  });

  // The dialog's thread: each round edits the working copy, commits it and
  // may learn for a while, as the dialog's OK and its check box do.
  for (int round = 0; round < Commits; ++round) {
    ControlSet& shown = *EditSets.GetItem(1 + round % 2);
    Action& stop = shown.Keys.GetEntry(Stop, EventPushed)->Action;
    stop.Keys.VirtualKey = static_cast<std::uint8_t>('A' + round % 26);
    if (round % 3 == 0) {
      ASSERT_NE(shown.Sequences.Append(), nullptr);
    }
    if (round % 3 == 2) shown.Sequences.Compact();
    EditSets.SetCurrent(1 + round % 2);
    ASSERT_TRUE(CommitEditSets()) << "round " << round;
    SetLearningWindow(round % 4 == 1 ? 0x4242 : 0);
    std::this_thread::yield();
  }
  // Presses that overlapped the last commits, and a few after them.
  const std::uint32_t seen = presses.load();
  while (presses.load() < seen + 50) std::this_thread::yield();
  done = true;
  host.join();
  tool.join();

  EXPECT_TRUE(answeredOnlyZeroOrOne.load());
  EXPECT_GT(presses.load(), 50u);
  EXPECT_EQ(LiveSets.Count, 3);
  EXPECT_TRUE(ActiveSet == LiveSets.GetItem(1) || ActiveSet == LiveSets.GetItem(2));
  EXPECT_EQ(DefaultSet, LiveSets.GetItem(0));
}

}  // namespace
