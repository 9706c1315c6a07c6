// The main configuration dialog of the real Tobrelfin.dll, driven as a user
// drives it. The test is the host: it loads the DLL with LoadLibrary and
// calls Configure on its main thread, owned by its own window, while a
// script on a second thread works the dialog. What OK saved is read back
// with the project's own reader.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/win32_support.h"
#include "ui/sequence_text.h"

namespace {

using Driver::MessageBoxSeen;

constexpr int Rows = MAIN_ROW_COUNT;
constexpr char DialogCaption[] = "Tobrelfin";
constexpr char SequenceErrorCaption[] = "Error in sequence at...";

int Enabled(int row) { return IDC_MAIN_ROW_ENABLED + row; }
int Label(int row) { return IDC_MAIN_ROW_LABEL + row; }
int TypeList(int row) { return IDC_MAIN_ROW_ACTION_TYPE + row; }
int Description(int row) { return IDC_MAIN_ROW_DESCRIPTION + row; }
int SequenceEdit(int row) { return IDC_MAIN_ROW_SEQUENCE + row; }

// Sets "Default", "Music" and "Video"; Music is current and holds
// `sequences` sequences (sequence i: button i mod 60, then Play), sequence 0
// posting WM_APP + 1, enabled. Each set's entry 0 (Number 0 Released) posts
// a message, enabled in Music only.
void BuildSets(ControlSetList& list, std::uint32_t sequences) {
  for (const char* name : {"Default", "Music", "Video"}) {
    ControlSet* set = list.AddNamed(name);
    ASSERT_NE(set, nullptr);
    Action& first = set->Keys.GetEntry(0, 0)->Action;
    first.Reset(ActionType::WindowMessage);
    first.Window.Message = WM_APP + 1;
    first.Flags = std::string(name) == "Music" ? ActionEnabled : 0;
  }
  ControlSet* music = list.GetItem(1);
  for (std::uint32_t i = 0; i < sequences; ++i) {
    Sequence* sequence = music->Sequences.Append();
    ASSERT_NE(sequence, nullptr);
    const ButtonCode codes[] = {static_cast<ButtonCode>(i % 60), 37};
    ASSERT_TRUE(sequence->SetButtons(codes, 2));
  }
  if (sequences > 0) {
    Action& action = music->Sequences.GetItem(0)->Action;
    action.Reset(ActionType::WindowMessage);
    action.Window.Message = WM_APP + 1;
    action.Flags = ActionEnabled;
  }
  list.SetCurrent(1);
}

std::string SequenceText(const Sequence& sequence) {
  char* text = FormatSequence(sequence);
  std::string result = text != nullptr ? text : "<null>";
  ReleaseString(text);
  return result;
}

bool ReadFile(const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes); }

class MainDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appData_.reset(new AppDataFolder);
    ASSERT_TRUE(appData_->Made());
  }

  void TearDown() override {
    Unload();  // before the folder goes
    appData_.reset();
  }

  std::string ConfigFile() const { return appData_->ConfigFile(); }

  // Writes the configuration the DLL loads, then loads the DLL.
  void Start(std::uint32_t sequences) {
    ControlSetList list;
    ASSERT_NO_FATAL_FAILURE(BuildSets(list, sequences));
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
    ASSERT_TRUE(ReadFile(ConfigFile(), before_));
    module_ = LoadLibraryA(WindowsPath(TOBRELFIN_DLL_PATH).c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    configure_ =
        reinterpret_cast<ConfigureFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "Configure")));
    ASSERT_NE(configure_, nullptr);
  }

  void Unload() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
    configure_ = nullptr;
  }

  // Runs Configure as the host does while `script` drives the dialog; what
  // Configure returned.
  template <typename Script>
  std::int32_t Configure(Script script) {
    return RunConfigureSession(configure_, host_.Handle(), DialogCaption, script);
  }

  void Settle() { ASSERT_TRUE(Driver::Settle(host_.Handle())); }

  // The configuration as the file holds it now.
  void Saved(ControlSetList& list) { ASSERT_TRUE(list.Load(ConfigFile().c_str())); }

  std::string FileNow() {
    std::string bytes;
    EXPECT_TRUE(ReadFile(ConfigFile(), bytes));
    return bytes;
  }

  // Rows 0 to 20 shown, as a string of 1s and 0s.
  static std::string ShownRows(HWND dialog) {
    std::string shown;
    for (int row = 0; row < Rows; ++row) shown += Driver::IsShown(dialog, Enabled(row)) ? '1' : '0';
    return shown;
  }

  static std::string ShownFirst(int count) { return std::string(count, '1') + std::string(Rows - count, '0'); }

  Driver::HostWindow host_;
  std::unique_ptr<AppDataFolder> appData_;
  std::string before_;  // the file as it was written before the DLL loaded
  HMODULE module_ = nullptr;
  ConfigureFunction configure_ = nullptr;
};

