// The DLL's start-up under Wine (bench/wine_startup.sh):
//   wine_startup --make FILE SETS     writes a large configuration
//   wine_startup --load DLL APPDATA [N]
//                                     points "AppData" at APPDATA, loads the
//                                     DLL (N times, freeing it in between)
//                                     and prints the milliseconds LoadLibrary
//                                     took (the median); start-up runs in it
//   wine_startup --phases FILE [N]    the steps of start-up with FILE, in this
//                                     process (medians of N): reading the
//                                     file, loading it, indexing, the
//                                     working copy, and releasing both lists
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/large_configuration.h"
#include "storage/config_load.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
    ControlSetList list;
    if (!BuildLargeConfiguration(list, std::atoi(argv[3]), 300) || !list.Save(argv[2])) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--load") == 0) {
    // With a count, the DLL is loaded and freed that many times in this one
    // process (its start-up runs each time; the system DLLs stay loaded)
    // and the median is printed: far steadier than one load per process.
    const int times = argc == 5 ? std::atoi(argv[4]) : 1;
    SetEnvironmentVariableA("AppData", argv[3]);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> milliseconds;
    for (int i = 0; i < times; ++i) {
      LARGE_INTEGER before, after;
      QueryPerformanceCounter(&before);
      HMODULE module = LoadLibraryA(argv[2]);
      QueryPerformanceCounter(&after);
      if (module == nullptr) {
        std::fprintf(stderr, "cannot load %s\n", argv[2]);
        return 1;
      }
      milliseconds.push_back(1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) /
                             static_cast<double>(frequency.QuadPart));
      if (i + 1 < times) FreeLibrary(module);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("%.3f\n", milliseconds[milliseconds.size() / 2]);
    return 0;
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--phases") == 0) {
    const int times = argc == 4 ? std::atoi(argv[3]) : 15;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const char* names[] = {"read the file", "load its bytes", "index", "working copy", "release"};
    constexpr int Phases = 5;
    std::vector<double> milliseconds[Phases];
    for (int i = 0; i < times; ++i) {
      LARGE_INTEGER at[Phases + 1];
      ControlSetList live, edit;
      std::size_t size = 0;
      QueryPerformanceCounter(&at[0]);
      std::uint8_t* data = ReadConfigurationFile(argv[2], &size, nullptr);
      QueryPerformanceCounter(&at[1]);
      const bool loaded = data != nullptr && LoadConfigurationBytes(live, data, size, nullptr);
      QueryPerformanceCounter(&at[2]);
      live.IndexForMatching();
      QueryPerformanceCounter(&at[3]);
      const bool copied = edit.CopyFrom(live);
      QueryPerformanceCounter(&at[4]);
      delete[] data;
      live.Clear();
      edit.Clear();
      QueryPerformanceCounter(&at[5]);
      if (!loaded || !copied) {
        std::fprintf(stderr, "cannot load %s\n", argv[2]);
        return 1;
      }
      for (int p = 0; p < Phases; ++p)
        milliseconds[p].push_back(1000.0 * static_cast<double>(at[p + 1].QuadPart - at[p].QuadPart) /
                                  static_cast<double>(frequency.QuadPart));
    }
    for (int p = 0; p < Phases; ++p) {
      std::sort(milliseconds[p].begin(), milliseconds[p].end());
      std::printf("%-16s %8.2f ms\n", names[p], milliseconds[p][milliseconds[p].size() / 2]);
    }
    return 0;
  }
  std::fprintf(stderr, "usage: wine_startup --make FILE SETS | --load DLL APPDATA [TIMES] | --phases FILE [TIMES]\n");
  return 2;
}
