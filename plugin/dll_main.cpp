// The library entry point: start-up on process attach, nothing otherwise.
// Loading never fails, and nothing thrown below may reach the loader.
#include <windows.h>

#include <cstdint>

#include "runtime/startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    try {
      StartPlugin(reinterpret_cast<Desktop::Module>(instance));
    } catch (...) {
      // Whatever start-up reached stays; the host keeps a loaded plug-in.
    }
  }
  return TRUE;
}
