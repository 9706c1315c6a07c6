// How fast the main dialog opens and switches pages, under Wine, on a large
// configuration: 300 control sets, the shown one with 300 sequences (15
// pages in the Sequences view). The real Tobrelfin.dll is loaded as the
// host loads it; a driver thread opens the view and walks its pages.
//   dialog_bench [OPENINGS]
// Each time runs from the action (Configure, or the click on a tab) until the
// dialog has handled it and painted.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/control_set_list.h"
#include "plugin/plugin_exports.h"
#include "resources/resource.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win32_support.h"

namespace {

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
  list.SetCurrent(150);
  return list.Save(path.c_str());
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

}  // namespace

int main(int argc, char** argv) {
  const int openings = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  TempFolder folder;
  if (!folder.Made() || !SetEnvironmentVariableA("AppData", folder.Path().c_str()) ||
      !WriteLargeConfiguration(folder.Path() + "\\Tobrelfin.cfg")) {
    std::fprintf(stderr, "dialog_bench: could not write the configuration\n");
    return 1;
  }
  const double loadStart = Now();
  HMODULE module = LoadLibraryA(WindowsPath(TOBRELFIN_DLL_PATH).c_str());
  const double loaded = Now() - loadStart;
  auto configure =
      module != nullptr
          ? reinterpret_cast<ConfigureFunction>(reinterpret_cast<void (*)()>(GetProcAddress(module, "Configure")))
          : nullptr;
  if (configure == nullptr) {
    std::fprintf(stderr, "dialog_bench: Tobrelfin.dll did not load\n");
    return 1;
  }
  Driver::HostWindow host;
  std::vector<double> opens, views, pages;
  bool complete = true;
  for (int round = 0; round < openings; ++round) {
    double started = 0;
    Driver::RunSession(
        [&] {
          started = Now();
          return configure(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(host.Handle())));
        },
        [&] {
          HWND dialog = Driver::FindDialog(host.Handle(), "Tobrelfin", 10000);
          if (dialog == nullptr) {
            complete = false;
            return;
          }
          Finish(host.Handle(), dialog);
          opens.push_back(Now() - started);
          double at = Now();
          Driver::SwitchTab(dialog, IDC_MAIN_TYPES_TAB, 1);
          Finish(host.Handle(), dialog);
          views.push_back(Now() - at);
          const int count = Driver::TabCount(dialog, IDC_MAIN_PAGES_TAB);
          if (count != 15) complete = false;
          for (int page = 1; page < count; ++page) {
            at = Now();
            Driver::SwitchTab(dialog, IDC_MAIN_PAGES_TAB, page);
            Finish(host.Handle(), dialog);
            pages.push_back(Now() - at);
            if (Driver::TabSelection(dialog, IDC_MAIN_PAGES_TAB) != page) complete = false;
          }
          Driver::Close(dialog);
        });
  }
  FreeLibrary(module);
  const Summary open = Summarize(opens), view = Summarize(views), page = Summarize(pages);
  std::printf("Main dialog, 300 sets, the shown set with 300 sequences (Wine):\n");
  std::printf("  loading Tobrelfin.dll (start-up reads the file):   %7.1f ms\n", loaded);
  std::printf("  opening the dialog, %2zu times:      median %6.1f ms  (min %6.1f, max %6.1f)\n", opens.size(),
              open.Median, open.Min, open.Max);
  std::printf("  to the Sequences view, %2zu times:   median %6.1f ms  (min %6.1f, max %6.1f)\n", views.size(),
              view.Median, view.Min, view.Max);
  std::printf("  page switch, %3zu times:           median %6.1f ms  (min %6.1f, max %6.1f)\n", pages.size(),
              page.Median, page.Min, page.Max);
  if (!complete) std::printf("  (incomplete: a dialog or page did not show as expected)\n");
  return complete ? 0 : 1;
}
