// The main configuration dialog of the real Tobrelfin.dll, driven as a user
// drives it. The test is the host: it loads the DLL as the host does and
// calls Configure on its main thread, owned by its own window, while a
// script on a second thread works the dialog. What OK saved is read back
// with the project's own reader.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/dialogs/configure_session.h"
#include "tests/support/action_builders.h"
#include "tests/support/appdata_folder.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/win32_support.h"

namespace {

using Driver::MessageBoxSeen;

// The literals in the tests rest on this being 21: ShownFirst(21) is a full page, and page p
// starts at entry 21 * p. Change the constant and those numbers have to change with it.
constexpr int Rows = MAIN_ROW_COUNT;
constexpr char DialogCaption[] = "Tobrelfin";
// A box with this caption is how the tests recognise a refused sequence text. MakeMove looks for
// it too, to see whether a refusal has come up in the middle of a gesture.
constexpr char SequenceErrorCaption[] = "Error in sequence at...";

// Sets "Default", "Music" and "Video"; Music is current and holds
// `sequences` sequences (sequence i: button i mod 60, then Play), sequence 0
// posting WM_APP + 1, enabled. Each set's entry 0 (Number 0 Released) posts
// a message, enabled in Music only.
void BuildSets(ControlSetList& list, std::uint32_t sequences) {
  // The order fixes the indices used all through the tests: Default is 0, Music 1 and Video 2,
  // both in the list and in the dialog's set list.
  for (const char* name : {"Default", "Music", "Video"}) {
    ControlSet* set = list.AddNamed(name);
    // A fatal assertion leaves just the function it stands in, so callers wrap this builder in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_NE(set, nullptr);
    Action& first = set->Keys.GetEntry(0, 0)->Action;
    first.Reset(ActionType::WindowMessage);
    first.Window.Message = WM_APP + 1;
    // The name is made a std::string because comparing two char pointers with == would compare
    // addresses. The difference in flags lets row 0's check box tell Music from the other two
    // sets.
    first.Flags = std::string(name) == "Music" ? ActionEnabled : 0;
  }
  ControlSet* music = list.GetItem(1);
  for (std::uint32_t i = 0; i < sequences; ++i) {
    Sequence* sequence = music->Sequences.Append();
    ASSERT_NE(sequence, nullptr);
    // The remainder keeps the first code within the 60 buttons, 0 to 59. Sequence 2 becomes {2,
    // 37}, which the dialog shows as "2,Play".
    const ButtonCode codes[] = {static_cast<ButtonCode>(i % 60), 37};
    ASSERT_TRUE(sequence->SetButtons(codes, 2));
  }
  // With no sequences there is no item 0 to fill in; several tests start that way.
  if (sequences > 0) {
    Action& action = music->Sequences.GetItem(0)->Action;
    action.Reset(ActionType::WindowMessage);
    action.Window.Message = WM_APP + 1;
    action.Flags = ActionEnabled;
  }
  list.SetCurrent(1);
}

// Inside this namespace the two-argument helper hides the Windows function of the same name, so a
// plain ReadFile call here means this one.
bool ReadFile(const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes); }

// Each test follows one path: Start or StartWith writes a configuration file and loads the DLL,
// Configure runs a script against the open dialog, and the outcome is checked afterwards. The
// tests expect 1 from Configure after OK and 0 after Cancel or the close box. A cancelled dialog
// is checked by comparing FileNow with before_, a confirmed one by reading the sets back from the
// file.
class MainDialogTest : public PluginDialogTest {
 protected:
  // Writes the configuration the DLL loads, then loads the DLL.
  void Start(std::uint32_t sequences) {
    ASSERT_NO_FATAL_FAILURE(StartWith([sequences](ControlSetList& list) { BuildSets(list, sequences); }));
  }

  // The same with the sets that `build` makes.
  template <typename Build>
  void StartWith(Build build) {
    // This list belongs to the test and lives until the function returns. The file is the way its
    // contents reach the DLL.
    ControlSetList list;
    ASSERT_NO_FATAL_FAILURE(build(list));
    ASSERT_TRUE(list.Save(ConfigFile().c_str()));
    // The bytes are taken between saving and loading, so before_ holds what the test wrote,
    // whatever the DLL does to the file later.
    ASSERT_TRUE(ReadFile(ConfigFile(), before_));
    ASSERT_NO_FATAL_FAILURE(Load());
  }

  std::string FileNow() {
    std::string bytes;
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // recorded here and the test goes on with whatever `bytes` holds.
    EXPECT_TRUE(ReadFile(ConfigFile(), bytes));
    return bytes;
  }

  // Rows 0 to 20 shown, as a string of 1s and 0s.
  static std::string ShownRows(HWND dialog) {
    std::string shown;
    // The check box stands for its whole row because it is shown in both views, while the label
    // and the sequence edit take turns. A string makes a failed comparison show which rows differ.
    for (int row = 0; row < Rows; ++row) shown += Driver::IsShown(dialog, Enabled(row)) ? '1' : '0';
    return shown;
  }

  // ShownFirst(12) gives twelve 1s and nine 0s. `count` must lie between 0 and Rows, since a
  // negative length would turn into a huge unsigned one.
  static std::string ShownFirst(int count) { return std::string(count, '1') + std::string(Rows - count, '0'); }

  std::string before_;  // the file as it was written before the DLL loaded
};