TEST_F(MainDialogTest, OpensOnTheActiveSetInTheButtonsViewOnPage1AndPage9ShowsTwelveRows) {
  ASSERT_NO_FATAL_FAILURE(Start(0));
  const std::int32_t result = Configure([&](HWND dialog) {
    EXPECT_EQ(Driver::ComboCount(dialog, IDC_MAIN_SET_LIST), 3);
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1);
    EXPECT_EQ(Driver::ComboEntry(dialog, IDC_MAIN_SET_LIST, 1), "Music");
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_TYPES_TAB), 2);
    EXPECT_EQ(Driver::TabText(dialog, IDC_MAIN_TYPES_TAB, 1), "Sequences");
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB), 0);
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 9);
    EXPECT_EQ(Driver::TabText(dialog, IDC_MAIN_PAGES_TAB, 8), "Page 9");
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 0);
    EXPECT_EQ(ShownRows(dialog), ShownFirst(21));
    EXPECT_EQ(Driver::Text(dialog, Label(0)), " Number 0 Released:");
    EXPECT_EQ(Driver::Text(dialog, Label(20)), " Number 6 Held:");
    EXPECT_TRUE(Driver::IsShown(dialog, Label(0)));
    EXPECT_FALSE(Driver::IsShown(dialog, SequenceEdit(0)));
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0)));
    EXPECT_FALSE(Driver::IsChecked(dialog, Enabled(1)));
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), 5);
    EXPECT_EQ(Driver::ComboEntry(dialog, TypeList(0), 5), "Window Message");
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(1)), 0);
    EXPECT_EQ(Driver::Text(dialog, Description(1)), " This button event will be do nothing.");
    EXPECT_NE(Driver::Text(dialog, Description(0)), Driver::Text(dialog, Description(1)));
    Driver::Screenshot(dialog, "main_buttons_page1");

    ASSERT_TRUE(Driver::RealClickTab(dialog, IDC_MAIN_PAGES_TAB, 8));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB) == 8; }));
    Settle();
    EXPECT_EQ(ShownRows(dialog), ShownFirst(12));
    EXPECT_EQ(Driver::Text(dialog, Label(0)), " TV-2 (RW2+) Released:");  // button 56
    EXPECT_EQ(Driver::Text(dialog, Label(11)), " Guide (RW2+) Held:");    // button 59
    EXPECT_FALSE(Driver::IsShown(dialog, Label(12)));
    EXPECT_FALSE(Driver::IsShown(dialog, IDC_MAIN_ROW_EDIT + 12));
    Driver::Screenshot(dialog, "main_buttons_page9");
    EXPECT_TRUE(Driver::Close(dialog));  // the close box is a Cancel
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FileNow(), before_);
}

