// What the note of a set change costs HandleKey, with the real DLL under Wine
// (bench/run.sh runs it on an Xvfb of its own):
//   note_cost DLL [N]
// Two sets, Play activating the one and Stop the other, so that every press
// changes the set. First with notes off (the DLL then unloads: no note was
// shown), then with notes on: the first note, which starts the note's thread,
// on its own, then N set changes, each handing its note over, N presses
// that keep the set, and three notes each after the thread has ended, which
// start a new one. Medians and the 99th percentile, in microseconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"

namespace {

constexpr ButtonCode Play = 37;
constexpr ButtonCode Stop = 39;

double Microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return 1e6 * static_cast<double>(to.QuadPart - from.QuadPart) / frequency;
}

bool WriteConfiguration(const std::string& folder, bool notes) {
  ControlSetList list;
  if (list.AddNamed("Default") == nullptr || list.AddNamed("Media") == nullptr) return false;
  const struct {
    ButtonCode Button;
    std::int32_t Set;
  } mapped[] = {{Play, 1}, {Stop, 0}};
  for (const auto& m : mapped) {
    Action& action = list.GetItem(0)->Keys.GetEntry(m.Button, EventPushed)->Action;
    action.Reset(ActionType::ControlSetAction);
    action.Set.SetIndex = m.Set;
    action.Set.Mode = ControlSetMode::Activate;
    action.Flags |= ActionEnabled;
  }
  list.Settings.NoteOnSetChange = notes;
  CreateDirectoryA(folder.c_str(), nullptr);
  return list.Save((folder + "\\Tobrelfin.cfg").c_str());
}

struct Figures {
  double Median;
  double Slow;  // the 99th percentile
};

Figures Of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 99 / 100]};
}

// `presses` presses of `first` and `second` in turn, each press timed.
std::vector<double> Presses(HandleKeyFunction handleKey, int presses, ButtonCode first, ButtonCode second) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(presses));
  for (int i = 0; i < presses; ++i) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    handleKey(0, i % 2 == 0 ? first : second, EventPushed);
    QueryPerformanceCounter(&after);
    times.push_back(Microseconds(before, after));
    // As a remote is pressed: not faster than the note's thread can look.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: note_cost DLL [N]\n");
    return 2;
  }
  const int presses = argc > 2 ? std::atoi(argv[2]) : 2000;
  char temporary[MAX_PATH];
  GetTempPathA(sizeof temporary, temporary);
  const std::string base = std::string(temporary) + "tobrelfin-note-cost-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(base.c_str(), nullptr);

  std::printf("%-52s %10s %10s\n", "HandleKey, a push", "median us", "99% us");
  for (const bool notes : {false, true}) {
    const std::string folder = base + (notes ? "\\on" : "\\off");
    if (!WriteConfiguration(folder, notes)) {
      std::fprintf(stderr, "cannot write the configuration in %s\n", folder.c_str());
      return 1;
    }
    SetEnvironmentVariableA("AppData", folder.c_str());
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
      std::fprintf(stderr, "cannot load %s\n", argv[1]);
      return 1;
    }
    const auto handleKey =
        reinterpret_cast<HandleKeyFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, "HandleKey")));
    if (notes) {
      LARGE_INTEGER before, after;
      QueryPerformanceCounter(&before);
      handleKey(0, Play, EventPushed);  // the first note starts the thread
      QueryPerformanceCounter(&after);
      std::printf("%-52s %10.1f\n", "first note (starts the note's thread)", Microseconds(before, after));
    }
    const Figures change = Of(Presses(handleKey, presses, Stop, Play));
    const Figures same = Of(Presses(handleKey, presses, Play, Play));
    std::printf("%-52s %10.2f %10.2f\n", notes ? "set change, note handed over" : "set change, notes off",
                change.Median, change.Slow);
    std::printf("%-52s %10.2f %10.2f\n", notes ? "the same set, notes on (no note)" : "the same set, notes off",
                same.Median, same.Slow);
    if (notes) {
      // Once the note has faded and nothing has come for a while the thread
      // ends; the next note starts a new one, as the first did.
      std::vector<double> restarts;
      for (int i = 0; i < 3; ++i) {
        const DWORD since = GetTickCount();
        while (FindWindowA("TobrelfinSetNote", nullptr) != nullptr && GetTickCount() - since < 15000) {
          MSG message;
          while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
          Sleep(20);
        }
        LARGE_INTEGER before, after;
        QueryPerformanceCounter(&before);
        handleKey(0, i % 2 == 0 ? Stop : Play, EventPushed);
        QueryPerformanceCounter(&after);
        restarts.push_back(Microseconds(before, after));
      }
      std::printf("%-52s %10.1f\n", "a note after the thread ended (starts a new one)", Of(restarts).Median);
    }
    FreeLibrary(module);  // with notes on the module stays until the note's thread has ended
    const std::string file = folder + "\\Tobrelfin.cfg";
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
  }
  RemoveDirectoryA(base.c_str());
  return 0;
}