// Checks the state straight after opening, then the last page, which is the one in the Buttons
// view that is not full.
TEST_F(MainDialogTest, OpensOnTheActiveSetInTheButtonsViewOnPage1AndPage9ShowsTwelveRows) {
  ASSERT_NO_FATAL_FAILURE(Start(0));
  // The script captures by reference, so it can use the fixture and the test's locals. An ASSERT
  // that fails inside it ends the script, not the test body, and the checks after Configure still
  // run.
  const std::int32_t result = Configure([&](HWND dialog) {
    EXPECT_EQ(Driver::ComboCount(dialog, IDC_MAIN_SET_LIST), 3);
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1);
    EXPECT_EQ(Driver::ComboEntry(dialog, IDC_MAIN_SET_LIST, 1), "Music");
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_TYPES_TAB), 2);
    EXPECT_EQ(Driver::TabText(dialog, IDC_MAIN_TYPES_TAB, 1), "Sequences");
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB), 0);
    // The key map has 60 buttons with 3 events each, 180 entries. Eight pages of 21 hold 168 of
    // them, so a ninth is needed.
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 9);
    EXPECT_EQ(Driver::TabText(dialog, IDC_MAIN_PAGES_TAB, 8), "Page 9");
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 0);
    EXPECT_EQ(ShownRows(dialog), ShownFirst(21));
    EXPECT_EQ(Driver::Text(dialog, Label(0)), " Number 0 Released:");
    // Row 20 on page 1 is entry 20: 20 / 3 gives button 6 and 20 % 3 gives event 2, Held.
    EXPECT_EQ(Driver::Text(dialog, Label(20)), " Number 6 Held:");
    EXPECT_TRUE(Driver::IsShown(dialog, Label(0)));
    EXPECT_FALSE(Driver::IsShown(dialog, SequenceEdit(0)));
    // Entry 0 is enabled in Music alone, so a checked row 0 also shows that the rows came from the
    // current set.
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0)));
    EXPECT_FALSE(Driver::IsChecked(dialog, Enabled(1)));
    // The position in the type list equals the numeric value of the action type, which a later
    // test relies on when it compares the two directly.
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), 5);
    EXPECT_EQ(Driver::ComboEntry(dialog, TypeList(0), 5), "Window Message");
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(1)), 0);
    EXPECT_EQ(Driver::Text(dialog, Description(1)), " This button event will be do nothing.");
    // The exact wording for a window message is left open here; it just has to differ from the
    // text of an entry without an action.
    EXPECT_NE(Driver::Text(dialog, Description(0)), Driver::Text(dialog, Description(1)));
    Driver::Screenshot(dialog, "main_buttons_page1");

    ASSERT_TRUE(Driver::RealClickTab(dialog, IDC_MAIN_PAGES_TAB, 8));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB) == 8; }));
    // The tab's selection can change before the rows have been refilled, so the script lets the
    // dialog settle before it reads them.
    ASSERT_TRUE(Settle());
    // Page 9 begins at entry 21 * 8 = 168, which leaves 180 - 168 = 12 rows. Row 0 is 168 / 3 =
    // button 56, event 0, and row 11 is entry 179, button 59, event 2.
    EXPECT_EQ(ShownRows(dialog), ShownFirst(12));
    EXPECT_EQ(Driver::Text(dialog, Label(0)), " TV-2 (RW2+) Released:");  // button 56
    EXPECT_EQ(Driver::Text(dialog, Label(11)), " Guide (RW2+) Held:");    // button 59
    // Row 12 is the first one past the end of the key map, so its controls have to be hidden, not
    // left showing what page 1 put there.
    EXPECT_FALSE(Driver::IsShown(dialog, Label(12)));
    EXPECT_FALSE(Driver::IsShown(dialog, IDC_MAIN_ROW_EDIT + 12));
    Driver::Screenshot(dialog, "main_buttons_page9");
    EXPECT_TRUE(Driver::Close(dialog));  // the close box is a Cancel
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FileNow(), before_);
}

// Uses real clicks and key presses, so the edit's text changes once for each character, as it does
// for a user.
TEST_F(MainDialogTest, TypingIntoTheBlankRowAppendsASequenceAndANewBlankRow) {
  ASSERT_NO_FATAL_FAILURE(Start(3));
  const std::int32_t result = Configure([&](HWND dialog) {
    ASSERT_TRUE(Driver::RealClickTab(dialog, IDC_MAIN_TYPES_TAB, 1));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB) == 1; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 1);
    // Three stored sequences and the blank row after them make four rows, which fit on one page.
    EXPECT_EQ(ShownRows(dialog), ShownFirst(4));
    EXPECT_TRUE(Driver::IsShown(dialog, SequenceEdit(0)));
    EXPECT_FALSE(Driver::IsShown(dialog, Label(0)));
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(0)), "0,Play");
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(2)), "2,Play");
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(3)), "");
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0)));
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), 5);

    ASSERT_TRUE(Driver::RealType(dialog, SequenceEdit(3), "Stop,Rec"));
    // Real keys arrive one at a time, so the script waits for the complete text before it counts
    // rows.
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::Text(dialog, SequenceEdit(3)) == "Stop,Rec"; }))
        << Driver::Text(dialog, SequenceEdit(3));
    // "Stop,Rec" is eight changes of the text. The first makes row 3 a real sequence and adds row
    // 4; the other seven must not add more.
    EXPECT_EQ(ShownRows(dialog), ShownFirst(5)) << "one new blank row, whatever the number of keys";
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(4)), "");
    EXPECT_FALSE(Driver::IsChecked(dialog, Enabled(4)));
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(4)), 0);
    // The row is enabled without being given an action, so the saved file must keep the flag even
    // where the type is NoAction.
    ASSERT_TRUE(Driver::RealClick(dialog, Enabled(3)));
    ASSERT_TRUE(Driver::WaitFor([&] { return Driver::IsChecked(dialog, Enabled(3)); }));
    Driver::Screenshot(dialog, "main_sequences");
    ASSERT_TRUE(Driver::RealClick(dialog, IDOK));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 1);
  ControlSetList saved;
  ASSERT_TRUE(Saved(saved));
  const SequenceMap& sequences = saved.GetItem(1)->Sequences;
  // The dialog showed five rows at OK: the three original sequences, the typed one and the blank
  // one. Four of them have buttons and reach the file.
  ASSERT_EQ(sequences.Count, 4u) << "the blank rows' empty sequences are not saved";
  EXPECT_EQ(SequenceText(*sequences.GetItem(0)), "0,Play");
  EXPECT_EQ(SequenceText(*sequences.GetItem(3)), "Stop,Rec");
  EXPECT_TRUE(sequences.GetItem(3)->Action.IsEnabled());
  EXPECT_EQ(sequences.GetItem(3)->Action.Type, ActionType::NoAction);
  EXPECT_EQ(saved.Current, 1);
}

