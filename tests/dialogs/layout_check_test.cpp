// The layout check itself (tests/support/layout_check.h), at the scale this
// run is given: a practice dialog with one fault of each kind has each found
// at the control that has it, and the same controls laid out well, a text
// cut with "..." by design and a check box inside its group box are no fault.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dialogs/layout_check_dialogs.h"
#include "tests/support/layout_check.h"

namespace {

INT_PTR CALLBACK PracticeProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  HWND list = GetDlgItem(dialog, IDC_LAYOUT_NARROW_LIST);
  for (const char* entry : {"A", "An entry far too long"})
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SendMessageA(list, CB_SETCURSEL, 0, 0);
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>("A long header");
  column.cx = 24;
  SendMessageA(GetDlgItem(dialog, IDC_LAYOUT_TABLE), LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  return TRUE;
}

// The practice dialog `id`, shown with its table's column `headerWidth`
// pixels wide, and the faults found in it.
std::vector<std::string> FaultsOf(int id, int headerWidth) {
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr, PracticeProc, 0);
  EXPECT_NE(dialog, nullptr);
  if (dialog == nullptr) return {};
  SendMessageA(GetDlgItem(dialog, IDC_LAYOUT_TABLE), LVM_SETCOLUMNWIDTH, 0, headerWidth);
  ShowWindow(dialog, SW_SHOWNA);
  const std::vector<std::string> faults = Layout::Faults(dialog);
  DestroyWindow(dialog);
  return faults;
}

// The faults that name control `id` ("Static 960 ...", "Edit 967 (...) and ...").
int FaultsNaming(const std::vector<std::string>& faults, int id) {
  const std::string number = " " + std::to_string(id);
  int count = 0;
  for (const std::string& fault : faults) {
    const std::size_t at = fault.find(number);
    if (at != std::string::npos &&
        (at + number.size() == fault.size() || fault[at + number.size()] == ' ' || fault[at + number.size()] == ':'))
      ++count;
  }
  return count;
}

TEST(LayoutCheck, FindsEachFaultAtItsControl) {
  const std::vector<std::string> faults = FaultsOf(IDD_LAYOUT_FAULTS, 24);
  const struct {
    int Id;
    const char* Fault;
  } cases[] = {
      {IDC_LAYOUT_WRAPPED_LABEL, "a one-line label wider than its control"},
      {IDC_LAYOUT_CUT_LABEL, "a label that does not wrap, wider than its control"},
      {IDC_LAYOUT_TALL_TEXT, "a text whose lines do not fit its height"},
      {IDC_LAYOUT_NARROW_BUTTON, "a push button narrower than its caption"},
      {IDC_LAYOUT_NARROW_CHECK, "a check box with no room for box and text"},
      {IDC_LAYOUT_NARROW_GROUP, "a group box narrower than its caption"},
      {IDC_LAYOUT_NARROW_LIST, "a drop-down list with an entry wider than its field"},
      {IDC_LAYOUT_OVERLAP_FIRST, "two edits over each other"},
      {IDC_LAYOUT_OUTSIDE, "a button reaching out of its dialog"},
      {IDC_LAYOUT_LOW_EDIT, "an edit lower than a line of its font"},
      {0, "a list view column narrower than its caption (the header's id is 0)"},
  };
  for (const auto& c : cases) EXPECT_GE(FaultsNaming(faults, c.Id), 1) << c.Fault << "\n" << Layout::Describe(faults);
  EXPECT_EQ(FaultsNaming(faults, IDC_LAYOUT_ELLIPSIS), 0) << Layout::Describe(faults);
  EXPECT_EQ(FaultsNaming(faults, IDC_LAYOUT_GROUPED_CHECK), 0) << Layout::Describe(faults);
  EXPECT_EQ(FaultsNaming(faults, IDC_LAYOUT_GROUP), 0) << Layout::Describe(faults);
}

TEST(LayoutCheck, FindsNothingInTheSameControlsLaidOutWell) {
  const std::vector<std::string> faults = FaultsOf(IDD_LAYOUT_SOUND, 100 * Layout::ScreenDpi() / 96);
  EXPECT_TRUE(faults.empty()) << Layout::Describe(faults);
}

}  // namespace
