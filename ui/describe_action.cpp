/*
 * Composes an action's description, resolving control sets through EditSets, and shows it in a
 * dialog control.
 */
#include "ui/describe_action.h"

#include "runtime/plugin_state.h"
#include "ui/action_description.h"

void DescribeAction(HWND dialog, int control, const Action& action) {
  char text[ActionDescriptionSize];
  ComposeActionDescription(action, EditSets, text, sizeof(text));
  SetDlgItemTextA(dialog, control, text);
}
