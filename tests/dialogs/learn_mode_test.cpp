// Learning from the remote in the main dialog of the real Tobrelfin.dll: the
// host hands over button events while Configure runs, on its own thread (a
// device message dispatched by the dialog's modal loop) and on another one
// (the script's thread), and the dialog shows their rows instead of running
// them. The host's window records every message an action would post to it
// (the dialog is in front, and its owner is the host's window).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/support/action_builders.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/win32_support.h"
#include "text/sequence_text.h"

namespace {

using Driver::MessageBoxSeen;

constexpr int PagesTab = IDC_MAIN_PAGES_TAB;
constexpr UINT MappedMessage = WM_APP + 1;    // Chan+ Pushed in "Music"
constexpr UINT SequenceMessage = WM_APP + 2;  // the sequence Play,Stop in "Music"
constexpr UINT PressMessage = WM_APP + 0x70;  // the host's device message: HandleKey(wParam, lParam)
constexpr char MessageCaption[] = "Send a message to a window";
constexpr char ConfirmCaption[] = "Ignore this button?";

ButtonCode Button(const char* name) { return ButtonFromShortName(name); }

// Where a press comes from: the host's thread, which is the dialog's, or
// another thread of the host.
enum class From { HostThread, OtherThread };
const char* Named(From from) { return from == From::HostThread ? "the host's thread" : "another thread"; }

// What the host's thread keeps: the plug-in's HandleKey for its device
// messages, their answers, and the messages actions posted to its window.
struct HostSide {
  HandleKeyFunction HandleKey = nullptr;
  std::atomic<std::uint32_t> Answer{0};
  std::atomic<int> Pressed{0};
  std::atomic<int> ActionMessages{0};
  std::atomic<UINT> LastActionMessage{0};
  WNDPROC HostProcedure = nullptr;
};

// The device window: HandleKey for each PressMessage, on the host's thread.
LRESULT CALLBACK DeviceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* side = reinterpret_cast<HostSide*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == PressMessage && side != nullptr) {
    side->Answer = side->HandleKey(0, static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
    ++side->Pressed;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The host's window, subclassed: what the mapped actions post is counted.
LRESULT CALLBACK RecordingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* side = reinterpret_cast<HostSide*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == MappedMessage || message == SequenceMessage) {
    side->LastActionMessage = message;
    ++side->ActionMessages;
    return 0;
  }
  return CallWindowProcA(side->HostProcedure, window, message, wParam, lParam);
}

// "Default" and "Music", Music current. In Music, Chan+ Pushed posts
// MappedMessage to the window with focus, Chan+ Held activates "Default",
// Number 1 Pushed types X, the sequence Play,Stop posts SequenceMessage;
// all enabled.
void BuildSets(ControlSetList& list) {
  for (const char* name : {"Default", "Music"}) ASSERT_NE(list.AddNamed(name), nullptr);
  ControlSet& music = *list.GetItem(1);
  Action& pushed = music.Keys.GetEntry(Button("Chan+"), EventPushed)->Action;
  pushed.Reset(ActionType::WindowMessage);
  pushed.Window.Message = MappedMessage;
  pushed.Flags = ActionEnabled;
  Action& held = music.Keys.GetEntry(Button("Chan+"), EventHeld)->Action;
  held.Reset(ActionType::ControlSetAction);
  held.Set.SetIndex = 0;
  held.Flags = ActionEnabled;
  Action& typed = music.Keys.GetEntry(1, EventPushed)->Action;
  typed.Reset(ActionType::UseKeyboard);
  typed.Keys.VirtualKey = 'X';
  typed.Flags = ActionEnabled;
  Sequence* sequence = music.Sequences.Append();
  ASSERT_NE(sequence, nullptr);
  const ButtonCode buttons[] = {Button("Play"), Button("Stop")};
  ASSERT_TRUE(sequence->SetButtons(buttons, 2));
  sequence->Action.Reset(ActionType::WindowMessage);
  sequence->Action.Window.Message = SequenceMessage;
  sequence->Action.Flags = ActionEnabled;
  list.SetCurrent(1);
}

