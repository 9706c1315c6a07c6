// On Windows the configuration text holds the plug-in's code-page strings as
// the characters they are, and turns them back into the same bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "model/control_set_list.h"
#include "tests/support/action_builders.h"
#include "tools/cfgtool/config_text_export.h"
#include "tools/cfgtool/config_text_import.h"
#include "tools/cfgtool/text_encoding.h"

namespace {

TEST(TextEncodingWin32, CodePageStringsReadAsTheirCharactersAndComeBackAsTheSameBytes) {
  if (GetACP() != 1252) GTEST_SKIP() << "the cases are written for code page 1252, this system has " << GetACP();
  ControlSetList list;
  list.AddNamed("M\xFCsik");  // "Müsik" in code page 1252
  Action& program = list.Items[0]->Keys.GetEntry(1, 1)->Action;
  program.Reset(ActionType::RunProgram);
  program.Run.Program = Owned(
      "C:\\Programme\\\xDC"
      "bersicht.exe");
  MakeSetAction(list.Items[0]->Keys.GetEntry(2, 1)->Action, 0, ControlSetMode::Activate);
  // 0x81 has no character of its own in 1252; Windows gives it U+0081,
  // which comes back as the same byte.
  list.Processes.Add("a\x81.exe", 0);

  std::string text;
  AppendConfigurationText(list, 0, nullptr, text);
  EXPECT_NE(std::string::npos, text.find("current = \"Müsik\"\n")) << text;
  EXPECT_NE(std::string::npos, text.find("name = \"Müsik\"\n"));
  EXPECT_NE(std::string::npos, text.find("program = 'C:\\Programme\\Übersicht.exe'\n"));

  ControlSetList back;
  TextError error;
  ASSERT_TRUE(ReadConfigurationText(text.data(), text.size(), back, error)) << error.Message;
  EXPECT_STREQ("M\xFCsik", back.Items[0]->Name);
  EXPECT_STREQ(
      "C:\\Programme\\\xDC"
      "bersicht.exe",
      back.Items[0]->Keys.GetEntry(1, 1)->Action.Run.Program);
  EXPECT_STREQ("a\x81.exe", back.Processes.Items[0].PathSuffix);

  // A character the code page cannot hold is a mistake, not a stand-in.
  const std::string check = "[[set]]\nname = \"Done ✓\"\n";
  ControlSetList refused;
  EXPECT_FALSE(ReadConfigurationText(check.data(), check.size(), refused, error));
  EXPECT_EQ(2u, error.Line);
  EXPECT_NE(std::string::npos, error.Message.find("the system code page cannot hold")) << error.Message;
}

}  // namespace
