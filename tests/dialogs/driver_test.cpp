// The dialog driver against a practice dialog of the test's own: each call
// raises what a user's action raises, message boxes are read and answered,
// real input arrives, and a screenshot is written.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "tests/dialogs/driver_test_dialog.h"
#include "tests/support/dialog_driver.h"

namespace {

// What the practice dialog was told, in order: "EN_CHANGE", "CBN_SELCHANGE 2",
// "TCN_SELCHANGING 0", "TCN_SELCHANGE 1", "BN_CLICKED 903", "answer 6".
std::mutex seenLock;
// Filled by the dialog procedure on the thread that runs the dialog. It is global because a plain
// window callback has no fixture to write to.
std::vector<std::string> seen;
// While true, PracticeProc answers TCN_SELCHANGING with a refusal. A script sets it from its own
// thread, and SetUp puts it back to false.
bool refuseTabChange = false;

void Note(const std::string& what) {
  std::lock_guard<std::mutex> hold(seenLock);
  seen.push_back(what);
}

// Returns a copy made under the lock, so that a caller can loop over it without holding the lock.
std::vector<std::string> Seen() {
  std::lock_guard<std::mutex> hold(seenLock);
  return seen;
}

// True if each wanted note occurs at least once. Order, repeats and extra notes are ignored, so
// this cannot show that something did not happen; that needs a loop over Seen().
bool SawAll(const std::vector<std::string>& wanted) {
  const std::vector<std::string> got = Seen();
  for (const std::string& w : wanted) {
    bool found = false;
    for (const std::string& g : got) found = found || g == w;
    if (!found) return false;
  }
  return true;
}

// Returns TRUE for what it handled and FALSE to leave a message to the dialog manager's default
// handling.
INT_PTR CALLBACK PracticeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND list = GetDlgItem(dialog, IDC_PRACTICE_LIST);
      for (const char* name : {"Zero", "One", "Two", "Three"})
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      // CB_SETCURSEL raises no CBN_SELCHANGE, so this starting selection leaves no note.
      SendMessageA(list, CB_SETCURSEL, 0, 0);
      HWND tab = GetDlgItem(dialog, IDC_PRACTICE_TAB);
      for (const char* name : {"First", "Second", "Third"}) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(name);
        // The count before each insertion is the new tab's index, so the tabs are appended as 0, 1
        // and 2.
        SendMessageA(tab, TCM_INSERTITEMA, SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (HIWORD(wParam)) {
        case EN_CHANGE:
          Note("EN_CHANGE");
          return TRUE;
        case CBN_SELCHANGE:
          // The list already holds the new selection when this arrives: choosing "Two" notes 2.
          Note("CBN_SELCHANGE " + std::to_string(SendMessageA(GetDlgItem(dialog, LOWORD(wParam)), CB_GETCURSEL, 0, 0)));
          return TRUE;
        case BN_CLICKED:
          if (LOWORD(wParam) == IDC_PRACTICE_ASK) {
            // The box runs its own message loop inside this call, so the driver can work it
            // meanwhile and the answer is noted only once the box has closed.
            const int answer = MessageBoxA(dialog, "Really?", "Practice question", MB_YESNO | MB_ICONQUESTION);
            Note("answer " + std::to_string(answer));
          } else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // This value becomes the result of DialogBoxParamA, which tells the tests how the
            // dialog ended.
            EndDialog(dialog, LOWORD(wParam));
          } else {
            Note("BN_CLICKED " + std::to_string(LOWORD(wParam)));
          }
          return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      // The tab control still reports the old tab during TCN_SELCHANGING and the new one at
      // TCN_SELCHANGE, so a switch from 0 to 1 notes "TCN_SELCHANGING 0", then "TCN_SELCHANGE 1".
      const int current = static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
      if (header->code == TCN_SELCHANGING) {
        Note("TCN_SELCHANGING " + std::to_string(current));
        // A dialog procedure's return value only says that the message was handled; the answer to
        // the notification goes through DWLP_MSGRESULT, where TRUE keeps the current tab.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, refuseTabChange ? TRUE : FALSE);
        return TRUE;
      }
      if (header->code == TCN_SELCHANGE) Note("TCN_SELCHANGE " + std::to_string(current));
      return FALSE;
    }
  }
  return FALSE;
}

class DialogDriver : public ::testing::Test {
 protected:
  // The notes and the flag are globals that outlive a fixture, so each test has to start by
  // clearing them.
  void SetUp() override {
    std::lock_guard<std::mutex> hold(seenLock);
    seen.clear();
    refuseTabChange = false;
  }

  // Runs the practice dialog on this thread while `script` drives it.
  template <typename Script>
  INT_PTR Practice(Script script) {
    bool leftOpen = false;
    // DialogBoxParamA gives -1 if the dialog cannot be created, so a test's check for IDOK or
    // IDCANCEL catches that too.
    const INT_PTR result = Driver::RunSession(
        [this] {
          return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PRACTICE), host_.Handle(),
                                 PracticeProc, 0);
        },
        script, &leftOpen);
    // A failed ASSERT in a script returns from the script alone, which can leave the dialog open
    // and add this failure to the first.
    EXPECT_FALSE(leftOpen) << "the script left the dialog open";
    return result;
  }

  // Owns the practice dialog; the scripts find the dialog through this window's handle.
  Driver::HostWindow host_;
};