TEST_F(MainDialogTest, TypingIntoRow20AddsAPageTabWithoutSwitching) {
  // Twenty sequences and the blank row fill the 21 rows exactly, so row 20 is the blank one and
  // there is still a single page.
  ASSERT_NO_FATAL_FAILURE(Start(20));
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB), 1);
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 1);
    EXPECT_EQ(ShownRows(dialog), ShownFirst(21));
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(20)), "");

    Driver::SetText(dialog, SequenceEdit(20), "Play");
    ASSERT_TRUE(Settle());
    // There are now 21 sequences and a new blank row, 22 rows in all, so the last one needs a
    // second page.
    EXPECT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 2);
    EXPECT_EQ(Driver::TabText(dialog, IDC_MAIN_PAGES_TAB, 1), "Page 2");
    // The user is still typing in row 20, so page 1 must stay in view when the new tab appears.
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 0);
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(20)), "Play");

    Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, 1);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 1);
    // The new blank row has index 21, which is page 21 / 21 = 1, row 21 % 21 = 0.
    EXPECT_EQ(ShownRows(dialog), ShownFirst(1)) << "page 2 holds the new blank row";
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(0)), "");
    Driver::Click(dialog, IDCANCEL);
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FileNow(), before_);
}

// Tries four ways to leave a page that holds an unreadable text and expects the same refusal from
// each. Correcting the text must then let OK through.
TEST_F(MainDialogTest, ABadSequenceTextKeepsTheUserOnItsPage) {
  ASSERT_NO_FATAL_FAILURE(Start(25));  // two pages of sequences
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB), 2);
    // "Play" can be read and "Nope" cannot, so the message is expected to quote the text from
    // "Nope" to the end.
    Driver::SetText(dialog, SequenceEdit(4), "Play,Nope,Stop");

    // A page tab, the other view's tab, another set, OK: each shows the
    // message and changes nothing.
    struct Attempt {
      const char* What;
      // A plain function pointer is enough because the lambdas below capture nothing; each gets
      // the dialog as its argument.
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
      // The box is answered further down on this same thread, so the attempt has to return while
      // the box is still open.
      attempt.Try(dialog);
      HWND box = Driver::FindDialog(dialog, SequenceErrorCaption);
      ASSERT_NE(box, nullptr);
      if (std::string(attempt.What) == "page 2") Driver::Screenshot(box, "sequence_error");
      MessageBoxSeen seen;
      ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &seen));
      EXPECT_EQ(seen.Caption, SequenceErrorCaption);
      EXPECT_EQ(seen.Text, "Nope,Stop");
      ASSERT_TRUE(Settle());
      EXPECT_TRUE(IsWindow(dialog));
      // A tab control or list may already have moved its own selection when the dialog refuses, so
      // each of the three has to be back on what the rows show.
      EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 0);
      EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB), 1);
      EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1);
      // The refused text stays as typed, so the user can correct it instead of starting again.
      EXPECT_EQ(Driver::Text(dialog, SequenceEdit(4)), "Play,Nope,Stop");
    }
    // Reading a sequence accepts a space after the comma and lower case. Saving stores button
    // codes, so the text read back is "Play,Stop".
    Driver::SetText(dialog, SequenceEdit(4), "Play, stop");
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  EXPECT_EQ(result, 1);
  // The refused attempts and the correction must not have added or dropped a sequence; the blank
  // row is not counted.
  ASSERT_EQ(saved.GetItem(1)->Sequences.Count, 25u);
  EXPECT_EQ(SequenceText(*saved.GetItem(1)->Sequences.GetItem(4)), "Play,Stop");
}