class LearnModeTest : public PluginDialogTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PluginDialogTest::SetUp());
    ControlSetList list;
    ASSERT_NO_FATAL_FAILURE(BuildSets(list));
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
    ASSERT_NO_FATAL_FAILURE(Load());
    side_.HandleKey = handleKey_;

    static const ATOM deviceClass = [] {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = DeviceProc;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.lpszClassName = "TobrelfinTestDevice";
      return RegisterClassA(&windowClass);
    }();
    device_ = CreateWindowExA(0, MAKEINTATOM(deviceClass), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(device_, nullptr);
    SetWindowLongPtrA(device_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&side_));
    SetWindowLongPtrA(Host(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&side_));
    side_.HostProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Host(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingHostProc)));
  }

  void TearDown() override {
    if (device_ != nullptr) DestroyWindow(device_);
    if (side_.HostProcedure != nullptr)
      SetWindowLongPtrA(Host(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(side_.HostProcedure));
    PluginDialogTest::TearDown();
  }

  // One button event handed to the plug-in, as the host would hand it, and
  // its answer; then until the dialog has taken what the press posted.
  std::uint32_t Press(From from, std::uint32_t button, std::uint32_t event) {
    std::uint32_t answer = 0;
    if (from == From::OtherThread) {
      answer = handleKey_(0, button, event);
    } else {
      const int before = side_.Pressed.load();
      PostMessageA(device_, PressMessage, button, event);
      EXPECT_TRUE(Driver::WaitFor([&] { return side_.Pressed.load() > before; })) << "the host's thread took no press";
      answer = side_.Answer.load();
    }
    EXPECT_TRUE(Settle());
    return answer;
  }

  // The control that has the focus on the host's thread, as its id in the
  // main dialog (0 for none of the dialog's).
  int FocusedId(HWND dialog) const {
    HWND focus = Driver::FocusOf(Host());
    return focus != nullptr && GetParent(focus) == dialog ? GetDlgCtrlID(focus) : 0;
  }

  std::string Explained() const {
    char text[1024] = {};
    if (plugin_.ExplainLastEvent != nullptr) plugin_.ExplainLastEvent(text, sizeof text);
    return text;
  }

  // The host's thread outside the dialog: pumps until an action's message came.
  bool ActionMessageArrives() {
    return PumpUntil([&] { return side_.ActionMessages.load() > 0; });
  }

  HostSide side_;
  HWND device_ = nullptr;
};

TEST_F(LearnModeTest, ButtonsViewShowsTheRowOfEachPushAndHoldOnItsPageFromEitherThreadAndRunsNothing) {
  for (From from : {From::HostThread, From::OtherThread}) {
    SCOPED_TRACE(Named(from));
    const std::int32_t result = Configure([&](HWND dialog) {
      EXPECT_TRUE(Driver::IsChecked(dialog, IDC_MAIN_LEARN)) << "ticked at open";
      EXPECT_EQ(Driver::Text(dialog, IDC_MAIN_LEARN), "Learn from the remote");
      struct Step {
        const char* Name;
        std::uint32_t Button, Event;
        int Page, FocusedRow;  // what shows afterwards
      };
      const Step steps[] = {
          {"Chan+", Button("Chan+"), EventPushed, 3, 7},    // page 4: the user need not know where
          {"Chan+", Button("Chan+"), EventReleased, 3, 7},  // ends every tap: nothing moves
          {"Chan+", Button("Chan+"), EventHeld, 3, 8},
          {"1", 1, EventPushed, 0, 4},                     // back to page 1; its key is typed nowhere
          {"Guide", 59, EventHeld, 8, 11},                 // the last row of page 9
          {"no button", 70, EventPushed, 8, 11},           // nothing the dialog has
          {"Chan+ with high bits", 0x117, 0x10001, 3, 7},  // read as dispatch reads it
      };
      for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        EXPECT_EQ(Press(from, step.Button, step.Event), 1u) << "consumed";
        EXPECT_EQ(Driver::TabSelection(dialog, PagesTab), step.Page);
        EXPECT_EQ(FocusedId(dialog), TypeList(step.FocusedRow)) << "its action list has the focus";
        if (step.Button == Button("Chan+") && step.Event == EventPushed) {
          EXPECT_EQ(Driver::Text(dialog, Label(7)), " Channel Up Pushed:");
          EXPECT_EQ(Explained(),
                    "\"Channel Up\" \"Pushed\": consumed\nlearning: shown in the configuration dialog, nothing run\n");
          if (from == From::HostThread) Driver::Screenshot(dialog, "main_learning");
        }
      }
      EXPECT_EQ(side_.ActionMessages.load(), 0) << "an action ran";
      EXPECT_TRUE(Driver::Close(dialog));
    });
    EXPECT_EQ(result, 0);
  }
  // Learning ended with the dialog, and no press above changed a set: Music
  // is still active (Chan+ Held would have activated "Default").
  EXPECT_EQ(handleKey_(0, Button("Chan+"), EventPushed), 1u);
  ASSERT_TRUE(ActionMessageArrives()) << "Chan+ Pushed of Music did not run";
  EXPECT_EQ(side_.LastActionMessage.load(), MappedMessage);
}

