// What the DescribeButton export tells tools (the virtual remote's tooltips):
// the active set of LiveSets and what a button does there, following set
// switches, within the buffer the caller gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/button_description.h"
#include "runtime/dispatch.h"
#include "tests/runtime/runtime_fixture.h"

namespace {

constexpr ButtonCode Play = 37;

std::string Described(std::uint32_t button) {
  char text[1024];
  const std::uint32_t length = DescribeActiveButton(button, text, sizeof text);
  EXPECT_EQ(std::strlen(text), length);
  return text;
}

class ButtonDescription : public RuntimeTest {
 protected:
  // "Default" and "Games": Play in Default activates Games; Games maps only
  // Play's Held.
  void SetUp() override {
    RuntimeTest::SetUp();
    UseSets({"Default", "Games"}, 0);
    MakeSetAction(Entry(0, Play, EventPushed).Action, 1, ControlSetMode::Activate);
    Enable(Entry(0, Play, EventPushed).Action);
    MakePost(Entry(1, Play, EventHeld).Action, 0x8001);
    Enable(Entry(1, Play, EventHeld).Action);
  }
};

TEST_F(ButtonDescription, TellsTheActiveSetAndFollowsItsSwitches) {
  EXPECT_EQ("set 0 \"Default\"\nPushed: Activate control set \"Games\".\n", Described(Play));
  EXPECT_EQ("set 0 \"Default\"\n", Described(5));  // nothing mapped: the set alone
  HandleKey(0, Play, EventPushed);
  EXPECT_EQ("set 1 \"Games\"\nPushed: Default: Activate control set \"Games\".\nHeld: SendMessage(Window,32769,0,0)\n",
            Described(Play));
}

TEST_F(ButtonDescription, CutsToTheBufferAndTellsTheWholeLength) {
  const std::string whole = Described(Play);
  char small[10];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(whole.size(), DescribeActiveButton(Play, small, 8));
  EXPECT_EQ(whole.substr(0, 7), std::string(small));
  EXPECT_EQ('x', small[8]);  // nothing past the size given
  EXPECT_EQ(whole.size(), DescribeActiveButton(Play, small, 0));
  EXPECT_EQ('s', small[0]);
  // A button that does not exist tells nothing.
  EXPECT_EQ(0u, DescribeActiveButton(60, small, sizeof small));
  EXPECT_EQ('\0', small[0]);
}

// Longer than any line the explanations format in one piece: the set's
// line holds the whole name all the same.
TEST(ButtonDescriptionOfALongName, TellsTheWholeName) {
  ResetPlugin();
  const std::string name(3000, 'n');
  ASSERT_NE(LiveSets.AddNamed(name.c_str()), nullptr);
  DefaultSet = ActiveSet = LiveSets.GetItem(0);
  std::vector<char> text(4096);
  EXPECT_EQ(DescribeActiveButton(Play, text.data(), static_cast<std::uint32_t>(text.size())), name.size() + 9);
  EXPECT_EQ(std::string(text.data()), "set 0 \"" + name + "\"\n");
  ResetPlugin();
}

}  // namespace
