// The configuration file's state as the dialog tells it, through the real
// DLL: a file another program holds at start-up is read when the dialog
// opens if it can be by then, is told at once when it still cannot, and is
// never replaced without the user's word; a damaged file is told at
// opening; a failed save names its reason.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "model/control_set_list.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/win32_support.h"

namespace {

// Holds a file open with no sharing, as a backup or a virus scanner may.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

class FileStateTest : public PluginDialogTest {
 protected:
  // A file of two sets, "Default" and "Music".
  void WriteTwoSets() {
    ControlSetList list;
    ASSERT_NE(list.AddNamed("Default"), nullptr);
    ASSERT_NE(list.AddNamed("Music"), nullptr);
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
    ASSERT_TRUE(ReadWholeFile(ConfigFile(), bytes_));
  }
  bool Unchanged() const {
    std::string now;
    return ReadWholeFile(ConfigFile(), now) && now == bytes_;
  }
  static int SetCount(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_MAIN_SET_LIST, CB_GETCOUNT, 0, 0));
  }
  // The message box over `dialog` kept as the screenshot `picture`, then
  // answered with `answer`; whether it was answered.
  static bool PictureAndAnswer(HWND dialog, const char* picture, int answer, Driver::MessageBoxSeen* seen) {
    HWND box = Driver::FindDialog(dialog, "Tobrelfin");
    if (box != nullptr) Driver::Screenshot(box, picture);
    return Driver::AnswerMessageBox(dialog, answer, seen);
  }

  std::string bytes_;
};

TEST_F(FileStateTest, AFileHeldAtStartUpIsReadWhenTheDialogOpensOnceItIsFree) {
  ASSERT_NO_FATAL_FAILURE(WriteTwoSets());
  FileLock lock(ConfigFile());
  ASSERT_TRUE(lock.Held());
  ASSERT_NO_FATAL_FAILURE(Load());
  lock.Release();
  int sets = 0;
  bool box = true;
  EXPECT_EQ(Configure([&](HWND dialog) {
              ASSERT_TRUE(Settle());
              sets = SetCount(dialog);
              box = Driver::HasOwnedDialog(dialog);
              Driver::Screenshot(dialog, "file_state_read_at_open");
              EXPECT_TRUE(Driver::Close(dialog));
            }),
            0);
  EXPECT_EQ(sets, 2) << "the dialog shows the user's sets";
  EXPECT_FALSE(box) << "nothing to tell";
  EXPECT_TRUE(Unchanged());
}

