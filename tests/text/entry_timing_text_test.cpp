/*
 * Checks the words for an entry's timing bits, first alone from flags and event, then as the
 * bracketed end of a whole description in a buffer of limited size. A bit counts only on its own
 * event, so both tests vary the event too.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/entry_timing.h"
#include "tests/support/fake_desktop.h"
#include "tests/ui/guarded_buffer.h"
#include "text/entry_timing_text.h"

namespace {

TEST(EntryTimingText, SaysOnlyWhatTheBitsMeanOnTheEntrysEvent) {
  // WithHeldToLetPass takes how many Held events to skip, and the words name the next one: 1 gives
  // "from 2nd Held", 3 gives "from 4th Held". Joined with such a count, "once per press" shortens
  // to "once".
  struct Case {
    std::uint8_t Flags;
    ButtonEvent Event;
    const char* Text;
  } const cases[] = {
      {ActionEnabled, EventPushed, ""},
      {RunAtReleaseUnlessHeld, EventPushed, "on release, unless held"},
      {0xFF & ~RunAtReleaseUnlessHeld, EventPushed, ""},
      {RunAtReleaseUnlessHeld, EventHeld, ""},
      {RunAtReleaseUnlessHeld | RunOncePerPress | HeldToLetPassMask, EventReleased, ""},
      {RunOncePerPress, EventHeld, "once per press"},
      {WithHeldToLetPass(0, 1), EventHeld, "from 2nd Held"},
      {WithHeldToLetPass(0xE1, 3), EventHeld, "from 4th Held"},
      {RunOncePerPress | WithHeldToLetPass(0, 2), EventHeld, "once, from 3rd Held"},
      {RunOncePerPress, 7, ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(EntryTimingText(c.Flags, c.Event), c.Text) << int{c.Flags};
}

TEST(EntryTimingText, TheEntrysDescriptionCarriesItInBracketsCutToTheBuffer) {
  FakeDesktop::Reset();
  ControlSetList sets;
  ASSERT_NE(sets.AddNamed("Default"), nullptr);
  Action action;
  action.Reset(ActionType::UseMouse);
  action.Flags = ActionEnabled | RunOncePerPress;
  GuardedBuffer<64> text;
  ComposeEntryDescription(action, EventHeld, sets, text.Bytes, 48);
  EXPECT_STREQ(text.Bytes, " Mouse action. (once per press)");
  ComposeEntryDescription(action, EventPushed, sets, text.Bytes, 48);
  EXPECT_STREQ(text.Bytes, " Mouse action.") << "a Pushed entry has no such bit";
  // The whole text has 31 characters and one byte goes to the terminator, so each size cuts it: 1
  // leaves nothing, 14 loses the full stop, 16 ends on the space before the bracket, 20 ends in
  // "(onc".
  for (std::size_t size : {1, 14, 16, 20}) {
    GuardedBuffer<64> cut;
    ComposeEntryDescription(action, EventHeld, sets, cut.Bytes, size);
    EXPECT_EQ(std::string(cut.Bytes), std::string(" Mouse action. (once per press)").substr(0, size - 1));
    EXPECT_TRUE(cut.GuardIntact(size)) << size;
  }
}

}  // namespace
