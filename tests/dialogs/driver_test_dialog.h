// The practice dialog of the driver's own test: one control of each kind the
// plug-in's dialogs use.
#pragma once

#define IDD_PRACTICE 900
#define IDC_PRACTICE_EDIT 901
#define IDC_PRACTICE_LIST 902
#define IDC_PRACTICE_CHECK 903
#define IDC_PRACTICE_TAB 904
#define IDC_PRACTICE_ASK 905
#define IDC_PRACTICE_LABEL 906
