// Resource and control identifiers of Tobrelfin.dll, grouped by dialog.
// Shared by the .rc files in this folder and the dialog code in ui/. Each
// dialog owns one block below; a block names only its own controls.
#pragma once

// Version information.
#include "version.h"

// Static texts that no code names.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// ---------------------------------------------------------------------------
// Main configuration dialog (resources/main_dialog.rc, ui/main_dialog_win32.cpp)
// ---------------------------------------------------------------------------
#define IDD_MAIN 101

#define IDC_MAIN_SET_LIST 200
#define IDC_MAIN_NEW_SET 201
#define IDC_MAIN_DELETE_SET 202
#define IDC_MAIN_LEARN 203
#define IDC_MAIN_PAGES_TAB 300
#define IDC_MAIN_TYPES_TAB 301
#define IDC_MAIN_EDIT_PROCESSES 20700
#define IDC_MAIN_SETTINGS 21000
#define IDC_MAIN_RECENT_PRESSES 21100

// The rows: control id = base + row, rows 0 to MAIN_ROW_COUNT - 1.
#define MAIN_ROW_COUNT 21
#define IDC_MAIN_ROW_ENABLED 1000
#define IDC_MAIN_ROW_LABEL 2000
#define IDC_MAIN_ROW_ACTION_TYPE 3000
#define IDC_MAIN_ROW_DESCRIPTION 4000
#define IDC_MAIN_ROW_EDIT 5000
#define IDC_MAIN_ROW_SEQUENCE 6000

// ---------------------------------------------------------------------------
// Recent presses, opened from the main dialog (resources/main_dialog.rc,
// ui/recent_presses_dialog_win32.cpp)
// ---------------------------------------------------------------------------
#define IDD_RECENT_PRESSES 20110
#define IDC_RECENT_PRESSES_TEXT 21101

// ---------------------------------------------------------------------------
// Action editors: 20101, 20102, 20105, 20108
// (resources/action_editors.rc, ui/*_editor_win32.cpp, ui/confirm_no_action_win32.cpp)
// ---------------------------------------------------------------------------

// Keyboard action editor, "Simulate a keyboard event".
#define IDD_KEYBOARD_EDITOR 20101
#define IDC_KEYBOARD_KEY 20200
#define IDC_KEYBOARD_STROKE 20201
#define IDC_KEYBOARD_SHIFT 20300
#define IDC_KEYBOARD_CONTROL 20301
#define IDC_KEYBOARD_ALT 20302

// Program action editor, "Open a program".
#define IDD_PROGRAM_EDITOR 20102
#define IDC_PROGRAM_PATH 20400
#define IDC_PROGRAM_BROWSE 20401
#define IDC_PROGRAM_PARAMETERS 20402
#define IDC_PROGRAM_DIRECTORY 20403
#define IDC_PROGRAM_BROWSE_DIRECTORY 20404
#define IDC_PROGRAM_SHOW_STATE 20405

// Control-set action editor, "Control set functionality". Its set list has
// the id of the main dialog's set list.
#define IDD_CONTROL_SET_EDITOR 20105
#define IDC_CONTROL_SET_MODE 20600
#define IDC_CONTROL_SET_TARGET 200

// Window-message action editor, "Send a message to a window".
#define IDD_WINDOW_MESSAGE_EDITOR 20108
#define IDC_MESSAGE_TARGET 20900
#define IDC_MESSAGE_NUMBER 20901
#define IDC_MESSAGE_WPARAM 20902
#define IDC_MESSAGE_LPARAM 20903

// The "Run:" band of every action editor, shown when it is opened from a
// Pushed or Held row (ui/timing_band_win32.h): hidden in each template where
// its OK and Cancel stand, TIMING_BAND_HEIGHT dialog units high.
#define IDC_TIMING_LABEL 21900
#define IDC_TIMING_TAP 21901
#define IDC_TIMING_ONCE 21902
#define IDC_TIMING_FROM 21903
#define TIMING_BAND_HEIGHT 30

// (end of the action editors)

// ---------------------------------------------------------------------------
// Control-set dialogs 20103, 20104, 20109 and process-map dialogs 20106, 20107
// (resources/set_dialogs.rc, ui/*_set_*_win32.cpp, ui/process_*_win32.cpp)
// ---------------------------------------------------------------------------

// Add a new control set.
#define IDD_ADD_SET 20103
#define IDC_ADD_SET_NAME 20500
#define IDC_ADD_SET_COPY 20501
#define IDC_ADD_SET_SOURCE 200

// Delete a control set, and the set that takes over its references.
#define IDD_DELETE_SET 20104
#define IDC_DELETE_SET_QUESTION 20502
#define IDC_DELETE_SET_REPLACEMENT 200

// Sequence settings of a control set.
#define IDD_SET_SETTINGS 20109
#define IDC_SET_SETTINGS_TIMEOUT 21001
#define IDC_SET_SETTINGS_SUPPRESS 21002

// The process map: one row per process path suffix and its control set.
#define IDD_PROCESS_MAP 20106
#define IDC_PROCESS_LIST 20700
#define IDC_PROCESS_ADD 20701
#define IDC_PROCESS_EDIT 20702
#define IDC_PROCESS_DELETE 20703
#define IDC_PROCESS_FOLLOW 20704     // "Switch sets when the program in front changes"
#define IDC_PROCESS_NO_MATCH 20705   // "When no program matches:"
#define IDC_PROCESS_NOTE 20706       // "Show the set's name on the screen for"
#define IDC_PROCESS_NOTE_TIME 20707  // its milliseconds

// One row of the process map.
#define IDD_PROCESS_EDIT 20107
#define IDC_PROCESS_EDIT_PATH 20800
#define IDC_PROCESS_EDIT_BROWSE 20801
#define IDC_PROCESS_EDIT_SET 200

// (end of the control-set and process-map dialogs)
