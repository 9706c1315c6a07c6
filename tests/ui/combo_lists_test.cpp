// Real combo boxes and the real key-name calls: the fillers put the names
// where the editors expect them, and the system fallback answers something.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "runtime/plugin_state.h"
#include "ui/action_description.h"
#include "ui/combo_lists.h"
#include "ui/controls.h"
#include "ui/describe_action.h"
#include "ui/key_names.h"
#include "ui/name_tables.h"

namespace {
// The static text is created under this id, and DescribeAction gets the parent window plus the id,
// never the label's handle, so both uses must share one value.
constexpr int DescriptionId = 1001;

// A top-level window holding one unsorted drop-down list and one static text.
class ComboListTest : public ::testing::Test {
 protected:
  // A failed ASSERT here leaves SetUp early. GoogleTest then skips the test body but still runs
  // TearDown, which is why the handles start as null.
  void SetUp() override {
    parent_ = CreateWindowExA(0, "STATIC", "combo test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    // Without CBS_SORT the list keeps insertion order, which every check by index relies on.
    combo_ = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 300, 200, parent_,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(combo_, nullptr);
    // For a WS_CHILD window the menu argument carries the child id. INT_PTR widens the int to
    // pointer size before the cast to a handle.
    label_ = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 40, 300, 20, parent_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(DescriptionId)), GetModuleHandleA(nullptr),
                             nullptr);
    ASSERT_NE(label_, nullptr);
  }
  void TearDown() override {
    // Destroying the parent also destroys its children, so combo_ and label_ need no call of their
    // own.
    if (parent_ != nullptr) DestroyWindow(parent_);
  }

  std::string Entry(int index) {
    const LRESULT length = SendMessageA(combo_, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return "<none>";
    // CB_GETLBTEXTLEN leaves out the terminator but CB_GETLBTEXT writes it, hence one extra byte,
    // which the resize below drops again.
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
  // The list starts at code 1, so a code sits one below its value: 0x41 is 65 and belongs at index
  // 64.
  EXPECT_EQ(Entry(KeyListIndexFromCode(0x41)), "A");
  EXPECT_EQ(Entry(KeyListIndexFromCode(0x2E)), "Delete");
  EXPECT_EQ(Entry(KeyListCount - 1), "Clear");  // code 254
  for (int index = 0; index < KeyListCount; ++index) EXPECT_FALSE(Entry(index).empty()) << "index " << index;
}

TEST_F(ComboListTest, ChoiceListsInValueOrder) {
  const struct {
    void (*Fill)(HWND);
    const char* const* Names;
    int Count;
  } lists[] = {
      {FillKeyStrokeList, KeyStrokeNames, KeyStrokeCount},
      {FillShowStateList, ShowStateNames, ShowCommandCount},
      {FillControlSetModeList, ControlSetModeNames, ControlSetModeCount},
  };
  for (const auto& list : lists) {
    // The same combo box serves all three lists, and names left from the previous round would
    // spoil the count.
    ComboClear(combo_);
    list.Fill(combo_);
    ASSERT_EQ(ComboCount(combo_), list.Count);
    for (int i = 0; i < list.Count; ++i) EXPECT_EQ(Entry(i), list.Names[i]);
  }
}

TEST_F(ComboListTest, AddComboStringsAppendsTheFirstCountNames) {
  AddComboStrings(combo_, WindowTargetNames, WindowTargetCount);
  // A count of 1 takes just the first action name, placed after the two window targets already
  // there.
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
  EXPECT_FALSE(ComboSetSelection(combo_, 3));
  // CB_SETCURSEL answers CB_ERR for -1 even when it clears the selection, so the helper must tell
  // a wanted clearing from a bad index such as 3 above.
  EXPECT_TRUE(ComboSetSelection(combo_, -1));
  EXPECT_EQ(ComboGetSelection(combo_), -1);
}

// Wine names keys from X keysyms, so only the shape of the answer is fixed.
TEST(RealKeyNames, CodesWithoutOwnNameGetTheSystemsNameOrUnknownKey) {
  for (int code : {0x00, 0x07, 0x3A, 0x98, 0xC1, 0xDF, 0xE2, 0xFF}) {
    // A code with a name in the table would never reach the fallback, so this precondition is
    // checked first.
    ASSERT_EQ(KeyNames[code], nullptr) << std::hex << code;
    char name[KeyNameBufferSize];
    const int length = GetKeyName(name, KeyNameBufferSize, static_cast<std::uint8_t>(code));
    EXPECT_GT(length, 0) << std::hex << code;
    EXPECT_EQ(static_cast<std::size_t>(length), std::string(name).size()) << std::hex << code;

    // Room for four characters and the terminator. The returned length must count what was stored,
    // not the full name's length.
    char tiny[5];
    const int tinyLength = GetKeyName(tiny, sizeof(tiny), static_cast<std::uint8_t>(code));
    EXPECT_LE(tinyLength, 4) << std::hex << code;
    EXPECT_EQ(static_cast<std::size_t>(tinyLength), std::string(tiny).size()) << std::hex << code;
  }
}

TEST_F(ComboListTest, DescribeActionSetsTheControlTextFromTheWorkingCopy) {
  // EditSets is global. Clearing it first makes index 1 mean "Music" whatever an earlier test left
  // behind.
  EditSets.Clear();
  ASSERT_NE(EditSets.AddNamed("Default"), nullptr);
  ASSERT_NE(EditSets.AddNamed("Music"), nullptr);
  Action action;
  action.Reset(ActionType::ControlSetAction);
  action.Set.SetIndex = 1;
  DescribeAction(parent_, DescriptionId, action);
  char text[ActionDescriptionSize];
  GetWindowTextA(label_, text, sizeof(text));
  EXPECT_STREQ(text, " Activate control set \"Music\".");

  // WParam is not set here, so the 0 in the expected text depends on what Reset leaves. The -1
  // shows that LParam is printed signed.
  action.Reset(ActionType::WindowMessage);
  action.Window.Message = 16;
  action.Window.LParam = -1;
  DescribeAction(parent_, DescriptionId, action);
  GetWindowTextA(label_, text, sizeof(text));
  EXPECT_STREQ(text, "SendMessage(Window,16,0,-1)");
  EditSets.Clear();
}
