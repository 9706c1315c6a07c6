// The configuration text beside the binary file: export and import of a
// large configuration (300 sets, each with a full key map and 300 sequences)
// against the binary load and save of the same configuration, all in memory.
// The text is meant to stay within ten times the binary operation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "tools/cfgtool/config_text_export.h"
#include "tools/cfgtool/config_text_import.h"

namespace {

constexpr int SetCount = 300;
constexpr int SequencesPerSet = 300;

// Every kind of action in turn, with its fields filled.
void FillAction(Action& action, int n) {
  // n % 5 is 0 to 4, so the type runs over the enum values 1 to 5 and 0 never comes up: n = 7
  // gives 3. Reset goes first, since the switch picks the fields by the type it leaves.
  action.Reset(static_cast<ActionType>(1 + n % 5));
  action.Flags = ActionEnabled;
  switch (action.Type) {
    case ActionType::RunProgram:
      DuplicateString("C:\\Program Files\\Player\\player.exe", &action.Run.Program);
      DuplicateString("/play", &action.Run.Parameters);
      action.Run.ShowCommand = 1;
      break;
    case ActionType::UseKeyboard:
      // Runs through the letter keys: 0x41 is A, and n = 27 gives 0x42, B.
      action.Keys.VirtualKey = static_cast<std::uint8_t>(0x41 + n % 26);
      action.Keys.Modifiers = static_cast<std::uint8_t>(n % 8);
      break;
    case ActionType::ControlSetAction:
      // The remainder keeps the index in 0 to 299, within the sets LargeList adds.
      action.Set.SetIndex = n % SetCount;
      action.Set.Mode = static_cast<ControlSetMode>(n % 3);
      break;
    case ActionType::WindowMessage:
      action.Window.Message = 0x8000 + static_cast<std::uint32_t>(n % 100);
      action.Window.WParam = static_cast<std::uint32_t>(n);
      action.Window.LParam = -n;
      break;
    case ActionType::NoAction:
    case ActionType::UseMouse:
      break;
  }
}

// Built on the first call and never freed, so the four cases work on one configuration. They reach
// it outside their loops, which keeps the building out of the times.
const ControlSetList& LargeList() {
  static ControlSetList* list = [] {
    auto* made = new ControlSetList;
    for (int s = 0; s < SetCount; ++s) {
      char name[32];
      std::snprintf(name, sizeof name, "Set %d", s);
      ControlSet* set = made->AddNamed(name);
      // Adding s shifts the types by one from set to set: entry 0 has type 1 in set 0 and type 2
      // in set 1.
      for (int e = 0; e < KeyMapSize; ++e) FillAction(set->Keys.Entries[e].Action, s + e);
      for (int q = 0; q < SequencesPerSet; ++q) {
        Sequence* sequence = set->Sequences.Append();
        // With q below 300, its remainder and quotient by 60 together differ for each q, so no two
        // sequences of a set have the same buttons: q = 61 gives 1, 1, 7.
        const ButtonCode buttons[] = {static_cast<ButtonCode>(q % 60), static_cast<ButtonCode>((q / 60) % 60),
                                      static_cast<ButtonCode>((q * 7) % 60)};
        sequence->SetButtons(buttons, 3);
        FillAction(sequence->Action, s + q);
      }
    }
    for (int p = 0; p < 20; ++p) {
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, "\\program%d.exe", p);
      made->Processes.Add(suffix, p);
    }
    return made;
  }();
  return *list;
}

const std::string& LargeFile() {
  static const std::string bytes = [] {
    ConfigWriter out;
    SerializeConfiguration(LargeList(), out);
    // The size is passed along because binary data may hold zero bytes, where a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
  }();
  return bytes;
}

const std::string& LargeText() {
  static const std::string text = [] {
    std::string made;
    AppendConfigurationText(LargeList(), LargeList().Current, nullptr, made);
    return made;
  }();
  return text;
}

void BinarySave(benchmark::State& state) {
  const ControlSetList& list = LargeList();
  for (auto _ : state) {
    // A new writer for each pass, so that its growth from empty is timed, as the new string's is
    // in TextExport.
    ConfigWriter out;
    benchmark::DoNotOptimize(SerializeConfiguration(list, out));
  }
  state.counters["bytes"] = static_cast<double>(LargeFile().size());
}

void BinaryLoad(benchmark::State& state) {
  const std::string& bytes = LargeFile();
  for (auto _ : state) {
    // Constructing and destroying the list is timed together with the load; TextImport does the
    // same, so the two compare.
    ControlSetList list;
    if (!LoadConfigurationBytes(list, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), nullptr))
      state.SkipWithError("the file did not load");
  }
}

void TextExport(benchmark::State& state) {
  const ControlSetList& list = LargeList();
  for (auto _ : state) {
    std::string text;
    AppendConfigurationText(list, list.Current, nullptr, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(LargeText().size());
}

void TextImport(benchmark::State& state) {
  const std::string& text = LargeText();
  for (auto _ : state) {
    ControlSetList list;
    TextError error;
    if (!ReadConfigurationText(text.data(), text.size(), list, error)) state.SkipWithError(error.Message.c_str());
  }
}

}  // namespace

// Each case can also run alone: the first one to need the list, the file or the text builds it
// then, outside its timed loop.
BENCHMARK(BinarySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(TextExport)->Unit(benchmark::kMillisecond);
BENCHMARK(TextImport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
