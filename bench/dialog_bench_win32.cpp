// How fast the dialogs open and switch, under Wine, beside their floors: the
// same templates, taken from Tobrelfin.dll itself, run by a procedure that
// sets exactly what the real dialog showed (bench/dialog_floor_win32.h).
// Two copies of the real DLL are loaded as the host loads it, one reading
// the example configuration (3 sets), one a large one (300 control sets, the
// shown one with 300 sequences, 15 pages in the Sequences view, and a
// process map of 1,000 rows). Real dialogs and floors run interleaved in one
// process, the order turned each round, so that the machine's load falls on
// both alike.
//   dialog_bench [ROUNDS [FIRST_ROUNDS]]
// ROUNDS 0 times only the first sub-dialogs of a process (FIRST_ROUNDS
// pairs of fresh processes each; half the rounds, at least 3, by default).
// Each time runs from the action (Configure, a click on a tab or a button)
// until the dialog has handled it and painted. The first sub-dialog of a
// process is timed in fresh processes of this program, one for each, beside
// its floor, also the first in a fresh process.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/dialog_floor_win32.h"
#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win32_support.h"
#include "tools/cfgtool/example_config.h"
#include "tools/common/plugin_library_win32.h"

namespace {

constexpr int ProcessRows = 1000;

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool WriteLargeConfiguration(const std::string& path) {
  ControlSetList list;
  for (int i = 0; i < 300; ++i) {
    const std::string name = i == 0 ? "Default" : "Set " + std::to_string(i);
    ControlSet* set = list.AddNamed(name.c_str());
    if (set == nullptr) return false;
    for (int entry = 0; entry < 180; entry += 7) {
      Action& action = set->Keys.Entries[entry].Action;
      action.Reset(ActionType::WindowMessage);
      action.Window.Message = WM_APP + static_cast<std::uint32_t>(entry);
      action.Flags = ActionEnabled;
    }
  }
  ControlSet* shown = list.GetItem(150);
  for (int i = 0; i < 300; ++i) {
    Sequence* sequence = shown->Sequences.Append();
    if (sequence == nullptr) return false;
    const ButtonCode codes[] = {static_cast<ButtonCode>(i % 60), static_cast<ButtonCode>((i / 60) + 37), 38};
    if (!sequence->SetButtons(codes, 3)) return false;
    sequence->Action.Reset(ActionType::ControlSetAction);
    sequence->Action.Set.SetIndex = i;
    sequence->Action.Flags = ActionEnabled;
  }
  for (int i = 0; i < ProcessRows; ++i) {
    const std::string suffix = "\\Programs\\Vendor " + std::to_string(i % 37) + "\\tool" + std::to_string(i) + ".exe";
    if (list.Processes.Add(suffix.c_str(), i % 300) == nullptr) return false;
  }
  list.SetCurrent(150);
  return list.Save(path.c_str());
}

bool WriteExampleConfiguration(const std::string& path) {
  ControlSetList list;
  return BuildExampleConfiguration(list) && list.Save(path.c_str());
}

// Until the dialog has handled everything posted so far and painted.
void Finish(HWND host, HWND dialog) { Driver::SettleAndPaint(host, dialog); }

struct Summary {
  double Median, Min, Max;
};

Summary Summarize(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  if (times.empty()) return {0, 0, 0};
  return {times[times.size() / 2], times.front(), times.back()};
}

// --- Steps and their times ------------------------------------------------

struct Step {
  std::string Name;
  std::vector<double> Real, Floor;
  // A tab change's times by the page it goes to, so that each switch is held
  // against the floor's same switch.
  std::map<int, std::pair<std::vector<double>, std::vector<double>>> ByPage;
};

// The slowest single time against the floor's median of the same switch.
double Worst(const Step& step) {
  if (step.ByPage.empty()) return Summarize(step.Real).Max / Summarize(step.Floor).Median;
  double worst = 0;
  for (const auto& [page, times] : step.ByPage) {
    if (times.first.empty() || times.second.empty()) continue;
    worst = std::max(worst, Summarize(times.first).Max / Summarize(times.second).Median);
  }
  return worst;
}

class Steps {
 public:
  Step& operator[](const std::string& name) {
    for (Step& step : steps_)
      if (step.Name == name) return step;
    steps_.push_back({name, {}, {}, {}});
    return steps_.back();
  }
  void Print() const {
    std::printf("%-44s %29s %29s %6s %6s\n", "step (ms: median [min-max])", "Tobrelfin", "floor", "ratio", "worst");
    for (const Step& step : steps_) {
      if (step.Real.empty() || step.Floor.empty()) continue;
      const Summary real = Summarize(step.Real), floor = Summarize(step.Floor);
      char left[64], right[64];
      std::snprintf(left, sizeof left, "%.1f [%.1f-%.1f] n %zu", real.Median, real.Min, real.Max, step.Real.size());
      std::snprintf(right, sizeof right, "%.1f [%.1f-%.1f] n %zu", floor.Median, floor.Min, floor.Max,
                    step.Floor.size());
      // worst: the slowest single time against the floor's median of the same step (of the same page, for
      // a page switch).
      std::printf("%-44s %29s %29s %6.2f %6.2f\n", step.Name.c_str(), left, right, real.Median / floor.Median,
                  Worst(step));
    }
  }