TEST_F(MainDialogTest, OkWithAnotherSetChosenMakesItCurrentAndSavesWhatTheRowsShowed) {
  ASSERT_NO_FATAL_FAILURE(Start(2));
  // What one row showed just before OK, to be compared with the saved entry of the same number.
  struct ShownRow {
    bool Checked;
    int Type;
  };
  std::vector<ShownRow> shown;
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::Choose(dialog, IDC_MAIN_SET_LIST, 2);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 2);
    // Video's entry 0 has a message like Music's but is not enabled, so a clear box shows that the
    // rows now come from Video.
    EXPECT_FALSE(Driver::IsChecked(dialog, Enabled(0))) << "Video's own entry";
    Driver::Click(dialog, Enabled(0));
    // Row 7 is entry 7: button 7 / 3 = 2, event 7 % 3 = 1. That is the GetEntry(2, 1) checked at
    // the end.
    Driver::Click(dialog, Enabled(7));
    ASSERT_TRUE(Settle());
    // Use Mouse has no editor: the list returns to the stored type.
    Driver::Choose(dialog, TypeList(3), 3);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(3)), 0);
    // All rows are recorded after the last change and before OK, so the file is held against what
    // the user last saw.
    for (int row = 0; row < Rows; ++row)
      shown.push_back({Driver::IsChecked(dialog, Enabled(row)), Driver::ComboSelection(dialog, TypeList(row))});
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(saved.Current, 2);
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(Rows));
  const ControlSet* video = saved.GetItem(2);
  // The rows are on page 1, so the row number is also the entry number and needs no page offset.
  for (int row = 0; row < Rows; ++row) {
    const Action& action =
        video->Keys.GetEntry(static_cast<std::uint8_t>(row / 3), static_cast<std::uint8_t>(row % 3))->Action;
    EXPECT_EQ(action.IsEnabled(), shown[row].Checked) << "row " << row;
    EXPECT_EQ(static_cast<int>(action.Type), shown[row].Type) << "row " << row;
  }
  // These two name the clicked entries outright. The loop above would also pass if neither click
  // had taken effect, since the screen and the file would still agree.
  EXPECT_TRUE(video->Keys.GetEntry(0, 0)->Action.IsEnabled());
  EXPECT_TRUE(video->Keys.GetEntry(2, 1)->Action.IsEnabled());
  // Music was left without edits, so its sequences must come through the save unchanged.
  EXPECT_EQ(saved.GetItem(1)->Sequences.Count, 2u);
}

// Takes three rows through the three outcomes: row 1 has its edit confirmed, row 0 has its removal
// declined, and row 2 has its editor closed.
TEST_F(MainDialogTest, ChoosingAnActionTypeOpensItsEditorAndOnlyAConfirmedEditStays) {
  ASSERT_NO_FATAL_FAILURE(Start(0));
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::Choose(dialog, TypeList(1), 5);
    HWND editor = Driver::FindDialog(dialog, "Send a message to a window");
    ASSERT_NE(editor, nullptr);
    Driver::SetText(editor, IDC_MESSAGE_NUMBER, "1234");
    Driver::Click(editor, IDOK);
    ASSERT_TRUE(Driver::WaitUntilGone(editor));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(1)), 5);
    // Only the number is looked for, so the rest of the description can be reworded without
    // breaking this test.
    EXPECT_NE(Driver::Text(dialog, Description(1)).find("1234"), std::string::npos)
        << Driver::Text(dialog, Description(1));
    EXPECT_FALSE(Driver::IsChecked(dialog, Enabled(1))) << "a new action on a clear row stays disabled";

    // No in the confirmation: the row keeps its message.
    Driver::Choose(dialog, TypeList(0), 0);
    MessageBoxSeen seen;
    // Choosing type 0 for a row that has an action asks first. After No, the list must go back
    // from 0 to 5, the type still stored.
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDNO, &seen));
    EXPECT_EQ(seen.Caption, "Ignore this button?");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(0)), 5);

    // Cancel in an editor: nothing changes either.
    Driver::Choose(dialog, TypeList(2), 1);
    editor = Driver::FindDialog(dialog, "Open a program");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Driver::Close(editor));
    ASSERT_TRUE(Settle());
    // The list already stood on type 1 when the editor opened, so closing the editor has to put it
    // back to 0.
    EXPECT_EQ(Driver::ComboSelection(dialog, TypeList(2)), 0);
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  EXPECT_EQ(result, 1);
  const KeyMap& keys = saved.GetItem(1)->Keys;
  EXPECT_EQ(keys.GetEntry(0, 0)->Action.Type, ActionType::WindowMessage);
  EXPECT_TRUE(keys.GetEntry(0, 0)->Action.IsEnabled());
  // The type is asserted before the message number is read, because that number belongs to a
  // window message action.
  ASSERT_EQ(keys.GetEntry(0, 1)->Action.Type, ActionType::WindowMessage);
  EXPECT_EQ(keys.GetEntry(0, 1)->Action.Window.Message, 1234u);
  EXPECT_FALSE(keys.GetEntry(0, 1)->Action.IsEnabled());
  EXPECT_EQ(keys.GetEntry(0, 2)->Action.Type, ActionType::NoAction);
}

