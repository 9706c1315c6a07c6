#include "ui/program_editor_win32.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include "model/owned_string.h"
#include "resources/resource.h"
#include "ui/action_editor_choices.h"
#include "ui/combo_lists_win32.h"
#include "ui/controls_win32.h"
#include "ui/dialog_frame_win32.h"
#include "ui/timing_band_win32.h"

namespace {

// The open-file dialog's buffer; it starts with at most the first 259
// characters of the program's text.
constexpr DWORD ProgramBufferSize = 261;
constexpr int ProgramStartLength = 259;

struct ProgramEditor {
  Action& Edited;
  TimingRow Row;
};

void Open(ProgramEditor& editor, HWND dialog) {
  const ProgramChoice choice = ProgramChoiceOf(editor.Edited);
  SetControlText(dialog, IDC_PROGRAM_PATH, choice.Program);
  SetControlText(dialog, IDC_PROGRAM_PARAMETERS, choice.Parameters);
  SetControlText(dialog, IDC_PROGRAM_DIRECTORY, choice.Directory);
  HWND showState = GetDlgItem(dialog, IDC_PROGRAM_SHOW_STATE);
  FillShowStateList(showState);
  ComboSetSelection(showState, choice.ShowPosition);
  OpenTimingBand(dialog, editor.Row, editor.Edited);
}

bool AskForProgram(HWND dialog, char* file) {
  OPENFILENAMEA request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = dialog;
  request.lpstrFile = file;
  request.nMaxFile = ProgramBufferSize;
  request.Flags = OFN_DONTADDTORECENT;
  return GetOpenFileNameA(&request) != FALSE;
}

void OnBrowseProgram(HWND dialog) {
  char file[ProgramBufferSize] = {};
  GetDlgItemTextA(dialog, IDC_PROGRAM_PATH, file, ProgramStartLength + 1);
  bool picked = AskForProgram(dialog, file);
  // A text that is no file name (a web address, a quoted path) makes the
  // dialog refuse to open at all; the user still gets to browse.
  if (!picked && file[0] != '\0' && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
    file[0] = '\0';
    picked = AskForProgram(dialog, file);
  }
  if (picked) SetControlText(dialog, IDC_PROGRAM_PATH, file);
}

void OnBrowseDirectory(HWND dialog) {
  // The folder browser needs COM in an apartment on this thread. The host
  // may have set COM up itself, in either mode: only a call that succeeded
  // here (S_OK, or S_FALSE when it was already so) is balanced.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  char name[MAX_PATH] = {};
  BROWSEINFOA request = {};
  request.hwndOwner = dialog;
  request.pszDisplayName = name;
  request.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE folder = SHBrowseForFolderA(&request);
  if (folder != nullptr) {
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(folder, path)) SetControlText(dialog, IDC_PROGRAM_DIRECTORY, path);
    CoTaskMemFree(folder);
  }
  if (SUCCEEDED(com)) CoUninitialize();
}

bool Store(ProgramEditor& editor, HWND dialog) {
  char* program = GetControlText(dialog, IDC_PROGRAM_PATH);
  char* parameters = GetControlText(dialog, IDC_PROGRAM_PARAMETERS);
  char* directory = GetControlText(dialog, IDC_PROGRAM_DIRECTORY);
  if (program == nullptr || parameters == nullptr || directory == nullptr) {
    ReleaseString(program);
    ReleaseString(parameters);
    ReleaseString(directory);
    RefuseOutOfMemory(dialog);
    return false;
  }
  StoreProgram(editor.Edited, program, parameters, directory,
               ComboGetSelection(GetDlgItem(dialog, IDC_PROGRAM_SHOW_STATE)));
  StoreTimingBand(dialog, editor.Row, editor.Edited);
  return true;
}

bool Command(ProgramEditor&, HWND dialog, int control, int notification) {
  if (notification != BN_CLICKED) return false;
  switch (control) {
    case IDC_PROGRAM_BROWSE:
      OnBrowseProgram(dialog);
      return true;
    case IDC_PROGRAM_BROWSE_DIRECTORY:
      OnBrowseDirectory(dialog);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool EditProgramAction(HWND owner, Action& action, TimingRow row) {
  ProgramEditor editor{action, row};
  return RunConfirmDialog<ProgramEditor, Open, Store, Command>(owner, IDD_PROGRAM_EDITOR, editor);
}
