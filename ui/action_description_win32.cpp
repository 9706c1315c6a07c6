/*
 * Composes an action's description in a fixed stack buffer and puts it in a dialog control.
 */
#include "ui/action_description_win32.h"

#include "text/action_description.h"

void DescribeAction(HWND dialog, int control, const Action& action, const ControlSetList& sets) {
  char text[ActionDescriptionSize];
  ComposeActionDescription(action, sets, text, sizeof(text));
  SetDlgItemTextA(dialog, control, text);
}