 private:
  std::vector<Step> steps_;
};

// --- Sub-dialogs ------------------------------------------------------------

struct SubDialog {
  const char* Name;
  int Template;
  const char* Caption;
  int Button;             // the control of the main dialog that opens it (0: not found)
  bool FromProcessMap;    // opened by the process map's Add instead
  ActionType EditorType;  // for an action editor: the row type whose Edit opens it
  Floor Replay;
};

std::vector<SubDialog> SubDialogs() {
  return {
      {"Simulate a keyboard event",
       IDD_KEYBOARD_EDITOR,
       "Simulate a keyboard event",
       0,
       false,
       ActionType::UseKeyboard,
       {}},
      {"Open a program", IDD_PROGRAM_EDITOR, "Open a program", 0, false, ActionType::RunProgram, {}},
      {"Control set functionality",
       IDD_CONTROL_SET_EDITOR,
       "Control set functionality",
       0,
       false,
       ActionType::ControlSetAction,
       {}},
      {"Send a message to a window",
       IDD_WINDOW_MESSAGE_EDITOR,
       "Send a message to a window",
       0,
       false,
       ActionType::WindowMessage,
       {}},
      {"Add a new control set",
       IDD_ADD_SET,
       "Add a new control set",
       IDC_MAIN_NEW_SET,
       false,
       ActionType::NoAction,
       {}},
      {"Delete this control set?",
       IDD_DELETE_SET,
       "Delete this control set?",
       IDC_MAIN_DELETE_SET,
       false,
       ActionType::NoAction,
       {}},
      {"Control Set Settings",
       IDD_SET_SETTINGS,
       "Control Set Settings",
       IDC_MAIN_SETTINGS,
       false,
       ActionType::NoAction,
       {}},
      {"Control Set Process Map",
       IDD_PROCESS_MAP,
       "Control Set Process Map",
       IDC_MAIN_EDIT_PROCESSES,
       false,
       ActionType::NoAction,
       {}},
      {"Edit a process", IDD_PROCESS_EDIT, "Edit a process", IDC_PROCESS_ADD, true, ActionType::NoAction, {}},
      {"Recent presses",
       IDD_RECENT_PRESSES,
       "Recent presses",
       IDC_MAIN_RECENT_PRESSES,
       false,
       ActionType::NoAction,
       {}},
  };
}

// The Edit button of the first row of the shown page whose type is `type`.
int EditButtonOfType(HWND dialog, ActionType type) {
  for (int row = 0; row < 21; ++row)
    if (Driver::IsShown(dialog, IDC_MAIN_ROW_ACTION_TYPE + row) &&
        Driver::ComboSelection(dialog, IDC_MAIN_ROW_ACTION_TYPE + row) == static_cast<int>(type))
      return IDC_MAIN_ROW_EDIT + row;
  return 0;
}

// The floors of the sub-dialogs open on the host's thread, as the real ones
// do, through a window of their own there.
constexpr UINT OpenFloorMessage = WM_APP + 0x100;

struct FloorRequest {
  Floor* Of;
  HWND Owner;
};

LRESULT CALLBACK FloorStarterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == OpenFloorMessage) {
    const FloorRequest* request = reinterpret_cast<const FloorRequest*>(lParam);
    RunFloor(*request->Of, request->Owner);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeFloorStarter() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = FloorStarterProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "DialogBenchFloors";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "DialogBenchFloors", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

// Opens a sub-dialog (the real one with a click, or its floor), returns the
// time until it is painted and leaves it open; null when it did not come.
HWND OpenSub(HWND host, HWND starter, HWND owner, SubDialog& sub, bool real, double& time) {
  FloorRequest request = {&sub.Replay, owner};
  const double start = Now();
  if (real)
    Driver::Click(owner, sub.Button);
  else
    PostMessageA(starter, OpenFloorMessage, 0, reinterpret_cast<LPARAM>(&request));
  HWND dialog = Driver::FindDialog(owner, sub.Caption, 10000);
  if (dialog == nullptr) return nullptr;
  Finish(host, dialog);
  time = Now() - start;
  return dialog;
}

void CloseSub(HWND host, HWND owner, HWND sub) {
  Driver::Close(sub);
  Finish(host, owner);
}

// --- One configuration ------------------------------------------------------

struct Configuration {
  const char* Label;  // "3 sets", "300 x 300"
  HMODULE Module;
  ConfigureFunction Configure;
  Floor Main;
  std::vector<SubDialog> Subs;
};

// Everything the tab changes show, from the real dialog: Buttons then
// Sequences, each page, as the timed script walks them.
template <typename Visit>
void WalkTabs(HWND dialog, Visit visit) {
  Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
  visit("view to Sequences", 1, 0);
  const int sequencePages = Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB);
  for (int page = 1; page < sequencePages; ++page) {
    Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, page);
    visit("page, Sequences view", 1, page);
  }
  Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 0);
  visit("view to Buttons", 0, 0);
  const int buttonPages = Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB);
  for (int page = 1; page < buttonPages; ++page) {
    Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, page);
    visit("page, Buttons view", 0, page);
  }
  // Back to the first page, where the sub-dialogs are opened.
  Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, 0);
}