// Adding a set must leave the shown one alone, while deleting the shown one has to move the dialog
// to its neighbour and refill the rows.
TEST_F(MainDialogTest, ANewSetJoinsTheListAndDeletingTheShownSetShowsTheOneBefore) {
  ASSERT_NO_FATAL_FAILURE(Start(2));
  ControlSetList saved;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::Click(dialog, IDC_MAIN_NEW_SET);
    HWND add = Driver::FindDialog(dialog, "Add a new control set");
    ASSERT_NE(add, nullptr);
    Driver::SetText(add, IDC_ADD_SET_NAME, "Radio");
    Driver::Click(add, IDOK);
    ASSERT_TRUE(Driver::WaitUntilGone(add));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::ComboCount(dialog, IDC_MAIN_SET_LIST), 4);
    EXPECT_EQ(Driver::ComboEntry(dialog, IDC_MAIN_SET_LIST, 3), "Radio");
    // The new set goes to the end as index 3, so the indices of the existing sets do not move.
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1) << "the shown set stays";
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0))) << "Music's rows stay";

    Driver::Choose(dialog, IDC_MAIN_SET_LIST, 2);
    ASSERT_TRUE(Settle());
    Driver::Click(dialog, IDC_MAIN_DELETE_SET);
    HWND remove = Driver::FindDialog(dialog, "Delete this control set?");
    ASSERT_NE(remove, nullptr);
    Driver::Click(remove, IDOK);
    ASSERT_TRUE(Driver::WaitUntilGone(remove));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::ComboCount(dialog, IDC_MAIN_SET_LIST), 3);
    // Video was index 2, so the set before it is Music at 1. Radio moves down from 3 to 2.
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1);
    EXPECT_EQ(Driver::ComboEntry(dialog, IDC_MAIN_SET_LIST, 2), "Radio");
    // Video's row 0 was clear, so a checked box shows that the rows were refilled and not just the
    // list's selection moved.
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0))) << "Music's rows again";
    EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), 0);
    ASSERT_TRUE(ConfirmAndReload(dialog, saved));
  });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(saved.Count, 3);
  EXPECT_STREQ(saved.GetItem(1)->Name, "Music");
  EXPECT_STREQ(saved.GetItem(2)->Name, "Radio");
  // The current set is stored as an index, so it has to name Music after the deletion has shifted
  // the others.
  EXPECT_EQ(saved.Current, 1);
}

TEST_F(MainDialogTest, CancelDropsEveryChangeAndTheNextOpeningShowsTheLiveSets) {
  ASSERT_NO_FATAL_FAILURE(Start(2));
  // The edits are made in two views and followed by a change of set, so Cancel has to drop changes
  // already taken from the controls as well as those still in them.
  const std::int32_t first = Configure([&](HWND dialog) {
    Driver::Click(dialog, Enabled(0));  // Music's entry 0 was enabled
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    ASSERT_TRUE(Settle());
    Driver::SetText(dialog, SequenceEdit(1), "Stop");
    Driver::Choose(dialog, IDC_MAIN_SET_LIST, 0);  // reads the row back into the working copy
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 0);
    // A real key goes to whichever window has the focus, so the dialog must be in front before
    // Escape is pressed.
    ASSERT_TRUE(Driver::BringToFront(dialog));
    ASSERT_TRUE(Driver::RealKey(VK_ESCAPE));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(FileNow(), before_);

  // The DLL stays loaded between the two openings, so this shows the sets it holds in memory and
  // not a fresh read of the file.
  const std::int32_t second = Configure([&](HWND dialog) {
    EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), 1);
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(0)));
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    ASSERT_TRUE(Settle());
    // "Stop" had replaced this text in the first opening; the old text shows that the live
    // sequence was not touched.
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(1)), "1,Play");
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(second, 0);
}

