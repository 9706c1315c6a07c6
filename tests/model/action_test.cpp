#include <gtest/gtest.h>

#include "tests/model/model_fixtures.h"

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
  };
  for (const Case& c : cases) {
    Action action;
    MakeSetAction(action, c.index, c.mode);
    action.ReplaceReference(3, 1);
    EXPECT_EQ(action.Set.SetIndex, c.expected);
  }

  Action message;
  message.Reset(ActionType::WindowMessage);
  message.Window.Message = 3;
  message.ReplaceReference(3, 1);
  EXPECT_EQ(message.Window.Message, 3u);
}
