// The DLL's start-up under Wine (bench/wine_startup.sh):
//   wine_startup --make FILE SETS     writes a large configuration
//   wine_startup --load DLL APPDATA   points "AppData" at APPDATA, loads the
//                                     DLL and prints the milliseconds
//                                     LoadLibrary took (start-up runs in it)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/large_configuration.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
    ControlSetList list;
    if (!BuildLargeConfiguration(list, std::atoi(argv[3]), 300) || !list.Save(argv[2])) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0) {
    SetEnvironmentVariableA("AppData", argv[3]);
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&before);
    HMODULE module = LoadLibraryA(argv[2]);
    QueryPerformanceCounter(&after);
    if (module == nullptr) {
      std::fprintf(stderr, "cannot load %s\n", argv[2]);
      return 1;
    }
    std::printf("%.3f\n", 1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) /
                              static_cast<double>(frequency.QuadPart));
    return 0;
  }
  std::fprintf(stderr, "usage: wine_startup --make FILE SETS | --load DLL APPDATA\n");
  return 2;
}
