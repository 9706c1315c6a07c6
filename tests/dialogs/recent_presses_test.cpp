// The main dialog's "Recent presses..." of the real Tobrelfin.dll: the host
// hands the DLL a few button events, then calls Configure; the script opens
// the recent presses by mouse and by keyboard and reads what they say.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/support/action_builders.h"
#include "tests/support/dialog_driver.h"

namespace {

constexpr char Caption[] = "Recent presses";
constexpr ButtonCode Play = 37, Stop = 39, Five = 5;

// The lines of the shown text that begin a press: "14:03:27.512  " and the
// press's first line.
std::vector<std::string> PressHeads(const std::string& text) {
  std::vector<std::string> heads;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.size() > 14 && line[2] == ':' && line[5] == ':' && line[8] == '.' && line.compare(12, 2, "  ") == 0)
      heads.push_back(line.substr(14));
    start = end + 2;
  }
  return heads;
}

RECT ClientRectOf(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

class RecentPresses : public PluginDialogTest {
 protected:
  // "Default" and "Media": Play Pushed makes Media active; Media's Stop
  // Released is mapped but switched off, so Default is asked, which has
  // nothing for it.
  void SetUp() override {
    PluginDialogTest::SetUp();
    ControlSetList list;
    ASSERT_NE(list.AddNamed("Default"), nullptr);
    ASSERT_NE(list.AddNamed("Media"), nullptr);
    Action& play = list.GetItem(0)->Keys.GetEntry(Play, EventPushed)->Action;
    MakeSetAction(play, 1, ControlSetMode::Activate);
    play.Flags |= ActionEnabled;
    MakeSetAction(list.GetItem(1)->Keys.GetEntry(Stop, EventReleased)->Action, 0, ControlSetMode::Activate);
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
    ASSERT_NO_FATAL_FAILURE(Load());
  }

  // Opens the recent presses from `dialog` and waits until they take input.
  HWND Recent(HWND dialog, bool byKeyboard) {
    if (byKeyboard) {
      EXPECT_TRUE(Driver::RealFocus(dialog, IDC_MAIN_RECENT_PRESSES));
      EXPECT_TRUE(Driver::RealKey(VK_SPACE));
    } else {
      EXPECT_TRUE(RealClickSettled(dialog, IDC_MAIN_RECENT_PRESSES));
    }
    return Opened(dialog, Caption);
  }
};

TEST_F(RecentPresses, TheMainDialogShowsThePressesBeforeItOpenedNewestFirstByMouseAndKeyboard) {
  handleKey_(0, Play, EventPushed);
  handleKey_(0, Stop, EventReleased);
  handleKey_(0, Five, EventHeld);
  const std::int32_t result = Configure([&](HWND dialog) {
    // A press while the dialog is open is not among those it shows.
    handleKey_(0, Play, EventReleased);

    HWND recent = Recent(dialog, false);
    ASSERT_NE(recent, nullptr) << "\"Recent presses...\" opened nothing";
    const std::string text = Driver::Text(recent, IDC_RECENT_PRESSES_TEXT);
    EXPECT_EQ(text.find("The last 3 button events before the configuration dialog opened, newest first:\r\n"), 0u)
        << text;
    const std::vector<std::string> heads = {"\"Number 5\" \"Held\": passed on", "\"Stop\" \"Released\": passed on",
                                            "\"Play\" \"Pushed\": consumed"};
    EXPECT_EQ(PressHeads(text), heads) << text;
    for (const char* line : {
             "Key map of set 1 \"Media\": \"Stop\" \"Released\" is switched off (its box is unchecked)\r\n"
             "not handled in \"Media\", so the default set \"Default\" is asked\r\n"
             "Key map of set 0 \"Default\": \"Stop\" \"Released\" has no action\r\n",
             "Key map of set 0 \"Default\": \"Play\" \"Pushed\" runs: Activate control set \"Media\".\r\n",
         })
      EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    Driver::Screenshot(recent, "recent_presses");

    // Read-only, and selectable whole for copying.
    ASSERT_TRUE(Driver::RealKeyWith(VK_CONTROL, 'A'));
    ASSERT_TRUE(Driver::RealTypeKeys("x"));
    ASSERT_TRUE(Driver::SettleInput(Host()));
    DWORD from = 1, to = 0;
    SendMessageA(GetDlgItem(recent, IDC_RECENT_PRESSES_TEXT), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                 reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, text.size()) << "Ctrl+A selects the whole text";
    EXPECT_EQ(Driver::Text(recent, IDC_RECENT_PRESSES_TEXT), text) << "typing changed the text";

    // Resized, the text grows with the dialog and Close keeps to its corner;
    // it cannot be made smaller than it opens.
    RECT window{}, client{};
    GetWindowRect(recent, &window);
    const RECT textBefore = ClientRectOf(recent, IDC_RECENT_PRESSES_TEXT);
    SetWindowPos(recent, nullptr, 0, 0, window.right - window.left + 200, window.bottom - window.top + 100,
                 SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(Settle());
    const RECT textAfter = ClientRectOf(recent, IDC_RECENT_PRESSES_TEXT), close = ClientRectOf(recent, IDCANCEL);
    GetClientRect(recent, &client);
    EXPECT_EQ(textAfter.right - textAfter.left, textBefore.right - textBefore.left + 200);
    EXPECT_EQ(textAfter.bottom - textAfter.top, textBefore.bottom - textBefore.top + 100);
    EXPECT_EQ(close.right, textAfter.right) << "Close keeps to the text's right edge";
    EXPECT_GT(close.top, textAfter.bottom) << "Close stays below the text";
    EXPECT_LT(client.bottom - close.bottom, 20) << "Close keeps to the lower right corner";
    Driver::Screenshot(recent, "recent_presses_resized");
    SetWindowPos(recent, nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(Settle());
    RECT small{};
    GetWindowRect(recent, &small);
    EXPECT_GE(small.right - small.left, window.right - window.left);
    EXPECT_GE(small.bottom - small.top, window.bottom - window.top);

    // Esc closes it; the main dialog stays.
    ASSERT_TRUE(Ready(recent));
    ASSERT_TRUE(Driver::RealKey(VK_ESCAPE));
    ASSERT_TRUE(Driver::WaitUntilGone(recent));
    ASSERT_TRUE(IsWindow(dialog));

    // By keyboard: the button takes the focus and Space; Enter closes.
    ASSERT_TRUE(Ready(dialog));
    recent = Recent(dialog, true);
    ASSERT_NE(recent, nullptr) << "Space on \"Recent presses...\" opened nothing";
    EXPECT_EQ(Driver::Text(recent, IDC_RECENT_PRESSES_TEXT), text) << "the same presses the second time";
    ASSERT_TRUE(Driver::RealKey(VK_RETURN));
    ASSERT_TRUE(Driver::WaitUntilGone(recent));
    ASSERT_TRUE(Ready(dialog));
    Driver::Click(dialog, IDCANCEL);
    ASSERT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 0);

  // The next opening shows the press made while the dialog was open, too.
  EXPECT_EQ(Configure([&](HWND dialog) {
              HWND recent = Recent(dialog, false);
              ASSERT_NE(recent, nullptr);
              const std::string text = Driver::Text(recent, IDC_RECENT_PRESSES_TEXT);
              const std::vector<std::string> heads = PressHeads(text);
              ASSERT_EQ(heads.size(), 4u) << text;
              // The dialog was learning from the remote ("Learn from the remote" is ticked at opening).
              EXPECT_EQ(heads[0], "\"Play\" \"Released\": consumed");
              EXPECT_NE(text.find("\"Play\" \"Released\": consumed\r\nlearning: shown in the configuration dialog, "
                                  "nothing run\r\n"),
                        std::string::npos)
                  << text;
              ASSERT_TRUE(Driver::Close(recent));
              Driver::Click(dialog, IDCANCEL);
              ASSERT_TRUE(Driver::WaitUntilGone(dialog));
            }),
            0);
}

// OK puts a new configuration in use; the presses before it named the old
// one, and are not told.
TEST_F(RecentPresses, AfterOkTheOpeningSaysNoPressSinceThen) {
  handleKey_(0, Play, EventPushed);
  EXPECT_EQ(Configure([&](HWND) {}, SessionEnd::WithOk), 1);
  EXPECT_EQ(Configure([&](HWND dialog) {
              HWND recent = Recent(dialog, false);
              ASSERT_NE(recent, nullptr);
              EXPECT_EQ(Driver::Text(recent, IDC_RECENT_PRESSES_TEXT),
                        "No button events since the configuration was loaded or last confirmed with OK.\r\n");
              Driver::Screenshot(recent, "recent_presses_none");
              ASSERT_TRUE(Driver::Close(recent));
              Driver::Click(dialog, IDCANCEL);
              ASSERT_TRUE(Driver::WaitUntilGone(dialog));
            }),
            0);
}

}  // namespace
