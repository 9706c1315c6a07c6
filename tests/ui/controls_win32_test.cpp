// The control helpers and list fillers on real controls, and the real
// key-name calls: the names land where the dialogs expect them, texts come
// back whole, and the system fallback answers something.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "model/owned_string.h"
#include "runtime/plugin_state.h"
#include "text/action_description.h"
#include "text/key_names.h"
#include "text/name_tables.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"
#include "ui/set_positions.h"

namespace {
// Links the label made in SetUp to the helpers that look a control up by parent and id.
constexpr int DescriptionId = 1001;

// A top-level window holding one unsorted drop-down list and one static text.
class ComboListTest : public ::testing::Test {
 protected:
  // The windows are never made visible, since the messages work on hidden controls too. Each
  // handle is asserted before the next step uses it, as the later windows need parent_.
  void SetUp() override {
    parent_ = CreateWindowExA(0, "STATIC", "combo test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    combo_ = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 300, 200, parent_,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(combo_, nullptr);
    label_ = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 40, 300, 20, parent_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(DescriptionId)), GetModuleHandleA(nullptr),
                             nullptr);
    ASSERT_NE(label_, nullptr);
  }
  // Runs even after a failed SetUp, so parent_ may still be null. Tabs and list views that a test
  // adds as children of parent_ go with it as well.
  void TearDown() override {
    if (parent_ != nullptr) DestroyWindow(parent_);
  }

  std::string Entry(int index) {
    const LRESULT length = SendMessageA(combo_, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return "<none>";
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(combo_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(length));
    return text;
  }

  HWND parent_ = nullptr;
  HWND combo_ = nullptr;
  HWND label_ = nullptr;
};
}  // namespace

TEST_F(ComboListTest, KeyListHasOneEntryPerCodeFrom1To254) {
  FillKeyList(combo_);
  ASSERT_EQ(ComboCount(combo_), KeyListCount);
  EXPECT_EQ(Entry(0), "Left Mouse Button");
  EXPECT_EQ(Entry(KeyListIndexFromCode(0x41)), "A");
  EXPECT_EQ(Entry(KeyListIndexFromCode(0x2E)), "Delete");
  EXPECT_EQ(Entry(KeyListCount - 1), "Clear");  // code 254
  for (int index = 0; index < KeyListCount; ++index) EXPECT_FALSE(Entry(index).empty()) << "index " << index;
}

// The show-state list's position is the show command the program is started
// with: each name against the Windows value it stands for.
TEST_F(ComboListTest, ShowStateListPositionsAreTheShowWindowCommands) {
  // The names are written out here instead of being taken from the name table, so two swapped
  // names in that table fail the test. A comparison with the table itself would follow the
  // mistake.
  const struct {
    int Command;
    const char* Name;
  } commands[] = {
      {SW_HIDE, "Hide"},
      {SW_SHOWNORMAL, "Normal"},
      {SW_SHOWMINIMIZED, "Minimize and activate"},
      {SW_SHOWMAXIMIZED, "Maximize"},
      {SW_SHOWNOACTIVATE, "Show but don't activate"},
      {SW_SHOW, "Show and activate"},
      {SW_MINIMIZE, "Minimize"},
      {SW_SHOWMINNOACTIVE, "Minimize but don't activate"},
      {SW_SHOWNA, "Show in current state but don't activate"},
      {SW_RESTORE, "Restore"},
      {SW_SHOWDEFAULT, "Show in default state"},
      {SW_FORCEMINIMIZE, "Force minimize"},
  };
  FillShowStateList(combo_);
  // Commands run from 0 to SW_MAX without gaps, so there is one more entry than the highest value:
  // SW_FORCEMINIMIZE is 11, which makes 12 entries.
  ASSERT_EQ(ComboCount(combo_), SW_MAX + 1);
  // The command serves directly as the index: SW_SHOWMINIMIZED is 2, so entry 2 must read
  // "Minimize and activate".
  for (const auto& c : commands) EXPECT_EQ(Entry(c.Command), c.Name) << "show command " << c.Command;
}

TEST_F(ComboListTest, AddComboStringsAppendsTheFirstCountNames) {
  AddComboStrings(combo_, WindowTargetNames, WindowTargetCount);
  // Appending must leave the two existing entries alone and stop after one name, which gives 2 + 1
  // = 3 entries.
  AddComboStrings(combo_, ActionTypeNames, 1);
  ASSERT_EQ(ComboCount(combo_), 3);
  EXPECT_EQ(Entry(0), "Window with focus");
  EXPECT_EQ(Entry(1), "Window that determined last control set activation");
  EXPECT_EQ(Entry(2), "No Action");
}

