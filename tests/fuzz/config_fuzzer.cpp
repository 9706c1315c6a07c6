// Feeds arbitrary bytes to the configuration reader. Whatever it is given, it
// must not crash, leak or allocate beyond what the bytes justify; a list it
// accepts must save and load back to the same list. Inputs that hold a
// settings block are read a second time with its checksum made right, so
// that mutations reach its records, which a wrong checksum keeps unread.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_settings_block.h"
#include "storage/config_stream.h"

namespace {
// Aborting is what makes the fuzzer count the input as a crash and keep it; a plain return from
// the entry point would pass as an ordinary run.
[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "config_fuzzer: %s\n", what);
  std::abort();
}

// What every list must satisfy after any load, good or bad.
void CheckShape(const ControlSetList& list) {
  if (list.Count < 0 || list.Count > list.Capacity) Broken("set count outside the capacity");
  if (list.Count == 0 ? list.Current != 0 : (list.Current < 0 || list.Current >= list.Count))
    Broken("current index outside the list");
  for (std::int32_t s = 0; s < list.Count; ++s) {
    const ControlSet* set = list.Items[s];
    if (set == nullptr) Broken("an empty slot below the count");
    for (int i = 0; i < KeyMapSize; ++i)
      if (set->Keys.Entries[i].Button * EventCount + set->Keys.Entries[i].Event != i)
        Broken("a key-map entry names another position");
    const SequenceMap& map = set->Sequences;
    if (map.Count > map.Capacity || map.LastTick != 0) Broken("sequence map out of shape");
    for (std::uint32_t q = 0; q < map.Count; ++q) {
      const Sequence& sequence = map.Items[q];
      if ((sequence.Length == 0) != (sequence.Buttons == nullptr)) Broken("buttons do not match the length");
      if ((sequence.Length < 2) != (sequence.Progress == nullptr)) Broken("progress does not match the length");
      for (std::uint32_t b = 0; sequence.Progress != nullptr && b + 1 < sequence.Length; ++b)
        if (sequence.Progress[b] != 0) Broken("progress read back set");
      if (sequence.Action.Type == ActionType::ControlSetAction && sequence.Action.Set.DeferDepth != 0)
        Broken("a deferral counter read back");
    }
  }
  if (list.Processes.Count < 0 || list.Processes.Count > list.Processes.Capacity) Broken("process map out of shape");
}

void CheckOne(const std::uint8_t* data, std::size_t size) {
  // Start from a list with contents, as start-up and the tools may.
  ControlSetList list;
  list.AddNamed("Before");
  list.Processes.Add("before.exe", 0);
  LoadReport report;
  const bool loaded = LoadConfigurationBytes(list, data, size, &report);
  if (report.Complete != loaded) Broken("the report disagrees with the result");
  if (std::memchr(report.Message, '\0', sizeof report.Message) == nullptr) Broken("unterminated message");
  if (!loaded && report.Message[0] == '\0') Broken("a failure without a message");
  if (report.Offset > size) Broken("a problem offset past the end");
  if (loaded && !report.SetsWhole) Broken("a load without its sets");
  if (!loaded && report.SetsWhole && !list.Settings.AtDefaults()) Broken("damaged settings were kept");
  CheckShape(list);

  ConfigWriter first;
  if (!SerializeConfiguration(list, first)) Broken("a list that was read could not be written");
  if (!loaded) return;

  ControlSetList again;
  LoadReport second;
  if (!LoadConfigurationBytes(again, first.Data(), first.Size(), &second)) Broken(second.Message);
  if (second.Message[0] != '\0') Broken("a saved file read back with a remark");
  CheckShape(again);
  ConfigWriter rewritten;
  if (!SerializeConfiguration(again, rewritten)) Broken("the reloaded list could not be written");
  if (rewritten.Size() != first.Size() || std::memcmp(rewritten.Data(), first.Data(), first.Size()) != 0)
    Broken("a loaded list did not save and load back to the same list");
}

// The input with the checksum of the first settings block in it made right,
// or empty when it holds none whose length fits.
std::vector<std::uint8_t> Sealed(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 8 <= size; ++at) {
    if (std::memcmp(data + at, SettingsMagic, sizeof SettingsMagic) != 0) continue;
    const std::uint32_t length = LoadU32(data + at + 4);
    if (length > size - at - 8 || size - at - 8 - length < 4) return {};
    std::vector<std::uint8_t> sealed(data, data + size);
    StoreU32(sealed.data() + at + 8 + length, Crc32(sealed.data() + at, 8 + length));
    return sealed;
  }
  return {};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckOne(data, size);
  const std::vector<std::uint8_t> sealed = Sealed(data, size);
  if (!sealed.empty()) CheckOne(sealed.data(), sealed.size());
  return 0;
}
