// A plug-in as remote-host holds it: its module and the six functions the
// host finds by name.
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
};
