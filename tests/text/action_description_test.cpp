/*
 * Compares the text ComposeActionDescription writes for an action with the exact text expected.
 * Small builders fill in an action of one type, the fixture supplies the control sets it may refer
 * to, and Describe renders it into a guarded buffer, so those comparisons also check for writes
 * past the size given. The builders take plain integers and cast them, which lets the tables
 * include values that get a fallback text. The last two tests are about length: long names, then
 * buffers too small for the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/owned_string.h"
#include "tests/support/fake_desktop.h"
#include "tests/ui/guarded_buffer.h"
#include "text/action_description.h"

namespace {
// The sets a description can name: 0 "Default", 1 "Music", 2 without a name.
class DescribeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeDesktop::Reset();
    // The order of these calls fixes the indexes the tests use, which makes 3 the first index
    // without a set.
    ASSERT_NE(sets_.AddNamed("Default"), nullptr);
    ASSERT_NE(sets_.AddNamed("Music"), nullptr);
    ASSERT_NE(sets_.AddNamed(nullptr), nullptr);
  }
  void TearDown() override { FakeDesktop::Reset(); }

  std::string Describe(const Action& action) {
    // The 16 extra bytes lie beyond the size passed to the composer, so a short overrun lands in
    // the buffer's own spare room and is reported instead of damaging the stack.
    GuardedBuffer<ActionDescriptionSize + 16> text;
    ComposeActionDescription(action, sets_, text.Bytes, ActionDescriptionSize);
    EXPECT_TRUE(text.GuardIntact(ActionDescriptionSize)) << "overrun at " << text.FirstOverrun(ActionDescriptionSize);
    return text.Bytes;
  }

  ControlSetList sets_;
};

// Owns an action and releases its strings however the test ends.
struct OwnedAction {
  Action Value;
  ~OwnedAction() { Value.Destroy(); }
};

// A null program has to succeed here as well, since the table of programs includes one and expects
// an empty name for it.
OwnedAction* Program(OwnedAction& owned, const char* program) {
  owned.Value.Reset(ActionType::RunProgram);
  EXPECT_TRUE(DuplicateString(program, &owned.Value.Run.Program));
  return &owned;
}

// Stroke is a plain number so that 3 and 255 can be passed; those are described by their number
// instead of a verb.
Action Keyboard(std::uint8_t stroke, std::uint8_t modifiers, std::uint8_t key) {
  Action action;
  action.Reset(ActionType::UseKeyboard);
  action.Keys.Stroke = static_cast<KeyStroke>(stroke);
  action.Keys.Modifiers = modifiers;
  action.Keys.VirtualKey = key;
  return action;
}

// Takes any mode and index, valid or not; the checks under test belong to the composer, so nothing
// is rejected here.
Action SetAction(std::uint8_t mode, std::int32_t index) {
  Action action;
  action.Reset(ActionType::ControlSetAction);
  action.Set.Mode = static_cast<ControlSetMode>(mode);
  action.Set.SetIndex = index;
  return action;
}

Action Message(std::uint8_t target, std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) {
  Action action;
  action.Reset(ActionType::WindowMessage);
  action.Window.Target = static_cast<WindowTarget>(target);
  action.Window.Message = message;
  action.Window.WParam = wParam;
  action.Window.LParam = lParam;
  return action;
}
}  // namespace

TEST_F(DescribeTest, FixedTexts) {
  Action none;
  EXPECT_EQ(Describe(none), " This button event will be do nothing.");
  Action mouse;
  mouse.Reset(ActionType::UseMouse);
  // Nonzero mouse data shows that the text does not depend on it.
  mouse.Mouse.MouseData[0] = 7;
  EXPECT_EQ(Describe(mouse), " Mouse action.");
  for (int type : {6, 9, 255}) {
    Action odd;
    // Type is set directly, without Reset, because these values only have to reach the composer's
    // fallback text.
    odd.Type = static_cast<ActionType>(type);
    EXPECT_EQ(Describe(odd), " Error") << "type " << type;
  }
}

// Only a backslash separates folders: "C:/Tools/run.bat" stays whole, and "D:\Music\My/Song.mp3"
// is cut to "My/Song.mp3". A path ending in a backslash leaves an empty name between the quotation
// marks.
TEST_F(DescribeTest, ProgramsByTheirFileNameAfterTheLastBackslash) {
  const struct {
    const char* Program;
    const char* Text;
  } cases[] = {
      {"C:\\Program Files\\Player\\player.exe", " Execute \"player.exe\"."},
      {"notepad.exe", " Execute \"notepad.exe\"."},
      {"C:/Tools/run.bat", " Execute \"C:/Tools/run.bat\"."},
      {"D:\\Music\\My/Song.mp3", " Execute \"My/Song.mp3\"."},
      {"C:\\Music\\", " Execute \"\"."},
      {"", " Execute \"\"."},
      {nullptr, " Execute \"\"."},
  };
  for (const auto& c : cases) {
    OwnedAction action;
    Program(action, c.Program);
    EXPECT_EQ(Describe(action.Value), c.Text) << (c.Program ? c.Program : "<absent>");
  }
}

// Modifier bits are 1 for Shift, 2 for Ctrl and 4 for Alt, so 6 gives "Ctrl+Alt+" and 5 gives
// "Shift+Alt+". With 0xF8 none of the three is set, and the key stands alone.
TEST_F(DescribeTest, KeyboardStrokeModifiersInShiftCtrlAltOrderAndKey) {
  const struct {
    std::uint8_t Stroke, Modifiers, Key;
    const char* Text;
  } cases[] = {
      {0, 6, 0x2E, " Press Ctrl+Alt+Delete."},
      {0, 0, 0x41, " Press A."},
      {1, 1, 0x70, " Hold down Shift+F1."},
      {2, 2, 0x0D, " Let up Ctrl+Enter."},
      {0, 4, 0x09, " Press Alt+Tab."},
      {0, 5, 0x20, " Press Shift+Alt+Spacebar."},
      {0, 3, 0x5A, " Press Shift+Ctrl+Z."},
      {0, 7, 0x60, " Press Shift+Ctrl+Alt+Number Pad 0."},
      {0, 0xF8, 0x41, " Press A."},  // bits the editor never sets are ignored
      {3, 0, 0x41, " Key stroke 3 A."},
      {255, 2, 0x2E, " Key stroke 255 Ctrl+Delete."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(Keyboard(c.Stroke, c.Modifiers, c.Key)), c.Text);
  }
}

TEST_F(DescribeTest, KeyboardAsksTheSystemForKeysWithoutOwnName) {
  // The lookup takes two steps, from key code to scan code and from scan code to name, so both
  // tables need an entry. 0xFF is given neither and comes out as "Unknown Key".
  FakeDesktop::Get().ScanCodes[0xC1] = 0x73;
  FakeDesktop::Get().ScanCodeNames[0x73] = "ABNT C1";
  EXPECT_EQ(Describe(Keyboard(0, 1, 0xC1)), " Press Shift+ABNT C1.");
  EXPECT_EQ(Describe(Keyboard(1, 0, 0xFF)), " Hold down Unknown Key.");
}

// The rows also pin the order of the checks. Mode 2 ignores the index, so even -1 and 99 are
// accepted. For other modes the index is judged before the mode: mode 3 with index 99 reports the
// set, and only with the valid index 1 does it report the mode.
TEST_F(DescribeTest, ControlSetsByModeAndWhetherTheSetExists) {
  const struct {
    std::uint8_t Mode;
    std::int32_t Index;
    const char* Text;
  } cases[] = {
      {0, 1, " Activate control set \"Music\"."},
      {0, 0, " Activate control set \"Default\"."},
      {1, 1, " Defer action to control set \"Music\"."},
      {0, 2, " Activate control set \"\"."},  // a set whose name is absent
      {2, 1, " Activate control set based on window focus."},
      {2, 99, " Activate control set based on window focus."},
      {2, -1, " Activate control set based on window focus."},
      {0, 99, " Invalid control set."},
      {0, 3, " Invalid control set."},
      {1, -1, " Invalid control set."},
      {1, INT32_MIN, " Invalid control set."},
      {3, 1, " Invalid control set mode."},
      {200, 0, " Invalid control set mode."},
      {3, 99, " Invalid control set."},
  };
  for (const auto& c : cases) {
    // The cast makes the mode print as a number; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(Describe(SetAction(c.Mode, c.Index)), c.Text) << "mode " << int(c.Mode) << " index " << c.Index;
  }
}

// The same high bit reads differently by field: 2147483648 stays positive as wParam, while
// INT32_MIN keeps its minus sign as lParam. Targets 0 and 1 give the same text, and this form has
// no leading space, unlike the other descriptions.
TEST_F(DescribeTest, WindowMessagesWithUnsignedMessageAndWParamAndSignedLParam) {
  const struct {
    Action Value;
    const char* Text;
  } cases[] = {
      {Message(0, 16, 0, -1), "SendMessage(Window,16,0,-1)"},
      {Message(1, 16, 0, -1), "SendMessage(Window,16,0,-1)"},
      {Message(0, 0, 0, 0), "SendMessage(Window,0,0,0)"},
      {Message(0, 4294967295u, 2147483648u, INT32_MIN), "SendMessage(Window,4294967295,2147483648,-2147483648)"},
      {Message(0, 273, 40001, INT32_MAX), "SendMessage(Window,273,40001,2147483647)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.Value), c.Text);
}

TEST_F(DescribeTest, LongNamesAreCutTo1023Characters) {
  const std::string longName(5000, 'x');
  OwnedAction program;
  Program(program, ("C:\\Apps\\" + longName).c_str());
  const std::string programText = Describe(program.Value);
  EXPECT_EQ(programText.size(), 1023u);
  // The opening text takes 10 characters, so 1013 of the 5000 remain and the closing quotation
  // mark and full stop are lost.
  EXPECT_EQ(programText, (" Execute \"" + longName).substr(0, 1023));

  // Renames "Music" for this test only, as each test gets a fixture with its own list.
  ASSERT_TRUE(sets_.GetItem(1)->Rename(longName.c_str()));
  const std::string setText = Describe(SetAction(1, 1));
  EXPECT_EQ(setText.size(), 1023u);
  EXPECT_EQ(setText, (" Defer action to control set \"" + longName).substr(0, 1023));

  // A name that just fits keeps its closing quotation mark and full stop.
  const std::string fits(1023 - std::strlen(" Execute \"\"."), 'y');
  // The fixed text is 12 characters long, so a name of 1011 fills the 1023 exactly.
  OwnedAction exact;
  Program(exact, fits.c_str());
  EXPECT_EQ(Describe(exact.Value), " Execute \"" + fits + "\".");
}

TEST_F(DescribeTest, SmallBuffersAreNeverOverrun) {
  const Action message = Message(0, 16, 0, -1);
  // The full text has 27 characters and needs 28 bytes with its terminator: 28 just fits, 27 loses
  // the closing bracket, and 1 leaves room for the terminator alone.
  for (std::size_t size : {0u, 1u, 2u, 11u, 27u, 28u}) {
    GuardedBuffer<40> text;
    ComposeActionDescription(message, sets_, text.Bytes, size);
    ASSERT_TRUE(text.GuardIntact(size)) << "size " << size << " at " << text.FirstOverrun(size);
    // With size 0 not even a terminator may be written, so there is no string to compare.
    if (size > 0) {
      EXPECT_EQ(std::string(text.Bytes), std::string("SendMessage(Window,16,0,-1)").substr(0, size - 1));
    }
  }
}