TEST_F(LearnModeTest, TheLearnedRowIsWorkedByKeyboardAtOnceAndOkSavesWhatTheRowsShow) {
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    ASSERT_EQ(Press(From::OtherThread, Button("Chan+"), EventHeld), 1u);
    ASSERT_EQ(FocusedId(dialog), TypeList(8));
    // From its action list, Shift+Tab reaches the row's enabled box.
    ASSERT_TRUE(Driver::BringToFront(dialog));
    ASSERT_TRUE(Driver::RealKeyWith(VK_SHIFT, VK_TAB));
    ASSERT_TRUE(Driver::WaitFor([&] { return FocusedId(dialog) == Enabled(8); }));
    ASSERT_TRUE(Driver::RealKey(VK_SPACE));
    ASSERT_TRUE(Driver::WaitFor([&] { return !Driver::IsChecked(dialog, Enabled(8)); }));
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  ASSERT_EQ(result, 1);
  const ControlSet& music = *saved.GetItem(1);
  EXPECT_FALSE(music.Keys.GetEntry(Button("Chan+"), EventHeld)->Action.IsEnabled());
  EXPECT_TRUE(music.Keys.GetEntry(Button("Chan+"), EventPushed)->Action.IsEnabled());
  EXPECT_EQ(saved.Current, 1);
  EXPECT_EQ(side_.ActionMessages.load(), 0);
}

TEST_F(LearnModeTest, SequencesViewAppendsEachPushToTheFocusedSequenceAndNothingWithoutOne) {
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::Text(dialog, SequenceEdit(0)), "Play,Stop");
    ASSERT_TRUE(Driver::IsShown(dialog, SequenceEdit(1)));
    EXPECT_FALSE(Driver::IsShown(dialog, SequenceEdit(2)));

    // Nothing has the focus that a push could go into: nothing changes, and
    // the sequence Play,Stop is not fed either.
    ASSERT_TRUE(Driver::RealFocus(dialog, IDC_MAIN_SET_LIST));
    EXPECT_EQ(Press(From::OtherThread, Button("Play"), EventPushed), 1u);
    EXPECT_EQ(Press(From::HostThread, Button("Stop"), EventPushed), 1u);
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(0)), "Play,Stop");
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(1)), "");

    // Into the blank row, as if typed: it gets a sequence and a blank row below.
    ASSERT_TRUE(Driver::RealFocus(dialog, SequenceEdit(1)));
    EXPECT_EQ(Press(From::OtherThread, Button("Chan+"), EventPushed), 1u);
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(1)), "Chan+");
    EXPECT_TRUE(Driver::IsShown(dialog, SequenceEdit(2))) << "a new blank row";
    EXPECT_EQ(Press(From::HostThread, Button("Vol+"), EventHeld), 1u);
    EXPECT_EQ(Press(From::HostThread, Button("Vol+"), EventReleased), 1u);
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(1)), "Chan+") << "only pushes are sequence buttons";
    EXPECT_EQ(Press(From::HostThread, Button("Vol+"), EventPushed), 1u);
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(1)), "Chan+,Vol+");
    EXPECT_EQ(FocusedId(dialog), SequenceEdit(1)) << "the edit keeps the focus";
    Driver::Screenshot(dialog, "main_learning_sequences");
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  ASSERT_EQ(result, 1);
  EXPECT_EQ(side_.ActionMessages.load(), 0);
  const SequenceMap& sequences = saved.GetItem(1)->Sequences;
  ASSERT_EQ(sequences.Count, 2u);
  EXPECT_EQ(SequenceText(*sequences.GetItem(0)), "Play,Stop");
  EXPECT_EQ(SequenceText(*sequences.GetItem(1)), "Chan+,Vol+");
}

