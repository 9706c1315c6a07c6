/*
 * Loads a configuration file for display and words the outcome. ReadShownConfiguration must run
 * first: it fills the ShownConfiguration whose Loaded and Report the other two functions turn into
 * a note for the output and a message on `err`. A partial load is passed on as success there, and
 * only TellHowItLoaded later returns false for it.
 */
#include "tools/cfgtool/shown_configuration.h"

#include <cstddef>

#include "storage/config_stream.h"
#include "tools/cfgtool/config_dump.h"

bool ReadShownConfiguration(const char* path, const char* nothingDone, ShownConfiguration& shown, std::FILE* err) {
  if (const char* kind = NotARegularFile(path)) {
    std::fprintf(err, "cfgtool: %s is %s, not a regular file; it was not opened\n", path, kind);
    return false;
  }
  std::size_t size = 0;
  std::uint8_t* data = ReadConfigurationFile(path, &size, &shown.Report);
  if (data == nullptr) {
    std::fprintf(err, "cfgtool: %s: %s\n", path, shown.Report.Message);
    return false;
  }
  shown.Loaded = LoadConfigurationBytes(shown.List, data, size, &shown.Report);
  // The fallback: it stands when the load was incomplete, so the header is not read again below.
  shown.StoredCurrent = shown.List.Current;
  if (shown.Loaded) {
    // Walks the same bytes again, past the version byte and the set count, to the index as stored;
    // `data` must therefore still be allocated.
    ConfigReader header(data, size);
    std::uint8_t version = 0;
    std::int32_t count = 0;
    if (header.ReadU8(version) && header.ReadI32(count)) header.ReadI32(shown.StoredCurrent);
  }
  delete[] data;
  // Tests the count, not Loaded: a file that breaks off after its first set still gets through.
  if (shown.List.Count == 0) {
    std::fprintf(err, "cfgtool: %s does not load: %s, at byte offset %llu; %s\n", path, shown.Report.Message,
                 static_cast<unsigned long long>(shown.Report.Offset), nothingDone);
    return false;
  }
  return true;
}

std::string IncompleteNote(const ShownConfiguration& shown) {
  if (shown.Loaded) return std::string();
  return "The file did not load completely (" + std::string(shown.Report.Message) + ", at byte offset " +
         std::to_string(shown.Report.Offset) + "): this is what could be read.";
}

bool TellHowItLoaded(const char* path, const ShownConfiguration& shown, const char* whatWasDone, std::FILE* err) {
  const LoadReport& report = shown.Report;
  if (!shown.Loaded) {
    std::fprintf(err, "cfgtool: %s did not load completely: %s, at byte offset %llu; %s\n", path, report.Message,
                 static_cast<unsigned long long>(report.Offset), whatWasDone);
    return false;
  }
  if (report.Message[0] != '\0')
    std::fprintf(err, "cfgtool: note: %s: %s (byte offset %llu)\n", path, report.Message,
                 static_cast<unsigned long long>(report.Offset));
  return true;
}