TEST_F(MainDialogTest, TypingIntoTheBlankRowAppendsASequenceAndANewBlankRow) {
  ASSERT_NO_FATAL_FAILURE(Start(3));
  const std::int32_t result = Configure([&](HWND dialog) {
    ASSERT_TRUE(Driver::RealClickTab(dialog, IDC_MAIN_TYPES_TAB, 1));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB) == 1; }));
    Settle();
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 1);
    EXPECT_EQ(ShownRows(dialog), ShownFirst(4));
    EXPECT_TRUE(Driver::IsShown(dialog, SequenceEdit(0)));
    EXPECT_FALSE(Driver::IsShown(dialog, Label(0)));
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(0)), "0,Play");
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(2)), "2,Play");
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(3)), "");
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0)));
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), 5);

    ASSERT_TRUE(Driver::RealType(dialog, SequenceEdit(3), "Stop,Rec"));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::Text(dialog, SequenceEdit(3)) == "Stop,Rec"; }))
        << Driver::Text(dialog, SequenceEdit(3));
    EXPECT_EQ(ShownRows(dialog), ShownFirst(5)) << "one new blank row, whatever the number of keys";
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(4)), "");
    EXPECT_FALSE(Driver::IsChecked(dialog, Enabled(4)));
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(4)), 0);
    ASSERT_TRUE(Driver::RealClick(dialog, Enabled(3)));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::IsChecked(dialog, Enabled(3)); }));
    Driver::Screenshot(dialog, "main_sequences");
    ASSERT_TRUE(Driver::RealClick(dialog, IDOK));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 1);
  ControlSetList saved;
  ASSERT_NO_FATAL_FAILURE(Saved(saved));
  const SequenceMap& sequences = saved.GetItem(1)->Sequences;
  ASSERT_EQ(sequences.Count, 4u) << "the blank rows' empty sequences are not saved";
  EXPECT_EQ(SequenceText(*sequences.GetItem(0)), "0,Play");
  EXPECT_EQ(SequenceText(*sequences.GetItem(3)), "Stop,Rec");
  EXPECT_TRUE(sequences.GetItem(3)->Action.IsEnabled());
  EXPECT_EQ(sequences.GetItem(3)->Action.Type, ActionType::NoAction);
  EXPECT_EQ(saved.Current, 1);
}

TEST_F(MainDialogTest, TypingIntoRow20AddsAPageTabWithoutSwitching) {
  ASSERT_NO_FATAL_FAILURE(Start(20));
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    Settle();
    ASSERT_EQ(Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB), 1);
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 1);
    EXPECT_EQ(ShownRows(dialog), ShownFirst(21));
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(20)), "");

    Driver::SetText(dialog, SequenceEdit(20), "Play");
    Settle();
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 2);
    EXPECT_EQ(Driver::TabText(dialog, IDC_MAIN_PAGES_TAB, 1), "Page 2");
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 0);
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(20)), "Play");

    Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, 1);
    Settle();
    ASSERT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 1);
    EXPECT_EQ(ShownRows(dialog), ShownFirst(1)) << "page 2 holds the new blank row";
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(0)), "");
    Driver::Click(dialog, IDCANCEL);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FileNow(), before_);
}

TEST_F(MainDialogTest, ABadSequenceTextKeepsTheUserOnItsPage) {
  ASSERT_NO_FATAL_FAILURE(Start(25));  // two pages of sequences
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    Settle();
    ASSERT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 2);
    Driver::SetText(dialog, SequenceEdit(4), "Play,Nope,Stop");

    // A page tab, the other view's tab, another set, OK: each shows the
    // message and changes nothing.
    struct Attempt {
      const char* What;
      void (*Try)(HWND);
    };
    const Attempt attempts[] = {
        {"page 2", [](HWND d) { Driver::SwitchTab(d, IDC_MAIN_PAGES_TAB, 1); }},
        {"the Buttons view", [](HWND d) { Driver::SwitchTab(d, IDC_MAIN_TYPES_TAB, 0); }},
        {"the set Video", [](HWND d) { Driver::Choose(d, IDC_MAIN_SET_LIST, 2); }},
        {"OK", [](HWND d) { Driver::Click(d, IDOK); }},
    };
    for (const Attempt& attempt : attempts) {
      SCOPED_TRACE(attempt.What);
      attempt.Try(dialog);
      HWND box = Driver::FindDialog(dialog, SequenceErrorCaption);
      ASSERT_NE(box, nullptr);
      if (std::string(attempt.What) == "page 2") Driver::Screenshot(box, "sequence_error");
      MessageBoxSeen seen;
      ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &seen));
      EXPECT_EQ(seen.Caption, SequenceErrorCaption);
      EXPECT_EQ(seen.Text, "Nope,Stop");
      Settle();
      EXPECT_TRUE(IsWindow(dialog));
      EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 0);
      EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB), 1);
      EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1);
      EXPECT_EQ(Driver::Text(dialog, SequenceEdit(4)), "Play,Nope,Stop");
    }
    Driver::SetText(dialog, SequenceEdit(4), "Play, stop");
    Driver::Click(dialog, IDOK);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 1);
  ControlSetList saved;
  ASSERT_NO_FATAL_FAILURE(Saved(saved));
  ASSERT_EQ(saved.GetItem(1)->Sequences.Count, 25u);
  EXPECT_EQ(SequenceText(*saved.GetItem(1)->Sequences.GetItem(4)), "Play,Stop");
}