TEST_F(LearnModeTest, WhileAnEditorOrAMessageBoxIsOpenPressesChangeNothingAndRunNothing) {
  const std::int32_t result = Configure([&](HWND dialog) {
    // An editor, opened from row 0's action list.
    Driver::Choose(dialog, TypeList(0), 5);
    HWND editor = Driver::FindDialog(dialog, MessageCaption);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Ready(editor));
    for (From from : {From::HostThread, From::OtherThread}) {
      SCOPED_TRACE(Named(from));
      EXPECT_EQ(Press(from, Button("Chan+"), EventPushed), 1u);
      EXPECT_EQ(Driver::TabSelection(dialog, PagesTab), 0);
      EXPECT_TRUE(IsWindow(editor) && IsWindowVisible(editor));
      EXPECT_EQ(FocusedId(dialog), 0) << "the focus stays in the editor";
    }
    ASSERT_TRUE(Driver::Close(editor));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::TabSelection(dialog, PagesTab), 0) << "a press during the editor is not kept for later";

    // A message box: "No Action" asks first.
    Driver::Choose(dialog, TypeList(1), 0);
    HWND box = Driver::FindDialog(dialog, ConfirmCaption);
    ASSERT_NE(box, nullptr);
    for (From from : {From::HostThread, From::OtherThread}) {
      SCOPED_TRACE(Named(from));
      EXPECT_EQ(Press(from, Button("Chan+"), EventPushed), 1u);
      EXPECT_EQ(Driver::TabSelection(dialog, PagesTab), 0);
    }
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDNO));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::TabSelection(dialog, PagesTab), 0);

    // The dialog takes presses again.
    EXPECT_EQ(Press(From::OtherThread, Button("Chan+"), EventPushed), 1u);
    EXPECT_EQ(Driver::TabSelection(dialog, PagesTab), 3);
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(side_.ActionMessages.load(), 0);
}

TEST_F(LearnModeTest, UntickedPressesRunTheirActionsAndTickedAgainTheyAreLearned) {
  const std::int32_t result = Configure([&](HWND dialog) {
    ASSERT_TRUE(RealClickSettled(dialog, IDC_MAIN_LEARN));
    ASSERT_TRUE(Driver::WaitFor([&] { return !Driver::IsChecked(dialog, IDC_MAIN_LEARN); }));
    int expected = 0;
    for (From from : {From::HostThread, From::OtherThread}) {
      SCOPED_TRACE(Named(from));
      EXPECT_EQ(Press(from, Button("Chan+"), EventPushed), 1u);
      ++expected;
      EXPECT_TRUE(Driver::WaitFor([&] { return side_.ActionMessages.load() == expected; })) << "the action did not run";
      EXPECT_EQ(Driver::TabSelection(dialog, PagesTab), 0) << "the dialog does not learn";
    }
    EXPECT_NE(Explained().find("runs: SendMessage"), std::string::npos) << Explained();

    // Ticked again by keyboard: Space on the focused box.
    ASSERT_TRUE(Driver::RealFocus(dialog, IDC_MAIN_LEARN));
    ASSERT_TRUE(Driver::RealKey(VK_SPACE));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::IsChecked(dialog, IDC_MAIN_LEARN); }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Press(From::HostThread, Button("Chan+"), EventPushed), 1u);
    EXPECT_EQ(Driver::TabSelection(dialog, PagesTab), 3);
    EXPECT_EQ(side_.ActionMessages.load(), expected) << "learned, not run";
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(result, 0);
}

TEST_F(LearnModeTest, PressesDuringOksSaveFailureRunNothingAndTheNewSetsRunAfterwards) {
  // Held open without delete sharing, the file cannot be replaced.
  HANDLE held = CreateFileA(ConfigFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  MessageBoxSeen seen;
  const std::int32_t result = Configure([&](HWND dialog) {
    // Chan+ Pushed disabled: committed, though not saved.
    ASSERT_EQ(Press(From::OtherThread, Button("Chan+"), EventPushed), 1u);
    Driver::SetCheck(dialog, Enabled(7), false);
    ASSERT_TRUE(Settle());
    Driver::Click(dialog, IDOK);
    HWND box = Driver::FindDialog(dialog, "Tobrelfin");
    ASSERT_NE(box, nullptr) << "no word of the failed save";
    for (From from : {From::HostThread, From::OtherThread}) {
      SCOPED_TRACE(Named(from));
      EXPECT_EQ(Press(from, Button("Chan+"), EventHeld), 1u);
      EXPECT_EQ(Press(from, Button("Chan+"), EventPushed), 1u);
    }
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &seen));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  CloseHandle(held);
  EXPECT_EQ(result, 1);
  EXPECT_NE(seen.Text.find("could not be saved"), std::string::npos) << seen.Text;
  EXPECT_EQ(side_.ActionMessages.load(), 0);
  // In use now: Chan+ Pushed is disabled, and Held still activates "Default"
  // (it did not run during the box: Music is active until now).
  EXPECT_EQ(handleKey_(0, Button("Chan+"), EventPushed), 0u);
  EXPECT_EQ(handleKey_(0, Button("Chan+"), EventHeld), 1u);
  EXPECT_NE(Explained().find("Key map of set 1 \"Music\""), std::string::npos) << Explained();
  EXPECT_EQ(handleKey_(0, Button("Chan+"), EventHeld), 0u) << "now in Default, which maps nothing";
}

}  // namespace