std::int32_t OpenReal(Configuration& config, HWND host) {
  return config.Configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(host)));
}

// Reads what the real dialogs show into the floors.
bool Capture(Configuration& config, HWND host) {
  bool complete = true;
  Driver::RunSession([&] { return OpenReal(config, host); },
                     [&] {
                       HWND dialog = Driver::FindDialog(host, "Tobrelfin", 10000);
                       if (dialog == nullptr) {
                         complete = false;
                         return;
                       }
                       Finish(host, dialog);
                       config.Main.Opened = CaptureControls(dialog);
                       WalkTabs(dialog, [&](const char*, int view, int page) {
                         Finish(host, dialog);
                         config.Main.Switched[{view, page}] = CaptureControls(dialog);
                       });
                       Finish(host, dialog);
                       HWND processMap = nullptr;
                       for (SubDialog& sub : config.Subs) {
                         if (sub.EditorType != ActionType::NoAction)
                           sub.Button = EditButtonOfType(dialog, sub.EditorType);
                         if (sub.Button == 0) continue;
                         HWND owner = sub.FromProcessMap ? processMap : dialog;
                         double time = 0;
                         HWND shown = owner != nullptr ? OpenSub(host, nullptr, owner, sub, true, time) : nullptr;
                         if (shown == nullptr) {
                           sub.Button = 0;
                           continue;
                         }
                         sub.Replay.Opened = CaptureControls(shown);
                         if (sub.Template == IDD_PROCESS_MAP) {
                           processMap = shown;  // the row editor opens from it, next
                           continue;
                         }
                         CloseSub(host, owner, shown);
                       }
                       if (processMap != nullptr) CloseSub(host, dialog, processMap);
                       Driver::Close(dialog);
                     });
  config.Main.Module = config.Module;
  config.Main.Template = IDD_MAIN;
  config.Main.ViewTabId = IDC_MAIN_TYPES_TAB;
  config.Main.PageTabId = IDC_MAIN_PAGES_TAB;
  PrepareFloor(config.Main, host);
  for (SubDialog& sub : config.Subs) {
    sub.Replay.Module = config.Module;
    sub.Replay.Template = sub.Template;
    PrepareFloor(sub.Replay, host);
  }
  return complete;
}

std::string Named(const char* step, const Configuration& config) { return std::string(step) + ", " + config.Label; }

