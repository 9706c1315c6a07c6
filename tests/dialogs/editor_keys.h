// Real keys for the action editors' tests: typing into an edit and moving a
// drop-down list's selection, each waiting until the control shows the
// result so that no key is left over for the next control.
#pragma once

#include <windows.h>

#include "tests/support/dialog_driver.h"

// Types `text` into edit `id` (the focus selects the old text, which the
// typing replaces) and waits until the edit shows it.
inline bool TypeInto(HWND dialog, int id, const char* text) {
  return Driver::RealType(dialog, id, text) && Driver::WaitFor([&] { return Driver::Text(dialog, id) == text; });
}

// Presses `key` `times` times in drop-down list `id` and waits until it
// selects `expected`.
inline bool ArrowTo(HWND dialog, int id, WORD key, int times, int expected) {
  if (!Driver::RealFocus(dialog, id)) return false;
  for (int i = 0; i < times; ++i)
    if (!Driver::RealKey(key)) return false;
  return Driver::WaitFor([&] { return Driver::ComboSelection(dialog, id) == expected; });
}
