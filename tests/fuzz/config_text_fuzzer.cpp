// The configuration text both ways. The input is tried as a configuration
// file and as a text: whatever either reader accepts is saved, exported,
// imported and saved again, and the two saves must be the same bytes. A text
// the importer refuses must come with a place and a reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "tools/cfgtool/config_text_export.h"
#include "tools/cfgtool/config_text_import.h"

namespace {
[[noreturn]] void Broken(const char* what, const std::string& detail = std::string()) {
  std::fprintf(stderr, "config_text_fuzzer: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// Saves `list`, then checks that export and import of that file give it back.
void CheckRoundTrip(const ControlSetList& list) {
  ConfigWriter saved;
  if (!SerializeConfiguration(list, saved)) Broken("a list that was read could not be saved");

  ControlSetList reloaded;
  if (!LoadConfigurationBytes(reloaded, saved.Data(), saved.Size(), nullptr)) Broken("a saved file did not load");
  std::int32_t storedCurrent = 0;
  ConfigReader header(saved.Data(), saved.Size());
  std::uint8_t version = 0;
  std::int32_t count = 0;
  header.ReadU8(version);
  header.ReadI32(count);
  header.ReadI32(storedCurrent);
  std::string text;
  AppendConfigurationText(reloaded, storedCurrent, nullptr, text);

  ControlSetList imported;
  TextError error;
  if (!ReadConfigurationText(text.data(), text.size(), imported, error))
    Broken("an export did not import",
           std::to_string(error.Line) + ":" + std::to_string(error.Column) + ": " + error.Message + "\n" + text);
  ConfigWriter again;
  if (!SerializeConfiguration(imported, again)) Broken("an imported list could not be saved");
  if (again.Size() != saved.Size() || std::memcmp(again.Data(), saved.Data(), saved.Size()) != 0)
    Broken("export and import did not give the same file back", text);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    ControlSetList list;
    if (LoadConfigurationBytes(list, data, size, nullptr)) CheckRoundTrip(list);
  }
  ControlSetList list;
  TextError error;
  if (ReadConfigurationText(reinterpret_cast<const char*>(data), size, list, error)) {
    CheckRoundTrip(list);
  } else if (error.Message.empty()) {
    Broken("a refused text without a reason");
  }
  return 0;
}