// Every sub-dialog, real and floor in turn (which goes first changes by round).
void TimeSubDialogs(Configuration& config, HWND host, HWND starter, HWND dialog, int round, Steps& steps) {
  HWND processMap = nullptr;
  for (SubDialog& sub : config.Subs) {
    if (sub.Button == 0) continue;
    HWND owner = sub.FromProcessMap ? processMap : dialog;
    if (owner == nullptr) continue;
    Step& step = steps[Named(sub.Name, config)];
    for (int turn = 0; turn < 2; ++turn) {
      const bool real = (turn + round) % 2 == 0;
      double time = 0;
      HWND shown = OpenSub(host, starter, owner, sub, real, time);
      if (shown == nullptr) continue;
      (real ? step.Real : step.Floor).push_back(time);
      CloseSub(host, owner, shown);
    }
    // The row editor opens from a real process map, left open for it.
    if (sub.Template == IDD_PROCESS_MAP) {
      double time = 0;
      processMap = OpenSub(host, starter, dialog, sub, true, time);
    }
  }
  if (processMap != nullptr) CloseSub(host, dialog, processMap);
}

void TimeSession(Configuration& config, HWND host, HWND starter, bool real, int round, Steps& steps, bool& complete) {
  double started = 0;
  Driver::RunSession(
      [&] {
        started = Now();
        if (real) return static_cast<int>(OpenReal(config, host));
        RunFloor(config.Main, host);
        return 0;
      },
      [&] {
        HWND dialog = Driver::FindDialog(host, "Tobrelfin", 10000);
        if (dialog == nullptr) {
          complete = false;
          return;
        }
        Finish(host, dialog);
        Step& open = steps[Named("open", config)];
        (real ? open.Real : open.Floor).push_back(Now() - started);
        if (real) TimeSubDialogs(config, host, starter, dialog, round, steps);
        double at = Now();
        WalkTabs(dialog, [&](const char* name, int view, int page) {
          Finish(host, dialog);
          const double time = Now() - at;
          Step& step = steps[Named(name, config)];
          (real ? step.Real : step.Floor).push_back(time);
          auto& byPage = step.ByPage[page];
          (real ? byPage.first : byPage.second).push_back(time);
          if (Driver::TabSelection(dialog, IDC_MAIN_TYPES_TAB) != view ||
              Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB) != page)
            complete = false;
          at = Now();
        });
        Driver::Close(dialog);
      });
}

// The DLL loaded as the host loads it; its Configure is all the benchmark calls.
bool LoadDll(const std::string& path, Configuration& config) {
  PluginLibrary plugin;
  if (!LoadPluginLibrary(path, plugin)) return false;
  config.Module = plugin.Module;
  config.Configure = plugin.Configure;
  return true;
}

bool LoadCopy(const std::string& folder, const std::string& dll, Configuration& config) {
  // Each copy reads the configuration of the AppData it loads with.
  const std::string copy = folder + "\\Tobrelfin.dll";
  if (!CopyFileA(dll.c_str(), copy.c_str(), FALSE) || !SetEnvironmentVariableA("AppData", folder.c_str())) return false;
  return LoadDll(copy, config);
}

// --- The first sub-dialog of a process ------------------------------------

// In a fresh process: the main dialog opens, then sub-dialog `index` (the
// real one, or its floor: the same template showing what the real one
// showed, read from `shown`, which the main process captured); the time of
// that first sub-dialog goes to `out`.
int TimeFirstSubDialog(bool real, int index, int button, const char* dll, const char* shown, const char* out) {
  Configuration config = {"", nullptr, nullptr, {}, SubDialogs()};
  if (!LoadDll(dll, config) || index < 0 || index >= static_cast<int>(config.Subs.size())) return 1;
  SubDialog& sub = config.Subs[static_cast<std::size_t>(index)];
  sub.Button = button;
  sub.Replay.Module = config.Module;
  sub.Replay.Template = sub.Template;
  if (!real && !LoadOpenedFloor(sub.Replay, shown)) return 1;
  Driver::HostWindow host;
  HWND starter = MakeFloorStarter();
  double time = -1;
  Driver::RunSession([&] { return OpenReal(config, host.Handle()); },
                     [&] {
                       HWND dialog = Driver::FindDialog(host.Handle(), "Tobrelfin", 10000);
                       if (dialog == nullptr) return;
                       Finish(host.Handle(), dialog);
                       HWND shown = OpenSub(host.Handle(), starter, dialog, sub, real, time);
                       if (shown != nullptr) CloseSub(host.Handle(), dialog, shown);
                       Driver::Close(dialog);
                     });
  FILE* file = std::fopen(out, "w");
  if (file == nullptr) return 1;
  std::fprintf(file, "%f\n", time);
  std::fclose(file);
  return time >= 0 ? 0 : 1;
}