TEST_F(DialogDriver, MessagesRaiseWhatAUserRaisesAndBoxesAreReadAndAnswered) {
  const INT_PTR result = Practice([this] {
    HWND dialog = Driver::FindDialog(host_.Handle(), "Practice");
    ASSERT_NE(dialog, nullptr);
    Driver::SetText(dialog, IDC_PRACTICE_EDIT, "typed");
    EXPECT_EQ(Driver::Text(dialog, IDC_PRACTICE_EDIT), "typed");
    Driver::Choose(dialog, IDC_PRACTICE_LIST, 2);
    Driver::SwitchTab(dialog, IDC_PRACTICE_TAB, 1);
    Driver::SetCheck(dialog, IDC_PRACTICE_CHECK, true);
    // The checks below read what the calls above changed, so the dialog has to have handled them
    // first.
    ASSERT_TRUE(Driver::Settle(host_.Handle()));
    EXPECT_TRUE(Driver::IsChecked(dialog, IDC_PRACTICE_CHECK));
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_PRACTICE_TAB), 1);
    EXPECT_EQ(Driver::TabText(dialog, IDC_PRACTICE_TAB, 2), "Third");
    EXPECT_EQ(Driver::ComboEntry(dialog, IDC_PRACTICE_LIST, Driver::ComboSelection(dialog, IDC_PRACTICE_LIST)), "Two");
    EXPECT_TRUE(Driver::IsShown(dialog, IDC_PRACTICE_LABEL));

    // A refused tab change leaves the tab where it was.
    refuseTabChange = true;
    Driver::SwitchTab(dialog, IDC_PRACTICE_TAB, 2);
    ASSERT_TRUE(Driver::Settle(host_.Handle()));
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_PRACTICE_TAB), 1);

    // The click must not wait for its handling to end: the handler stays in the message box until
    // the next lines answer it.
    Driver::Click(dialog, IDC_PRACTICE_ASK);
    Driver::MessageBoxSeen box;
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDNO, &box));
    EXPECT_EQ(box.Caption, "Practice question");
    EXPECT_EQ(box.Text, "Really?");
    EXPECT_TRUE(Driver::Screenshot(dialog, "driver_practice"));
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(result, IDCANCEL);
  // "TCN_SELCHANGING 1" comes from the refused switch, which started on tab 1.
  EXPECT_TRUE(SawAll({"EN_CHANGE", "CBN_SELCHANGE 2", "TCN_SELCHANGING 0", "TCN_SELCHANGE 1",
                      "BN_CLICKED " + std::to_string(IDC_PRACTICE_CHECK), "TCN_SELCHANGING 1",
                      "answer " + std::to_string(IDNO)}));
  // The refused switch must stop before TCN_SELCHANGE; SawAll could not show that.
  for (const std::string& s : Seen()) EXPECT_NE(s, "TCN_SELCHANGE 2");
}

TEST_F(DialogDriver, RealInputReachesTheControls) {
  const INT_PTR result = Practice([this] {
    HWND dialog = Driver::FindDialog(host_.Handle(), "Practice");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Driver::RealType(dialog, IDC_PRACTICE_EDIT, "Ab,1"));
    // Real input passes through the system's input queue and arrives later, so each result is
    // waited for before the next control is used.
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::Text(dialog, IDC_PRACTICE_EDIT) == "Ab,1"; }))
        << Driver::Text(dialog, IDC_PRACTICE_EDIT);
    ASSERT_TRUE(Driver::RealClickTab(dialog, IDC_PRACTICE_TAB, 2));
    EXPECT_TRUE(Driver::WaitFor([&] { return Driver::TabSelection(dialog, IDC_PRACTICE_TAB) == 2; }));
    ASSERT_TRUE(Driver::RealChoose(dialog, IDC_PRACTICE_LIST, 3));
    EXPECT_TRUE(Driver::WaitFor([&] { return Driver::ComboSelection(dialog, IDC_PRACTICE_LIST) == 3; }));
    ASSERT_TRUE(Driver::RealClick(dialog, IDC_PRACTICE_CHECK));
    EXPECT_TRUE(Driver::WaitFor([&] { return Driver::IsChecked(dialog, IDC_PRACTICE_CHECK); }));

    ASSERT_TRUE(Driver::RealClick(dialog, IDC_PRACTICE_ASK));
    HWND box = Driver::FindDialog(dialog, "Practice question");
    ASSERT_NE(box, nullptr);
    // A real key goes to whichever window has the keyboard focus, so the box has to be in front
    // before Enter is pressed.
    ASSERT_TRUE(Driver::BringToFront(box));
    ASSERT_TRUE(Driver::RealKey(VK_RETURN));  // Yes is the default button
    // The box disables its owner while it is open, so the click on OK below works only after it
    // has gone.
    EXPECT_TRUE(Driver::WaitUntilGone(box));
    ASSERT_TRUE(Driver::RealClick(dialog, IDOK));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(SawAll({"CBN_SELCHANGE 3", "TCN_SELCHANGE 2", "BN_CLICKED " + std::to_string(IDC_PRACTICE_CHECK),
                      "answer " + std::to_string(IDYES)}));
}

TEST_F(DialogDriver, ADialogTheScriptLeavesOpenIsClosedSoTheSessionEnds) {
  bool leftOpen = false;
  // Calls RunSession directly because Practice would count the dialog left open as a failure, and
  // here it is the expected outcome.
  const INT_PTR result = Driver::RunSession(
      [this] {
        return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PRACTICE), host_.Handle(), PracticeProc,
                               0);
      },
      [this] { ASSERT_NE(Driver::FindDialog(host_.Handle(), "Practice"), nullptr); }, &leftOpen);
  EXPECT_TRUE(leftOpen);
  // The session's own closing of the dialog arrives as a cancel, not as an OK.
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
