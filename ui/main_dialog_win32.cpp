#include "ui/main_dialog_win32.h"

#include "resources/resource.h"
#include "ui/dialog_frame_win32.h"

namespace {

struct MainDialog {};

INT_PTR HandleMainDialog(MainDialog&, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int OpenMainDialog(HWND owner) {
  MainDialog state;
  const INT_PTR result = RunFramedDialog<MainDialog, HandleMainDialog>(owner, IDD_MAIN, state);
  return result == -1 ? -1 : result == 1 ? 1 : 0;
}
