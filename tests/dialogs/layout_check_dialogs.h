// Two practice dialogs of the layout check's own test: one with a fault of
// each kind the check knows, one control to a fault, and one laid out well
// with the same kinds of control (tests/dialogs/layout_check_test.cpp).
#pragma once

#define IDD_LAYOUT_FAULTS 950
#define IDD_LAYOUT_SOUND 951

// Controls with a fault, in both dialogs at the same ids (well placed in the
// sound one).
#define IDC_LAYOUT_WRAPPED_LABEL 960
#define IDC_LAYOUT_CUT_LABEL 961
#define IDC_LAYOUT_TALL_TEXT 962
#define IDC_LAYOUT_NARROW_BUTTON 963
#define IDC_LAYOUT_NARROW_CHECK 964
#define IDC_LAYOUT_NARROW_GROUP 965
#define IDC_LAYOUT_NARROW_LIST 966
#define IDC_LAYOUT_OVERLAP_FIRST 967
#define IDC_LAYOUT_OVERLAP_SECOND 968
#define IDC_LAYOUT_OUTSIDE 969
#define IDC_LAYOUT_LOW_EDIT 970
#define IDC_LAYOUT_TABLE 971
// Controls that are no fault in either: a text cut with "..." by design, and
// a check box lying wholly inside a group box.
#define IDC_LAYOUT_ELLIPSIS 980
#define IDC_LAYOUT_GROUP 981
#define IDC_LAYOUT_GROUPED_CHECK 982
