/*
 * Checks the life cycle of an Action: construction, copying, resetting and the rewriting of
 * control set references. The payloads of the different types share the same bytes, so Type
 * decides how they are read and whether they hold strings to release. An action that owns strings
 * gives them up through Destroy, Reset or being copied over, and the tests end each RunProgram
 * action in one of these ways.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/model/model_fixtures.h"

// Run and Set overlap, so reading both as zero checks the cleared bytes under two views.
TEST(Action, ConstructedIsDisabledNoActionWithClearedPayload) {
  Action action;
  EXPECT_EQ(action.Type, ActionType::NoAction);
  EXPECT_EQ(action.Flags, 0);
  EXPECT_EQ(action.Run.Program, nullptr);
  EXPECT_EQ(action.Set.DeferDepth, 0);
}

TEST(Action, CopyOfRunProgramOwnsSeparateStringsAndKeepsAbsentAbsent) {
  Action source;
  MakeRunProgram(source, "C:\\Tools\\player.exe", nullptr, "");
  // Several bits beyond ActionEnabled are set, so a copy that kept only the enabled state would
  // fail.
  source.Flags = 0xA5;
  source.Run.ShowCommand = -3;

  Action copy;
  ASSERT_TRUE(copy.CopyFrom(source));
  source.Destroy();  // the copy must not depend on the source's storage

  EXPECT_EQ(copy.Type, ActionType::RunProgram);
  EXPECT_EQ(copy.Flags, 0xA5);
  EXPECT_STREQ(copy.Run.Program, "C:\\Tools\\player.exe");
  EXPECT_EQ(copy.Run.Parameters, nullptr) << "absent stays absent";
  ASSERT_NE(copy.Run.Directory, nullptr) << "empty stays empty, not absent";
  EXPECT_STREQ(copy.Run.Directory, "");
  EXPECT_EQ(copy.Run.ShowCommand, -3);
  copy.Destroy();
}

// The target changes type as well as content, so the strings have to be released by its old type
// before the new payload covers their pointers. Afterwards it holds no strings, hence no Destroy
// at the end.
TEST(Action, CopyOverRunProgramReleasesTheOldStrings) {
  Action target;
  MakeRunProgram(target, "a.exe", "b", "c");
  Action source;
  MakeSetAction(source, 4, ControlSetMode::DeferTo);
  source.Set.DeferDepth = 2;
  ASSERT_TRUE(target.CopyFrom(source));  // LeakSanitizer reports the old strings if kept
  EXPECT_EQ(target.Type, ActionType::ControlSetAction);
  EXPECT_EQ(target.Set.SetIndex, 4);
  EXPECT_EQ(target.Set.DeferDepth, 2) << "DeferDepth is copied unchanged";
  ASSERT_TRUE(target.CopyFrom(target)) << "self-copy is harmless";
  EXPECT_EQ(target.Set.SetIndex, 4);
}

// Reset changes the type but not whether the action is enabled. The payload has to be cleared
// because string pointers lay in the same bytes, and leftovers would otherwise be read as a set
// index, mode or depth.
TEST(Action, ResetKeepsFlagsReleasesStringsAndClearsThePayload) {
  Action action;
  MakeRunProgram(action, "a.exe", "b", "c");
  action.Flags = ActionEnabled | 0x80;
  action.Reset(ActionType::ControlSetAction);
  EXPECT_EQ(action.Type, ActionType::ControlSetAction);
  EXPECT_EQ(action.Flags, ActionEnabled | 0x80);
  EXPECT_EQ(action.Set.SetIndex, 0);
  EXPECT_EQ(action.Set.Mode, ControlSetMode::Activate);
  EXPECT_EQ(action.Set.DeferDepth, 0) << "whatever the record held before";

  action.Set.DeferDepth = 7;
  action.Reset(ActionType::NoAction);
  EXPECT_EQ(action.Type, ActionType::NoAction);
  EXPECT_TRUE(action.IsEnabled());
}

TEST(Action, ReplaceReferenceTouchesControlSetActionsOfEveryModeOnly) {
  // Rows of other types hold payload bytes that would read as SetIndex 3, so
  // only the type can tell them apart from a reference to set 3.
  struct Case {
    ActionType type;
    ControlSetMode mode;
    std::int32_t index;
    std::int32_t expected;
  } cases[] = {
      {ActionType::ControlSetAction, ControlSetMode::Activate, 3, 1},
      {ActionType::ControlSetAction, ControlSetMode::DeferTo, 3, 1},
      {ActionType::ControlSetAction, ControlSetMode::ActivateByFocus, 3, 1},
      {ActionType::ControlSetAction, ControlSetMode::Activate, 2, 2},
      {ActionType::UseMouse, ControlSetMode::Activate, 3, 3},
      {ActionType::UseKeyboard, ControlSetMode::Activate, 3, 3},
      {ActionType::WindowMessage, ControlSetMode::Activate, 3, 3},
  };
  for (const Case& c : cases) {
    Action action;
    // Each branch writes the index where the first four bytes of Set lie. Reset comes first, so
    // the bytes not written are zero and a single byte of 3 reads as the integer 3.
    switch (c.type) {
      case ActionType::UseMouse:
        action.Reset(ActionType::UseMouse);
        // The index is split into 16-bit halves, low one first, which gives 3 when read back as a
        // little-endian integer.
        action.Mouse.MouseData[0] = static_cast<std::uint16_t>(c.index);
        action.Mouse.MouseData[1] = 0;
        break;
      case ActionType::UseKeyboard:
        action.Reset(ActionType::UseKeyboard);
        action.Keys.VirtualKey = static_cast<std::uint8_t>(c.index);
        break;
      case ActionType::WindowMessage:
        action.Reset(ActionType::WindowMessage);
        action.Window.Target = static_cast<WindowTarget>(c.index);
        break;
      default:
        MakeSetAction(action, c.index, c.mode);
        break;
    }
    std::int32_t asIndex = 0;
    std::memcpy(&asIndex, &action.Set, sizeof(asIndex));
    // Guards the setup: if the payload layout changed and a row no longer read as its index,
    // leaving it alone would prove nothing.
    ASSERT_EQ(asIndex, c.index) << "row of type " << int(c.type) << " must read as its index";
    unsigned char before[sizeof(Action)];
    // Taken as raw bytes, so the later comparison covers type, flags and the whole payload.
    std::memcpy(before, &action, sizeof(Action));

    action.ReplaceReference(3, 1);
    std::memcpy(&asIndex, &action.Set, sizeof(asIndex));
    EXPECT_EQ(asIndex, c.expected) << "type " << int(c.type);
    // Rows expected to stay as they are must match byte for byte, not just in the index. This
    // includes the control set action that refers to set 2.
    if (c.index == c.expected) {
      EXPECT_EQ(std::memcmp(before, &action, sizeof(Action)), 0) << "type " << int(c.type) << " payload changed";
    }
  }

  // Here the replaced number sits in a different field of the payload, which must be left alone
  // too.
  Action message;
  message.Reset(ActionType::WindowMessage);
  message.Window.Message = 3;
  message.ReplaceReference(3, 1);
  EXPECT_EQ(message.Window.Message, 3u);
}
