// Visual styles whatever the host does: the plug-in carries its own manifest
// for the common controls of version 6 (resource 2 of ModuleInstance,
// resources/visual_styles.rc), and every window it shows is created while
// that activation context is active on the thread. Which classes a dialog's
// buttons, edits, lists and tabs are made of is decided by the context
// active when the dialog creates them, so a host without a manifest would
// otherwise give the plug-in the controls of Windows 2000, and a host's own
// manifest neither helps nor hurts now.
#pragma once

#include <windows.h>

// Activates the plug-in's manifest for as long as it lives, on the thread
// that makes it; the thread's previous context comes back when it goes.
// Everything shown in its lifetime (dialogs, message boxes, file dialogs)
// uses common controls version 6. Without the manifest (a program that
// links the dialogs without it) it does nothing.
class VisualStylesScope {
 public:
  VisualStylesScope();
  ~VisualStylesScope();
  VisualStylesScope(const VisualStylesScope&) = delete;
  VisualStylesScope& operator=(const VisualStylesScope&) = delete;

  bool Active() const { return active_; }

 private:
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};
