// The library entry point: start-up on process attach, the held keys let up
// when the host frees the library, nothing otherwise. Loading never fails,
// and nothing thrown below may reach the loader.
#include <windows.h>

#include <cstdint>

#include "runtime/startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    try {
      StartPlugin(reinterpret_cast<Desktop::Module>(instance));
    } catch (...) {
      // Whatever start-up reached stays; the host keeps a loaded plug-in.
    }
  }
  // A null `reserved` is FreeLibrary. At process exit nothing is sent: the
  // process is being torn down, its other threads have ended, and no call
  // into the window system is safe from here then.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    try {
      StopPlugin();
    } catch (...) {
    }
  }
  return TRUE;
}
