// A fresh temporary folder that the "AppData" variable names for as long as
// it lives: the plug-in loaded meanwhile reads and writes its configuration
// there. Windows only (the variable is set for this process).
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/temp_folder.h"

class AppDataFolder {
 public:
  AppDataFolder() { named_ = folder_.Made() && SetEnvironmentVariableA("AppData", folder_.Path().c_str()) != 0; }
  ~AppDataFolder() { SetEnvironmentVariableA("AppData", nullptr); }
  AppDataFolder(const AppDataFolder&) = delete;
  AppDataFolder& operator=(const AppDataFolder&) = delete;

  bool Made() const { return named_; }
  std::string Path() const { return folder_.Path(); }
  // Where the plug-in keeps its configuration.
  std::string ConfigFile() const { return folder_.Path() + "\\Tobrelfin.cfg"; }

 private:
  TempFolder folder_;
  bool named_ = false;
};