TEST_F(FileStateTest, AFileStillHeldIsToldAtOpeningAndReplacedOnlyWhenTheUserSaysSo) {
  ASSERT_NO_FATAL_FAILURE(WriteTwoSets());
  FileLock lock(ConfigFile());
  ASSERT_TRUE(lock.Held());
  ASSERT_NO_FATAL_FAILURE(Load());
  Driver::MessageBoxSeen atOpen, question, failure;
  bool stayedOpen = false;
  EXPECT_EQ(ConfigureWithBoxAtOpen([&](HWND dialog) {
              ASSERT_TRUE(PictureAndAnswer(dialog, "file_state_in_use_at_open", IDOK, &atOpen));
              EXPECT_EQ(SetCount(dialog), 1) << "the empty Default stands in";
              // OK asks first; No keeps the dialog open and saves nothing.
              Driver::Click(dialog, IDOK);
              ASSERT_TRUE(PictureAndAnswer(dialog, "file_state_replace_question", IDNO, &question));
              ASSERT_TRUE(Settle());
              stayedOpen = IsWindow(dialog) != FALSE;
              // Yes: the save is tried and, the file still held, fails for that reason.
              Driver::Click(dialog, IDOK);
              ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDYES));
              ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &failure));
              EXPECT_TRUE(Driver::WaitUntilGone(dialog));
            }),
            1);
  const std::string path = ConfigFile();
  EXPECT_EQ(atOpen.Text, "The configuration file \"" + path +
                             "\" is in use by another program, so Tobrelfin could not read it. This dialog shows an "
                             "empty configuration in its place. Close the other program (a backup, a sync client or "
                             "a virus scanner may hold the file for a while) and open this dialog again to see your "
                             "configuration; OK would replace the file only after asking.");
  EXPECT_EQ(question.Text,
            "The configuration file \"" + path +
                "\" has not been read: it was in use by another program when Tobrelfin started and when this dialog "
                "opened. OK puts the configuration shown here in its place, and the settings in that file would no "
                "longer be used (it is kept beside it as a copy if it can be read by then). Replace it?");
  EXPECT_TRUE(stayedOpen) << "No keeps the dialog open";
  EXPECT_EQ(failure.Text, "The configuration could not be saved to \"" + path +
                              "\": the file is in use by another program. The changes are in use now, but they will "
                              "be lost when the program closes.");
  lock.Release();
  EXPECT_TRUE(Unchanged()) << "the user's file was never replaced";
  EXPECT_EQ(GetFileAttributesA((appData_->Path() + "\\Tobrelfin.damaged.cfg").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileStateTest, AReadOnlyFileIsNotReplacedAndTheMessageSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(WriteTwoSets());
  ASSERT_TRUE(SetFileAttributesA(ConfigFile().c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_NO_FATAL_FAILURE(Load());
  Driver::MessageBoxSeen failure;
  EXPECT_EQ(Configure([&](HWND dialog) {
              Driver::Click(dialog, IDOK);
              ASSERT_TRUE(PictureAndAnswer(dialog, "file_state_read_only", IDOK, &failure));
              EXPECT_TRUE(Driver::WaitUntilGone(dialog));
            }),
            1);
  EXPECT_EQ(failure.Text, "The configuration could not be saved to \"" + ConfigFile() +
                              "\": the file is read-only. The changes are in use now, but they will be lost when "
                              "the program closes.");
  EXPECT_TRUE(Unchanged());
  EXPECT_NE(GetFileAttributesA(ConfigFile().c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "it stays read-only";
  SetFileAttributesA(ConfigFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileStateTest, ADamagedFileIsToldWhenTheDialogOpens) {
  ASSERT_NO_FATAL_FAILURE(WriteTwoSets());
  std::string damaged = bytes_;
  damaged.resize(damaged.size() - 2);  // into the process map
  std::ofstream(ConfigFile(), std::ios::binary | std::ios::trunc) << damaged;
  ASSERT_NO_FATAL_FAILURE(Load());
  Driver::MessageBoxSeen atOpen;
  EXPECT_EQ(ConfigureWithBoxAtOpen([&](HWND dialog) {
              ASSERT_TRUE(PictureAndAnswer(dialog, "file_state_damaged_at_open", IDOK, &atOpen));
              EXPECT_TRUE(Driver::Close(dialog));
            }),
            0);
  EXPECT_EQ(atOpen.Text, "The configuration file \"" + ConfigFile() +
                             "\" is damaged. Tobrelfin could read 2 of its control sets (\"Default\", \"Music\"), "
                             "which this dialog shows. OK will keep the file as it was beside it, under a name of its "
                             "own (\"Tobrelfin.damaged.cfg\" or the like), before it saves.");
  std::string now;
  ASSERT_TRUE(ReadWholeFile(ConfigFile(), now));
  EXPECT_EQ(now, damaged) << "nothing is saved by opening";
}

TEST_F(FileStateTest, DamagedSettingsAreToldWhenTheDialogOpensAndEverySetIsShown) {
  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  ASSERT_NE(list.AddNamed("Music"), nullptr);
  list.Settings.FollowForeground = true;
  ASSERT_TRUE(list.Save(ConfigFile().c_str()));
  std::string damaged;
  ASSERT_TRUE(ReadWholeFile(ConfigFile(), damaged));
  damaged.back() = static_cast<char>(damaged.back() ^ 0x40);  // the settings' checksum
  std::ofstream(ConfigFile(), std::ios::binary | std::ios::trunc) << damaged;
  ASSERT_NO_FATAL_FAILURE(Load());
  Driver::MessageBoxSeen atOpen;
  int sets = 0;
  EXPECT_EQ(ConfigureWithBoxAtOpen([&](HWND dialog) {
              ASSERT_TRUE(PictureAndAnswer(dialog, "file_state_settings_damaged_at_open", IDOK, &atOpen));
              sets = SetCount(dialog);
              EXPECT_TRUE(Driver::Close(dialog));
            }),
            0);
  EXPECT_EQ(atOpen.Text, "The settings in the configuration file \"" + ConfigFile() +
                             "\" are damaged. Tobrelfin read every control set, which this dialog shows, and the "
                             "settings of Edit Processes are back at their defaults. OK will keep the file as it was "
                             "beside it, under a name of its own (\"Tobrelfin.damaged.cfg\" or the like), before it "
                             "saves.");
  EXPECT_EQ(sets, 2) << "no \"Default\" is added to sets read whole";
}

}  // namespace

namespace {

class RowStateTest : public PluginDialogTest {};

// An entry whose stored type the dialog does not know (from a damaged or
// hand-made file) shows no type in its row's list, even where the row
// showed a known type before; OK keeps the stored type.
TEST_F(RowStateTest, AnUnknownActionTypeShowsNoTypeAndIsKept) {
  ControlSetList list;
  ControlSet* set = list.AddNamed("Default");
  ASSERT_NE(set, nullptr);
  set->Keys.GetEntry(0, 0)->Action.Reset(ActionType::RunProgram);      // page 1, row 0
  set->Keys.GetEntry(7, 0)->Action.Type = static_cast<ActionType>(7);  // page 2, row 0
  ASSERT_TRUE(list.Save(ConfigFile().c_str()));
  ASSERT_NO_FATAL_FAILURE(Load());
  LRESULT first = -2, second = -2;
  EXPECT_EQ(Configure([&](HWND dialog) {
              first = SendDlgItemMessageA(dialog, TypeList(0), CB_GETCURSEL, 0, 0);
              Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, 1);
              ASSERT_TRUE(Settle());
              second = SendDlgItemMessageA(dialog, TypeList(0), CB_GETCURSEL, 0, 0);
              Driver::Screenshot(dialog, "unknown_action_type");
              EXPECT_TRUE(Confirm(dialog));
            }),
            1);
  EXPECT_EQ(first, 1) << "Run Program";
  EXPECT_EQ(second, CB_ERR) << "no type for the unknown one";
  ControlSetList saved;
  ASSERT_TRUE(Saved(saved));
  EXPECT_EQ(static_cast<int>(saved.GetItem(0)->Keys.GetEntry(7, 0)->Action.Type), 7);
}

// A change of page, view or set asked for by a message never leaves the
// focus on a control it hid.
TEST_F(RowStateTest, AChangeByMessageNeverLeavesTheFocusOnAHiddenControl) {
  ControlSetList list;
  ASSERT_NE(list.AddNamed("Default"), nullptr);
  ASSERT_NE(list.AddNamed("Other"), nullptr);
  ASSERT_TRUE(list.Save(ConfigFile().c_str()));
  ASSERT_NO_FATAL_FAILURE(Load());
  bool allVisible = true;
  std::string where;
  EXPECT_EQ(Configure([&](HWND dialog) {
              auto focusOn = [&](int id) {
                PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
                return Settle() && Driver::FocusOf(dialog) == GetDlgItem(dialog, id);
              };
              auto check = [&](const char* what) {
                HWND focus = Driver::FocusOf(dialog);
                if (focus == nullptr || !IsWindowVisible(focus)) {
                  allVisible = false;
                  where += std::string(what) + "; ";
                }
              };
              // Page 9 shows rows 0 to 11: row 15's Edit button is hidden.
              ASSERT_TRUE(focusOn(EditButton(15)));
              SendDlgItemMessageA(dialog, IDC_MAIN_PAGES_TAB, TCM_SETCURFOCUS, 8, 0);
              ASSERT_TRUE(Settle());
              check("page 9 by TCM_SETCURFOCUS");
              // The Sequences view of a set without sequences shows row 0 only.
              SendDlgItemMessageA(dialog, IDC_MAIN_PAGES_TAB, TCM_SETCURFOCUS, 0, 0);
              ASSERT_TRUE(Settle());
              ASSERT_TRUE(focusOn(TypeList(3)));
              SendDlgItemMessageA(dialog, IDC_MAIN_TYPES_TAB, TCM_SETCURFOCUS, 1, 0);
              ASSERT_TRUE(Settle());
              check("the Sequences view by TCM_SETCURFOCUS");
              // Back to Buttons from row 0's sequence edit, which that view hides.
              ASSERT_TRUE(focusOn(SequenceEdit(0)));
              SendDlgItemMessageA(dialog, IDC_MAIN_TYPES_TAB, TCM_SETCURFOCUS, 0, 0);
              ASSERT_TRUE(Settle());
              check("the Buttons view by TCM_SETCURFOCUS");
              EXPECT_TRUE(Driver::Close(dialog));
            }),
            0);
  EXPECT_TRUE(allVisible) << where;
}

}  // namespace