TEST_F(ComboListTest, SelectionHelpersUseMinusOneForNone) {
  FillKeyStrokeList(combo_);
  EXPECT_EQ(ComboGetSelection(combo_), -1);
  EXPECT_TRUE(ComboSetSelection(combo_, 2));
  EXPECT_EQ(ComboGetSelection(combo_), 2);
  // The key-stroke list has three entries, so 2 is the last valid index and 3 must be refused.
  EXPECT_FALSE(ComboSetSelection(combo_, 3));
  // Clearing counts as success although the control itself answers CB_ERR to it, the same answer
  // it gives for an index out of range.
  EXPECT_TRUE(ComboSetSelection(combo_, -1));
  EXPECT_EQ(ComboGetSelection(combo_), -1);
}

// Wine names keys from X keysyms, so only the shape of the answer is fixed.
TEST(RealKeyNames, CodesWithoutOwnNameGetTheSystemsNameOrUnknownKey) {
  // None of these codes has an entry in KeyNames, which the first assertion confirms, so
  // GetKeyName has to find an answer elsewhere. 0x00 and 0xFF are the two ends of the byte range.
  for (int code : {0x00, 0x07, 0x3A, 0x98, 0xC1, 0xDF, 0xE2, 0xFF}) {
    ASSERT_EQ(KeyNames[code], nullptr) << std::hex << code;
    char name[KeyNameBufferSize];
    const int length = GetKeyName(name, KeyNameBufferSize, static_cast<std::uint8_t>(code));
    EXPECT_GT(length, 0) << std::hex << code;
    // The buffer starts uninitialised, so a matching size also shows that the terminator stands
    // exactly at the returned length.
    EXPECT_EQ(static_cast<std::size_t>(length), std::string(name).size()) << std::hex << code;

    char tiny[5];
    // With five bytes a longer name is cut to four characters, and the result must still be
    // terminated and report its shortened length.
    const int tinyLength = GetKeyName(tiny, sizeof(tiny), static_cast<std::uint8_t>(code));
    EXPECT_LE(tinyLength, 4) << std::hex << code;
    EXPECT_EQ(static_cast<std::size_t>(tinyLength), std::string(tiny).size()) << std::hex << code;
  }
}

TEST_F(ComboListTest, ControlSetListLeavesOutOneSetAndPositionsMapBack) {
  // FillControlSetList is given the global list here, so it is emptied before and after to keep
  // the sets of one test out of another.
  EditSets.Clear();
  for (const char* name : {"Default", "Music", "Video", "Radio"}) ASSERT_NE(EditSets.AddNamed(name), nullptr);
  ASSERT_TRUE(EditSets.GetItem(3)->Rename(nullptr));  // an absent name shows as ""
  struct Case {
    // The index of the set to leave out, or -1 to show them all.
    int omit;
    std::vector<std::string> shown;
  };
  // Positions before the omitted set equal the set index and later ones are one lower. With 2
  // omitted, positions 0, 1 and 2 stand for sets 0, 1 and 3, and the last shows as "" because set
  // 3 has no name.
  const Case cases[] = {{-1, {"Default", "Music", "Video", ""}},
                        {0, {"Music", "Video", ""}},
                        {2, {"Default", "Music", ""}},
                        {3, {"Default", "Music", "Video"}}};
  for (const Case& c : cases) {
    ComboClear(combo_);
    FillControlSetList(combo_, EditSets, c.omit);
    ASSERT_EQ(ComboCount(combo_), static_cast<int>(c.shown.size())) << c.omit;
    for (int q = 0; q < ComboCount(combo_); ++q) {
      EXPECT_EQ(Entry(q), c.shown[q]) << c.omit << " " << q;
      // Maps the row back to its set and compares names, so the filler and SetOfPosition must skip
      // the same index. With 0 omitted, position 0 leads to set 1, "Music".
      const ControlSet* set = EditSets.GetItem(SetOfPosition(q, c.omit));
      ASSERT_NE(set, nullptr);
      // Name is null for the renamed set, and building a std::string from null is undefined, so it
      // is turned into "" first, just as the list shows it.
      EXPECT_EQ(std::string(set->Name != nullptr ? set->Name : ""), c.shown[q]);
      EXPECT_EQ(PositionOfSet(SetOfPosition(q, c.omit), c.omit), q);
    }
    // The omitted set has no row and must map to -1. When omit is -1 there is no such set to ask
    // about.
    if (c.omit >= 0) {
      EXPECT_EQ(PositionOfSet(c.omit, c.omit), -1);
    }
  }
  EditSets.Clear();
}