TEST_F(MainDialogTest, AFailedSaveSaysSoKeepsTheChangesInUseAndLeavesTheOldFileAlone) {
  ASSERT_NO_FATAL_FAILURE(Start(0));
  // Held open without delete sharing, the file cannot be replaced.
  HANDLE held = CreateFileA(ConfigFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // CreateFileA reports failure with INVALID_HANDLE_VALUE, not null. Without the handle the save
  // would succeed and the test would prove nothing.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  MessageBoxSeen seen;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::Click(dialog, Enabled(1));
    Driver::Click(dialog, IDOK);
    // The failed save is reported in a box with the plug-in's own caption, which has to be
    // answered before the dialog can go away.
    HWND box = Driver::FindDialog(dialog, DialogCaption);
    ASSERT_NE(box, nullptr) << "no word of the failed save";
    Driver::Screenshot(box, "save_failure");
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &seen));
    EXPECT_TRUE(Driver::WaitUntilGone(dialog));
  });
  CloseHandle(held);
  // The result is still 1: the user confirmed and the changes took effect, even though the file
  // could not be written.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(seen.Text, "The configuration could not be saved to \"" + ConfigFile() +
                           "\": the file is in use by another program. The changes are in use now, but they will be "
                           "lost when the program closes.");
  EXPECT_EQ(FileNow(), before_);

  // In use: the next opening shows the change.
  const std::int32_t again = Configure([&](HWND dialog) {
    // Entry 1 is clear in the file, so a checked box can come only from the sets in memory.
    EXPECT_TRUE(Driver::IsChecked(dialog, Enabled(1)));
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(again, 0);
}

// How a case asks to leave the shown page, view or set.
enum class Move {
  PagesLeft,    // Left arrow on the focused Pages tab
  PagesRight,   // Right arrow on the focused Pages tab
  PagesClick,   // a real click on page tab `Target`
  PagesFocus,   // a posted TCM_SETCURFOCUS to page tab `Target`
  TypesLeft,    // Left arrow on the focused Types tab
  TypesRight,   // Right arrow on the focused Types tab
  SetDown,      // Down on the focused set list
  SetDropDown,  // Alt+Down, Down, Enter in the dropped set list
  SetLetter,    // typing "v" (Video) on the focused set list
  SetClick,     // dropping the set list with the mouse and clicking Video
};

// Makes the gesture and returns without judging the result; when the change is refused, the error
// box may already be open by then. `target` counts for PagesClick and PagesFocus and is ignored by
// the other moves.
void MakeMove(HWND dialog, Move move, int target) {
  switch (move) {
    case Move::PagesLeft:
    case Move::PagesRight:
      // Arrow keys act on the control with the focus, so the tab control gets it first.
      ASSERT_TRUE(Driver::RealFocus(dialog, IDC_MAIN_PAGES_TAB));
      ASSERT_TRUE(Driver::RealKey(move == Move::PagesLeft ? VK_LEFT : VK_RIGHT));
      return;
    case Move::PagesClick:
      ASSERT_TRUE(Driver::RealClickTab(dialog, IDC_MAIN_PAGES_TAB, target));
      return;
    case Move::PagesFocus:
      // Posted, not sent: SendMessage would not return until the dialog had handled the change,
      // and a refusal opens a box that this same thread has to answer.
      PostMessageA(Driver::Item(dialog, IDC_MAIN_PAGES_TAB), TCM_SETCURFOCUS, static_cast<WPARAM>(target), 0);
      return;
    case Move::TypesLeft:
    case Move::TypesRight:
      ASSERT_TRUE(Driver::RealFocus(dialog, IDC_MAIN_TYPES_TAB));
      ASSERT_TRUE(Driver::RealKey(move == Move::TypesLeft ? VK_LEFT : VK_RIGHT));
      return;
    case Move::SetDown:
      ASSERT_TRUE(Driver::RealFocus(dialog, IDC_MAIN_SET_LIST));
      ASSERT_TRUE(Driver::RealKey(VK_DOWN));
      return;
    case Move::SetDropDown:
      ASSERT_TRUE(Driver::RealFocus(dialog, IDC_MAIN_SET_LIST));
      ASSERT_TRUE(Driver::RealKeyWith(VK_MENU, VK_DOWN));
      // The next Down must reach the open list; on a closed one it would change the selection at
      // once, which is the SetDown case.
      ASSERT_TRUE(Driver::WaitFor(
          [&] { return SendMessageA(Driver::Item(dialog, IDC_MAIN_SET_LIST), CB_GETDROPPEDSTATE, 0, 0) != FALSE; }));
      ASSERT_TRUE(Driver::RealKey(VK_DOWN));
      // Enter chooses, unless the refusal's box already took the keys.
      if (Driver::FindDialog(dialog, SequenceErrorCaption, 500) == nullptr) {
        // With the box already open, Enter would press its OK button, and the caller would then
        // look for a box that is gone.
        ASSERT_TRUE(Driver::RealKey(VK_RETURN));
      }
      return;
    case Move::SetLetter:
      ASSERT_TRUE(Driver::RealFocus(dialog, IDC_MAIN_SET_LIST));
      // Of Default, Music and Video, only the last begins with this letter, so one key is enough
      // to select it.
      ASSERT_TRUE(Driver::RealTypeKeys("v"));
      return;
    case Move::SetClick:
      // The refusal's box may open before the list has closed.
      if (!Driver::RealChoose(dialog, IDC_MAIN_SET_LIST, 2)) {
        // A choice that could not be completed is accepted only if the refusal's box explains it;
        // otherwise the move itself failed.
        ASSERT_NE(Driver::FindDialog(dialog, SequenceErrorCaption), nullptr);
      }
      return;
  }
}

// Music as BuildSets makes it with 50 sequences (three pages in the
// Sequences view), every third sequence from 1 on enabled, so that a
// sequence row's check box read into the key map would show.
void BuildThreePageSets(ControlSetList& list) {
  // Fifty sequences and the blank row are 51 rows: 21, 21 and 9, so there is a first, a middle and
  // a last page.
  ASSERT_NO_FATAL_FAILURE(BuildSets(list, 50));
  SequenceMap& sequences = list.GetItem(1)->Sequences;
  // Sequences 1, 4, 7 and so on to 49 are enabled, besides sequence 0 from BuildSets. In the key
  // map only Music's entry 0 is, so flags carried from one to the other would not match.
  for (std::uint32_t i = 1; i < sequences.Count; i += 3) sequences.GetItem(i)->Action.Flags = ActionEnabled;
}

// Every set, key-map entry and sequence of `saved` as `expected` has it.
void ExpectSameSets(const ControlSetList& saved, const ControlSetList& expected) {
  // The counts are fatal checks because the loops below index both lists by the expected count.
  ASSERT_EQ(saved.Count, expected.Count);
  EXPECT_EQ(saved.Current, expected.Current);
  for (std::int32_t s = 0; s < expected.Count; ++s) {
    const ControlSet& got = *saved.GetItem(s);
    const ControlSet& want = *expected.GetItem(s);
    SCOPED_TRACE(want.Name);
    EXPECT_STREQ(got.Name, want.Name);
    // Entry numbers run over the 60 buttons with 3 events each; entry 179 is button 59, event 2.
    for (int entry = 0; entry < 180; ++entry) {
      const Action& a =
          got.Keys.GetEntry(static_cast<std::uint8_t>(entry / 3), static_cast<std::uint8_t>(entry % 3))->Action;
      const Action& b =
          want.Keys.GetEntry(static_cast<std::uint8_t>(entry / 3), static_cast<std::uint8_t>(entry % 3))->Action;
      EXPECT_EQ(a.Type, b.Type) << "key entry " << entry;
      // Type and flags are compared, not the message numbers, as the check box is what the cases
      // change in an action.
      EXPECT_EQ(a.Flags, b.Flags) << "key entry " << entry;
    }
    ASSERT_EQ(got.Sequences.Count, want.Sequences.Count);
    for (std::uint32_t i = 0; i < want.Sequences.Count; ++i) {
      const Sequence& a = *got.Sequences.GetItem(i);
      const Sequence& b = *want.Sequences.GetItem(i);
      EXPECT_EQ(SequenceText(a), SequenceText(b)) << "sequence " << i;
      EXPECT_EQ(a.Action.Type, b.Action.Type) << "sequence " << i;
      EXPECT_EQ(a.Action.Flags, b.Action.Flags) << "sequence " << i;
    }
  }
}

// A change of page, view or set asked for by keys, a click or a message.
// In the Sequences view row 0 holds a bad text: the change is refused, the
// tabs and the set list stay on what the rows show, and once row 0 reads
// "TV-2" OK saves exactly that. In the Buttons view nothing is refused: the
// rows follow, and row 0's check box goes to the entry it shows.
TEST_F(MainDialogTest, AChangeOfPageViewOrSetByAnyInputKeepsTheRowsAndTheirEntriesTogether) {
  // One starting position, one way of leaving it, and the position expected afterwards. For a
  // refused case the last three fields repeat the start.
  struct Case {
    const char* What;
    bool Sequences;  // the view shown first
    int Page;        // the page shown first
    Move How;
    int Target;  // the tab item of a click or TCM_SETCURFOCUS
    // Where the rows are afterwards (the start, when refused).
    int SetAfter;
    bool SequencesAfter;
    int PageAfter;
  };
  const bool Seq = true;
  const bool Btn = false;
  // In the Buttons view a change of page goes to the neighbour or the target, while a change of
  // view or set starts again on page 0, as from page 4 or page 8 here.
  const Case cases[] = {
      {"Right arrow, first page", Seq, 0, Move::PagesRight, 0, 1, Seq, 0},
      {"Right arrow, middle page", Seq, 1, Move::PagesRight, 0, 1, Seq, 1},
      {"Left arrow, middle page", Seq, 1, Move::PagesLeft, 0, 1, Seq, 1},
      {"Left arrow, last page", Seq, 2, Move::PagesLeft, 0, 1, Seq, 2},
      {"click, first page", Seq, 0, Move::PagesClick, 2, 1, Seq, 0},
      {"click, last page", Seq, 2, Move::PagesClick, 1, 1, Seq, 2},
      {"TCM_SETCURFOCUS, first page", Seq, 0, Move::PagesFocus, 1, 1, Seq, 0},
      {"TCM_SETCURFOCUS, last page", Seq, 2, Move::PagesFocus, 0, 1, Seq, 2},
      {"view tab Left arrow, first page", Seq, 0, Move::TypesLeft, 0, 1, Seq, 0},
      {"view tab Left arrow, last page", Seq, 2, Move::TypesLeft, 0, 1, Seq, 2},
      {"set list Down, first page", Seq, 0, Move::SetDown, 0, 1, Seq, 0},
      {"set list Alt+Down, middle page", Seq, 1, Move::SetDropDown, 0, 1, Seq, 1},
      {"set list letter, last page", Seq, 2, Move::SetLetter, 0, 1, Seq, 2},
      {"set list mouse, middle page", Seq, 1, Move::SetClick, 0, 1, Seq, 1},
      {"Buttons: Right arrow, first page", Btn, 0, Move::PagesRight, 0, 1, Btn, 1},
      {"Buttons: Left arrow, last page", Btn, 8, Move::PagesLeft, 0, 1, Btn, 7},
      {"Buttons: TCM_SETCURFOCUS, middle page", Btn, 3, Move::PagesFocus, 5, 1, Btn, 5},
      {"Buttons: view tab Right arrow, middle page", Btn, 4, Move::TypesRight, 0, 1, Seq, 0},
      {"Buttons: set list Down, middle page", Btn, 2, Move::SetDown, 0, 2, Btn, 0},
      {"Buttons: set list letter, last page", Btn, 8, Move::SetLetter, 0, 2, Btn, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case writes a fresh file and loads the DLL again, so nothing saved by the previous case
    // carries over.
    ASSERT_NO_FATAL_FAILURE(StartWith(BuildThreePageSets));
    // A case that starts in the Sequences view gets a bad text in row 0, and that alone decides
    // whether the change is refused.
    const bool refused = c.Sequences;
    std::string boxText;
    const std::int32_t result = Configure([&](HWND dialog) {
      if (c.Sequences) {
        Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
        ASSERT_TRUE(Settle());
      }
      // The starting page is reached before the bad text goes in; afterwards this change would
      // itself be refused.
      if (c.Page > 0) {
        PostMessageA(Driver::Item(dialog, IDC_MAIN_PAGES_TAB), TCM_SETCURFOCUS, static_cast<WPARAM>(c.Page), 0);
        ASSERT_TRUE(Settle());
      }
      ASSERT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), c.Page);
      if (refused) Driver::SetText(dialog, SequenceEdit(0), "Hand, xyz");
      // Row 0 is edited, so the row next to it is the witness that the page was not refilled after
      // a refusal.
      const std::string row1Before = Driver::Text(dialog, c.Sequences ? SequenceEdit(1) : Label(1));

      ASSERT_NO_FATAL_FAILURE(MakeMove(dialog, c.How, c.Target));
      if (refused) {
        HWND box = Driver::FindDialog(dialog, SequenceErrorCaption);
        ASSERT_NE(box, nullptr);
        // The text is read while the box is open. The box is then closed with a real Enter, so the
        // whole case can be worked from the keyboard.
        boxText = Driver::Text(box, 0xFFFF);
        ASSERT_TRUE(Driver::BringToFront(box));
        ASSERT_TRUE(Driver::RealKey(VK_RETURN));
        ASSERT_TRUE(Driver::WaitUntilGone(box));
      }
      ASSERT_TRUE(Settle());
      ASSERT_TRUE(Settle());  // the dialog puts its choices back with a message of its own
      // A set list still dropped down could change its selection again later, so it has to be
      // closed as well as back on the right set.
      EXPECT_EQ(SendMessageA(Driver::Item(dialog, IDC_MAIN_SET_LIST), CB_GETDROPPEDSTATE, 0, 0), FALSE);
      EXPECT_EQ(Driver::ComboSelection(dialog, IDC_MAIN_SET_LIST), c.SetAfter);
      EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB), c.SequencesAfter ? 1 : 0);
      EXPECT_EQ(Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB), c.PageAfter);
      // `c` refers to the element in the table itself, so comparing addresses picks out the second
      // case for the picture.
      if (&c == &cases[1]) Driver::Screenshot(dialog, "main_refused_by_key");
      if (refused) {
        EXPECT_EQ(Driver::Text(dialog, SequenceEdit(0)), "Hand, xyz");
        EXPECT_EQ(Driver::Text(dialog, SequenceEdit(1)), row1Before) << "the rows stay";
        Driver::SetText(dialog, SequenceEdit(0), "TV-2");
      } else {
        // Clicking row 0 flips one flag. Which entry has changed in the file tells which entry the
        // dialog believed row 0 stood for.
        Driver::Click(dialog, Enabled(0));
      }
      ASSERT_TRUE(Settle());
      EXPECT_TRUE(Confirm(dialog));
    });
    // The DLL is released before the next round writes a new file and loads it again.
    Unload();
    EXPECT_EQ(result, 1);
    if (refused) {
      // "Hand" can be read, so the quote starts right after its comma and keeps the space that was
      // typed there.
      EXPECT_EQ(boxText, " xyz");
    }

    // What the rows showed at OK: one entry changed.
    ControlSetList expected;
    // The expected sets come from the same builder as the file, and then get the single change the
    // user made.
    ASSERT_NO_FATAL_FAILURE(BuildThreePageSets(expected));
    ControlSet& set = *expected.GetItem(c.SetAfter);
    // Row 0 of page p is entry 21 * p. Page 7 gives 147, which is button 49, event 0; in the
    // Sequences view page 2 gives sequence 42.
    const std::int64_t entry = 21 * c.PageAfter;
    if (refused) {
      // The dialog shows button 56 as "TV-2", the text put into row 0 after the refusal.
      const ButtonCode tv2 = 56;
      ASSERT_TRUE(set.Sequences.GetItem(static_cast<std::uint32_t>(entry))->SetButtons(&tv2, 1));
    } else if (c.SequencesAfter) {
      // The flag is flipped, not set, because a click does the same: sequence 0 was enabled and is
      // now clear.
      set.Sequences.GetItem(static_cast<std::uint32_t>(entry))->Action.Flags ^= ActionEnabled;
    } else {
      // In Video entry 0 was clear and becomes enabled. On Music's pages 1, 5 and 7 the first
      // entry was clear as well.
      set.Keys.GetEntry(static_cast<std::uint8_t>(entry / 3), static_cast<std::uint8_t>(entry % 3))->Action.Flags ^=
          ActionEnabled;
    }
    expected.SetCurrent(c.SetAfter);
    ControlSetList saved;
    ASSERT_TRUE(Saved(saved));
    // Not fatal for the test, so the remaining cases still run when one of them leaves different
    // sets behind.
    EXPECT_NO_FATAL_FAILURE(ExpectSameSets(saved, expected));
  }
}

