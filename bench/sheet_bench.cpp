// cfgtool sheet: the page of a large configuration (300 sets with names of
// 1000 bytes, every button pushed, a third held to switch to another set, a
// fifth released to start a program, 30 sequences a set of which every third
// has 100 buttons), all sets and one alone, and of the example; then the
// same from the file's bytes, as the command does it less the writing. The
// goal: the whole large page well under a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "tools/cfgtool/example_config.h"
#include "tools/cfgtool/sheet_document.h"

namespace {

constexpr int SetCount = 300;
constexpr std::size_t NameBytes = 1000;

std::string LongName(int set) {
  std::string name = "Set " + std::to_string(set) + " ";
  const std::string filler = "Wohnzimmer-Fernbedienung \xCE\xA9 " + std::to_string(set) + " ";
  while (name.size() + filler.size() <= NameBytes) name += filler;
  return name + std::string(NameBytes - name.size(), 'x');
}

void Enable(Action& action, ActionType type) {
  action.Reset(type);
  action.Flags |= ActionEnabled;
}

const ControlSetList& LargeList() {
  static ControlSetList* list = [] {
    auto* made = new ControlSetList;
    for (int s = 0; s < SetCount; ++s) made->AddNamed(LongName(s).c_str());
    for (int s = 0; s < SetCount; ++s) {
      ControlSet& set = *made->Items[s];
      for (int b = 0; b < ButtonCount; ++b) {
        const ButtonCode button = static_cast<ButtonCode>(b);
        Action& pushed = set.Keys.GetEntry(button, EventPushed)->Action;
        Enable(pushed, ActionType::UseKeyboard);
        pushed.Keys = {static_cast<std::uint8_t>(0x70 + (b + s) % 12), ModifierControl | ModifierAlt, KeyStroke::Press};
        if (b % 3 == 0) {
          Action& held = set.Keys.GetEntry(button, EventHeld)->Action;
          Enable(held, ActionType::ControlSetAction);
          held.Set.SetIndex = (s + b + 1) % SetCount;
        }
        if (b % 5 == 0) {
          Action& released = set.Keys.GetEntry(button, EventReleased)->Action;
          Enable(released, ActionType::RunProgram);
          const std::string program = "C:\\Program Files\\Media Center " + std::to_string(s) +
                                      "\\player-with-a-long-name-" + std::to_string(b) + ".exe";
          DuplicateString(program.c_str(), &released.Run.Program);
        }
      }
      for (int q = 0; q < 30; ++q) {
        ButtonCode buttons[100];
        const int length = q % 3 == 0 ? 100 : 2 + q % 4;
        for (int k = 0; k < length; ++k) buttons[k] = static_cast<ButtonCode>((q * 7 + k) % 60);
        Sequence* sequence = set.Sequences.Append();
        sequence->SetButtons(buttons, static_cast<std::uint32_t>(length));
        Enable(sequence->Action, ActionType::WindowMessage);
        sequence->Action.Window = {WindowTarget::FocusWindow, 0x8000u + static_cast<std::uint32_t>(q),
                                   static_cast<std::uint32_t>(q), -q};
      }
    }
    for (int s = 0; s < SetCount; s += 15) made->Processes.Add(("\\program-" + std::to_string(s) + ".exe").c_str(), s);
    return made;
  }();
  return *list;
}

void Sheet(benchmark::State& state, const ControlSetList& list, std::int32_t onlySet) {
  SheetOptions options;
  options.FileName = "Tobrelfin.cfg";
  options.OnlySet = onlySet;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string page;
    AppendSheet(list, options, page);
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void LargeSheet(benchmark::State& state) { Sheet(state, LargeList(), -1); }
void LargeSheetOneSet(benchmark::State& state) { Sheet(state, LargeList(), 7); }

void ExampleSheet(benchmark::State& state) {
  static ControlSetList example;
  if (example.Count == 0) BuildExampleConfiguration(example);
  Sheet(state, example, -1);
}

// What `cfgtool sheet` does but the writing: the file's bytes loaded, then the page.
void LargeFileToSheet(benchmark::State& state) {
  ConfigWriter out;
  SerializeConfiguration(LargeList(), out);
  const std::string bytes(reinterpret_cast<const char*>(out.Data()), out.Size());
  SheetOptions options;
  options.FileName = "Tobrelfin.cfg";
  for (auto _ : state) {
    ControlSetList list;
    if (!LoadConfigurationBytes(list, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), nullptr))
      state.SkipWithError("the file did not load");
    std::string page;
    AppendSheet(list, options, page);
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK(LargeSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeSheetOneSet)->Unit(benchmark::kMillisecond);
BENCHMARK(ExampleSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(LargeFileToSheet)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