TEST_F(ComboListTest, ControlTextIsWholeAtAnyLengthAndEmptyIsNotAbsent) {
  // 255 and 256 lie on either side of a common buffer size, where a forgotten terminator would
  // cost a character, and 5000 is far beyond it. Length 0 must give an empty string, not null.
  for (std::size_t length : {0u, 1u, 255u, 256u, 5000u}) {
    const std::string written(length, 'x');
    SetWindowTextA(label_, written.c_str());
    char* text = GetControlText(parent_, DescriptionId);
    ASSERT_NE(text, nullptr) << length;
    EXPECT_EQ(std::string(text), written);
    // GetControlText hands its result to the caller, who gives it back through ReleaseString.
    ReleaseString(text);
  }
  // No child has this id. The answer is still an owned empty string, so callers can use and
  // release it without a null check.
  char* missing = GetControlText(parent_, 4242);
  ASSERT_NE(missing, nullptr);
  EXPECT_STREQ(missing, "");
  ReleaseString(missing);
}

// The text is compared before it is set, also where it is longer than what
// the comparison reads: texts that differ only past it must still change.
TEST_F(ComboListTest, SetTextIfChangedSetsEveryTextThatDiffers) {
  const struct {
    const char* Name;
    std::string Before, After;
  } cases[] = {
      {"short", "one", "two"},
      {"to empty", "text", ""},
      {"from empty", "", "text"},
      {"long, differing at the end", std::string(3000, 'x') + "a", std::string(3000, 'x') + "b"},
      {"long, differing in length", std::string(1023, 'x'), std::string(1024, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetWindowTextA(label_, c.Before.c_str());
    SetTextIfChanged(label_, c.After.c_str());
    char* text = GetWindowTextCopy(label_);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.After);
    ReleaseString(text);
  }
  SetTextIfChanged(label_, nullptr);
  EXPECT_EQ(GetWindowTextLengthA(label_), 0);
}

TEST_F(ComboListTest, TabAndListViewHelpersAnswerAsTheDialogsExpect) {
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD, 0, 0, 300, 100, parent_, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(tab, nullptr);
  // A tab control without tabs has no selection, reported as -1 like the combo box helpers do.
  EXPECT_EQ(TabGetSelection(tab), -1);
  EXPECT_EQ(TabAppend(tab, "Page 1"), 0);
  EXPECT_EQ(TabAppend(tab, "Page 2"), 1);
  EXPECT_EQ(TabGetSelection(tab), 0);  // the first item inserted is selected
  TabSetSelection(tab, 1);
  EXPECT_EQ(TabGetSelection(tab), 1);
  EXPECT_TRUE(TabDelete(tab, 1));
  EXPECT_EQ(TabCount(tab), 1);

  // Report view is needed for columns, and so for the second cell in each row that is written and
  // read below.
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 300, 100, parent_, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ListViewInsertColumn(list, 0, "Process", 100), 0);
  EXPECT_EQ(ListViewInsertColumn(list, 1, "Control Set", 100), 1);
  // Row -1 means append, and the result is the new row's index: 0, then 1.
  EXPECT_EQ(ListViewInsertRow(list, -1, "a.exe"), 0);
  EXPECT_EQ(ListViewInsertRow(list, -1, "b.exe"), 1);
  // Longer than a buffer of 256 or 512 bytes, so the cell comes back whole only if the reader
  // copes with long texts.
  const std::string longName(700, 'p');
  EXPECT_TRUE(ListViewSetCell(list, 1, 1, longName.c_str()));
  char* cell = ListViewGetCell(list, 1, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(std::string(cell), longName);
  ReleaseString(cell);
  EXPECT_EQ(FirstSelectedRow(list, 0), -1);
  ListViewSelectRow(list, 1);
  EXPECT_EQ(FirstSelectedRow(list, 0), 1);
  // The second argument is the row where the search starts, itself included. Row 1 is found from 0
  // but not from 2, which is past the last row.
  EXPECT_EQ(FirstSelectedRow(list, 2), -1);
  // The list lacks LVS_SINGLESEL, so the control would allow both rows to be selected. The search
  // from row 1 finds nothing, which shows that ListViewSelectRow drops the earlier selection.
  ListViewSelectRow(list, 0);
  EXPECT_EQ(FirstSelectedRow(list, 0), 0);
  EXPECT_EQ(FirstSelectedRow(list, 1), -1);
}
