// A plug-in DLL loaded as the host loads it: LoadLibrary, then its exports by
// name. remote-host, the tests that stand in for the host and the benchmarks
// all load it this way.
#pragma once

#include <windows.h>

#include <string>

#include "plugin/plugin_exports.h"

struct PluginLibrary {
  HMODULE Module = nullptr;
  HandleKeyFunction HandleKey = nullptr;
  ConfigureFunction Configure = nullptr;
  QueryFunction WhatKeysDoYouWant = nullptr;
  QueryFunction AreYouInFocus = nullptr;
  QueryFunction UseWhenNotInFocus = nullptr;
  QueryFunction EnumerateProgrammableFunction = nullptr;
  // ExplainLastEvent: null for a plug-in that explains nothing.
  ExplainFunction ExplainLastEvent = nullptr;
  // DescribeButton: null for a plug-in that does not describe its buttons.
  DescribeButtonFunction DescribeButton = nullptr;
};

namespace PluginLibraryDetail {
template <typename Function>
void Find(HMODULE module, const char* name, Function& function, std::string* missing) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (function == nullptr && missing != nullptr) *missing += missing->empty() ? name : std::string(", ") + name;
}
}  // namespace PluginLibraryDetail

// Loads the DLL at `path` (UTF-8) and finds its exports. False when it cannot
// be loaded (`*error`, when given, is the system's code) or lacks one of the
// host's six (`*missing`, when given, names them; the module is then freed).
// ExplainLastEvent and DescribeButton are not among the six: a plug-in
// without them is whole.
inline bool LoadPluginLibrary(const std::string& path, PluginLibrary& plugin, DWORD* error = nullptr,
                              std::string* missing = nullptr) {
  plugin = PluginLibrary();
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], length);
  plugin.Module = LoadLibraryW(wide.c_str());
  if (plugin.Module == nullptr) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  std::string absent;
  using PluginLibraryDetail::Find;
  Find(plugin.Module, "HandleKey", plugin.HandleKey, &absent);
  Find(plugin.Module, "Configure", plugin.Configure, &absent);
  Find(plugin.Module, "WhatKeysDoYouWant", plugin.WhatKeysDoYouWant, &absent);
  Find(plugin.Module, "AreYouInFocus", plugin.AreYouInFocus, &absent);
  Find(plugin.Module, "UseWhenNotInFocus", plugin.UseWhenNotInFocus, &absent);
  Find(plugin.Module, "EnumerateProgrammableFunction", plugin.EnumerateProgrammableFunction, &absent);
  Find(plugin.Module, "ExplainLastEvent", plugin.ExplainLastEvent, nullptr);
  Find(plugin.Module, "DescribeButton", plugin.DescribeButton, nullptr);
  if (absent.empty()) return true;
  if (missing != nullptr) *missing = absent;
  FreeLibrary(plugin.Module);
  plugin = PluginLibrary();
  return false;
}

inline void UnloadPluginLibrary(PluginLibrary& plugin) {
  if (plugin.Module != nullptr) FreeLibrary(plugin.Module);
  plugin = PluginLibrary();
}
