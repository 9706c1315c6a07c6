// A plug-in as remote-host holds it: its module, the six functions the
// host finds by name, and the tools' export when the plug-in has one.
#pragma once

#include <windows.h>

#include "plugin/plugin_exports.h"

struct Plugin {
  HMODULE Module = nullptr;
  HandleKeyFunction HandleKey = nullptr;
  ConfigureFunction Configure = nullptr;
  QueryFunction WhatKeysDoYouWant = nullptr;
  QueryFunction AreYouInFocus = nullptr;
  QueryFunction UseWhenNotInFocus = nullptr;
  QueryFunction EnumerateProgrammableFunction = nullptr;
  // ExplainLastEvent: null for a plug-in that explains nothing.
  ExplainFunction ExplainLastEvent = nullptr;
};