double RunFirstInChild(bool real, int index, int button, const std::string& dll, const std::string& shown,
                       const std::string& out) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string command = std::string("\"") + self + "\" first " + (real ? "real " : "floor ") + std::to_string(index) +
                        " " + std::to_string(button) + " \"" + dll + "\" \"" + shown + "\" \"" + out + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, 60000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  double time = -1;
  if (FILE* file = std::fopen(out.c_str(), "r")) {
    if (std::fscanf(file, "%lf", &time) != 1) time = -1;
    std::fclose(file);
  }
  DeleteFileA(out.c_str());
  return time;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 8 && std::strcmp(argv[1], "first") == 0)
    return TimeFirstSubDialog(std::strcmp(argv[2], "real") == 0, std::atoi(argv[3]), std::atoi(argv[4]), argv[5],
                              argv[6], argv[7]);
  const int rounds = argc > 1 ? std::max(0, std::atoi(argv[1])) : 5;
  const int firstRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : std::max(3, rounds / 2);
  TempFolder folder;
  const std::string small = folder.Path() + "\\example", large = folder.Path() + "\\large";
  if (!folder.Made() || !CreateDirectoryA(small.c_str(), nullptr) || !CreateDirectoryA(large.c_str(), nullptr) ||
      !WriteExampleConfiguration(small + "\\Tobrelfin.cfg") || !WriteLargeConfiguration(large + "\\Tobrelfin.cfg")) {
    std::fprintf(stderr, "dialog_bench: could not write the configurations\n");
    return 1;
  }
  const std::string dll = WindowsPath(TOBRELFIN_DLL_PATH);
  std::vector<Configuration> configs(2);
  configs[0] = {"3 sets", nullptr, nullptr, {}, SubDialogs()};
  configs[1] = {"300 x 300", nullptr, nullptr, {}, SubDialogs()};
  if (!LoadCopy(small, dll, configs[0]) || !LoadCopy(large, dll, configs[1])) {
    std::fprintf(stderr, "dialog_bench: Tobrelfin.dll did not load\n");
    return 1;
  }
  Driver::HostWindow host;
  HWND starter = MakeFloorStarter();
  bool complete = Capture(configs[0], host.Handle()) && Capture(configs[1], host.Handle());
  if (configs[1].Main.Switched.size() != 15 + 9) complete = false;

  Steps steps;
  struct Case {
    Configuration* Config;
    bool Real;
  };
  const Case cases[] = {{&configs[0], true}, {&configs[0], false}, {&configs[1], true}, {&configs[1], false}};
  constexpr int caseCount = sizeof cases / sizeof cases[0];
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < caseCount; ++k) {
      const Case& run = cases[(k + round) % caseCount];
      TimeSession(*run.Config, host.Handle(), starter, run.Real, round, steps, complete);
    }
    std::fprintf(stderr, "dialog_bench: round %d of %d\n", round + 1, rounds);
  }

  // The first sub-dialog of a process, real and floor in turn, each in a
  // fresh process with the example configuration. The floor shows what the
  // real one showed here, so it is the same template with the same rows.
  SetEnvironmentVariableA("AppData", small.c_str());
  const std::string example = small + "\\Tobrelfin.dll", out = folder.Path() + "\\first.txt",
                    shown = folder.Path() + "\\first-floor.txt";
  for (std::size_t index = 0; index < configs[0].Subs.size(); ++index) {
    const SubDialog& sub = configs[0].Subs[index];
    if (sub.Button == 0 || sub.FromProcessMap) continue;
    if (!SaveOpenedFloor(sub.Replay, shown.c_str())) {
      complete = false;
      continue;
    }
    Step& step = steps[std::string("first in its process: ") + sub.Name];
    for (int round = 0; round < firstRounds; ++round)
      for (int turn = 0; turn < 2; ++turn) {
        const bool real = (turn + round) % 2 == 0;
        const double time = RunFirstInChild(real, static_cast<int>(index), sub.Button, example, shown, out);
        if (time >= 0) (real ? step.Real : step.Floor).push_back(time);
      }
  }

  std::printf("Dialogs under Wine beside their floors (the same template, the same texts), %d rounds:\n", rounds);
  steps.Print();
  if (!complete) std::printf("  (incomplete: a dialog or page did not show as expected)\n");
  return complete ? 0 : 1;
}