// A faulty sequence of 100 buttons: the box quotes the start of the rest
// and fits the screen.
TEST_F(MainDialogTest, TheErrorBoxOfALongFaultySequenceFitsTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Start(3));
  // The misspelt name comes first, so the whole text counts as the unread rest: 4 characters and
  // 99 times 5, 499 in all.
  std::string text = "Plya";
  for (int i = 1; i < 100; ++i) text += ",Vol+";
  MessageBoxSeen seen;
  int width = 0;
  const std::int32_t result = Configure([&](HWND dialog) {
    Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
    ASSERT_TRUE(Settle());
    Driver::SetText(dialog, SequenceEdit(1), text.c_str());
    Driver::Click(dialog, IDOK);
    HWND box = Driver::FindDialog(dialog, SequenceErrorCaption);
    ASSERT_NE(box, nullptr);
    RECT frame = {};
    GetWindowRect(box, &frame);
    // The width has to be measured before the box is answered, because the window is gone
    // afterwards.
    width = frame.right - frame.left;
    Driver::Screenshot(box, "sequence_error_long");
    ASSERT_TRUE(Driver::AnswerMessageBox(dialog, IDOK, &seen));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(IsWindow(dialog)) << "OK is refused";
    EXPECT_EQ(Driver::Text(dialog, SequenceEdit(1)), text);
    EXPECT_TRUE(Driver::Close(dialog));
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen.Caption, SequenceErrorCaption);
  // The first 60 characters are "Plya", eleven times ",Vol+" and one more comma: 4 + 55 + 1. The
  // dots mark the cut.
  EXPECT_EQ(seen.Text, text.substr(0, 60) + "...");
  // If the window could not be measured, `frame` would still be zero and the upper limit alone
  // would pass.
  EXPECT_GT(width, 0);
  EXPECT_LE(width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(FileNow(), before_);
}

}  // namespace