TEST_F(MainDialogTest, OkWithAnotherSetChosenMakesItCurrentAndSavesWhatTheRowsShowed) {
  ASSERT_NO_FATAL_FAILURE(Start(2));
  struct ShownRow {
    bool Checked;
    int Type;
  };
  std::vector<ShownRow> shown;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::Choose(dialog, IDC_MAIN_SET_LIST, 2);
    Settle();
    ASSERT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 2);
    EXPECT_FALSE(Driver::IsChecked(dialog, Enabled(0))) << "Video's own entry";
    Driver::Click(dialog, Enabled(0));
    Driver::Click(dialog, Enabled(7));
    Settle();
    // Use Mouse has no editor: the list returns to the stored type.
    Driver::Choose(dialog, TypeList(3), 3);
    Settle();
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(3)), 0);
    for (int row = 0; row < Rows; ++row)
      shown.push_back({Driver::IsChecked(dialog, Enabled(row)), Driver::ComboSelection(dialog, TypeList(row))});
    Driver::Click(dialog, IDOK);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 1);
  ControlSetList saved;
  ASSERT_NO_FATAL_FAILURE(Saved(saved));
  EXPECT_EQ(saved.Current, 2);
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(Rows));
  const ControlSet* video = saved.GetItem(2);
  for (int row = 0; row < Rows; ++row) {
    const Action& action =
        video->Keys.GetEntry(static_cast<std::uint8_t>(row / 3), static_cast<std::uint8_t>(row % 3))->Action;
    EXPECT_EQ(action.IsEnabled(), shown[row].Checked) << "row " << row;
    EXPECT_EQ(static_cast<int>(action.Type), shown[row].Type) << "row " << row;
  }
  EXPECT_TRUE(video->Keys.GetEntry(0, 0)->Action.IsEnabled());
  EXPECT_TRUE(video->Keys.GetEntry(2, 1)->Action.IsEnabled());
  EXPECT_EQ(saved.GetItem(1)->Sequences.Count, 2u);
}

TEST_F(MainDialogTest, ChoosingAnActionTypeOpensItsEditorAndOnlyAConfirmedEditStays) {
  ASSERT_NO_FATAL_FAILURE(Start(0));
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::Choose(dialog, TypeList(1), 5);
    HWND editor = Driver::FindDialog(dialog, "Send a message to a window");
    ASSERT_NE(editor, nullptr);
    Driver::SetText(editor, IDC_MESSAGE_NUMBER, "1234");
    Driver::Click(editor, IDOK);
    ASSERT_TRUE(Driver::WaitUntilGone(editor));
    Settle();
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(1)), 5);
    EXPECT_NE(Driver::Text(dialog, Description(1)).find("1234"), std::string::npos)
        << Driver::Text(dialog, Description(1));
    EXPECT_FALSE(Driver::IsChecked(dialog, Enabled(1))) << "a new action on a clear row stays disabled";

    // No in the confirmation: the row keeps its message.
    Driver::Choose(dialog, TypeList(0), 0);
    MessageBoxSeen seen;
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDNO, &seen));
    EXPECT_EQ(seen.Caption, "Ignore this button?");
    Settle();
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), 5);

    // Cancel in an editor: nothing changes either.
    Driver::Choose(dialog, TypeList(2), 1);
    editor = Driver::FindDialog(dialog, "Open a program");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Driver::Close(editor));
    Settle();
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(2)), 0);
    Driver::Click(dialog, IDOK);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 1);
  ControlSetList saved;
  ASSERT_NO_FATAL_FAILURE(Saved(saved));
  const KeyMap& keys = saved.GetItem(1)->Keys;
  EXPECT_EQ(keys.GetEntry(0, 0)->Action.Type, ActionType::WindowMessage);
  EXPECT_TRUE(keys.GetEntry(0, 0)->Action.IsEnabled());
  ASSERT_EQ(keys.GetEntry(0, 1)->Action.Type, ActionType::WindowMessage);
  EXPECT_EQ(keys.GetEntry(0, 1)->Action.Window.Message, 1234u);
  EXPECT_FALSE(keys.GetEntry(0, 1)->Action.IsEnabled());
  EXPECT_EQ(keys.GetEntry(0, 2)->Action.Type, ActionType::NoAction);
}

TEST_F(MainDialogTest, ANewSetJoinsTheListAndDeletingTheShownSetShowsTheOneBefore) {
  ASSERT_NO_FATAL_FAILURE(Start(2));
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::Click(dialog, IDC_MAIN_NEW_SET);
    HWND add = Driver::FindDialog(dialog, "Add a new control set");
    ASSERT_NE(add, nullptr);
    Driver::SetText(add, IDC_ADD_SET_NAME, "Radio");
    Driver::Click(add, IDOK);
    ASSERT_TRUE(Driver::WaitUntilGone(add));
    Settle();
    ASSERT_EQ(Driver::ComboCount(dialog, IDC_MAIN_SET_LIST), 4);
    EXPECT_EQ(Driver::ComboEntry(dialog, IDC_MAIN_SET_LIST, 3), "Radio");
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1) << "the shown set stays";
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0))) << "Music's rows stay";

    Driver::Choose(dialog, IDC_MAIN_SET_LIST, 2);
    Settle();
    Driver::Click(dialog, IDC_MAIN_DELETE_SET);
    HWND remove = Driver::FindDialog(dialog, "Delete this control set?");
    ASSERT_NE(remove, nullptr);
    Driver::Click(remove, IDOK);
    ASSERT_TRUE(Driver::WaitUntilGone(remove));
    Settle();
    ASSERT_EQ(Driver::ComboCount(dialog, IDC_MAIN_SET_LIST), 3);
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1);
    EXPECT_EQ(Driver::ComboEntry(dialog, IDC_MAIN_SET_LIST, 2), "Radio");
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0))) << "Music's rows again";
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 0);
    Driver::Click(dialog, IDOK);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 1);
  ControlSetList saved;
  ASSERT_NO_FATAL_FAILURE(Saved(saved));
  ASSERT_EQ(saved.Count, 3);
  EXPECT_STREQ(saved.GetItem(1)->Name, "Music");
  EXPECT_STREQ(saved.GetItem(2)->Name, "Radio");
  EXPECT_EQ(saved.Current, 1);
}

TEST_F(MainDialogTest, CancelDropsEveryChangeAndTheNextOpeningShowsTheLiveSets) {
  ASSERT_NO_FATAL_FAILURE(Start(2));
  const std::int32_t first = Configure([&](HWND dialog) {
    Driver::Click(dialog, Enabled(0));  // Music's entry 0 was enabled
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    Settle();
    Driver::SetText(dialog, SequenceEdit(1), "Stop");
    Driver::Choose(dialog, IDC_MAIN_SET_LIST, 0);  // reads the row back into the working copy
    Settle();
    ASSERT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 0);
    ASSERT_TRUE(Driver::BringToFront(dialog));
    ASSERT_TRUE(Driver::RealKey(VK_ESCAPE));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(FileNow(), before_);

  const std::int32_t second = Configure([&](HWND dialog) {
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1);
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0)));
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    Settle();
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(1)), "1,Play");
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(second, 0);
}

TEST_F(MainDialogTest, AFailedSaveSaysSoKeepsTheChangesInUseAndLeavesTheOldFileAlone) {
  ASSERT_NO_FATAL_FAILURE(Start(0));
  // Held open without delete sharing, the file cannot be replaced.
  HANDLE held = CreateFileA(ConfigFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  MessageBoxSeen seen;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::Click(dialog, Enabled(1));
    Driver::Click(dialog, IDOK);
    HWND box = Driver::FindDialog(dialog, DialogCaption);
    ASSERT_NE(box, nullptr) << "no word of the failed save";
    Driver::Screenshot(box, "save_failure");
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &seen));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  CloseHandle(held);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(seen.Text, "The configuration could not be saved to \"" + ConfigFile() +
                           "\". The changes are in use now, but they will be lost when the program closes.");
  EXPECT_EQ(FileNow(), before_);

  // In use: the next opening shows the change.
  const std::int32_t again = Configure([&](HWND dialog) {
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(1)));
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(again, 0);
}

}  // namespace
