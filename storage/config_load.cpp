// Reading a whole configuration file: the header, the sets, the process map.
#include "storage/config_load.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/control_set_list.h"
#include "storage/config_settings_block.h"
#include "storage/config_stream.h"
#include "storage/file_replace.h"

namespace {
void Report(LoadReport* report, bool complete, std::uint64_t offset, const char* format, ...) TOBRELFIN_PRINTF(4, 5);
void Report(LoadReport* report, bool complete, std::uint64_t offset, const char* format, ...) {
  if (report == nullptr) return;
  report->Complete = complete;
  report->SetsWhole = complete;
  report->Offset = offset;
  report->ReadError = 0;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(report->Message, sizeof report->Message, format, arguments);
  va_end(arguments);
}

// Reports the outcome of the reader's first problem.
void ReportProblem(LoadReport* report, bool complete, const ConfigReader& file, const char* context) {
  switch (file.Problem()) {
    case ConfigReader::ProblemKind::End:
      if (context[0] != '\0')
        Report(report, complete, file.ProblemOffset(), "the file ends inside %s (%s)", context, file.ProblemText());
      else
        Report(report, complete, file.ProblemOffset(), "the file ends %s", file.ProblemText());
      break;
    case ConfigReader::ProblemKind::Error:
    case ConfigReader::ProblemKind::Remark:
      if (context[0] != '\0')
        Report(report, complete, file.ProblemOffset(), "%s: %s", context, file.ProblemText());
      else
        Report(report, complete, file.ProblemOffset(), "%s", file.ProblemText());
      break;
    case ConfigReader::ProblemKind::None:
      Report(report, complete, file.Offset(), "%s", complete ? "" : "the file could not be read");
      if (complete && report != nullptr) report->Offset = 0;
      break;
  }
}

struct Context {
  char Text[32];
};

// "control set N", or empty for none.
Context SetContext(long index) {
  Context context{};
  if (index >= 0) std::snprintf(context.Text, sizeof context.Text, "control set %ld", index);
  return context;
}

// The smallest record a control set can have in a file of this version: an
// empty name, 180 bare key-map records and the sequence-map header.
std::uint64_t MinSetRecord(std::uint8_t version) {
  return 4 + 180 * 4 + 4 + (version >= 2 ? 4 : 0) + (version >= 3 ? 1 : 0);
}

}  // namespace

std::uint8_t* ReadConfigurationFile(const char* path, std::size_t* size, LoadReport* report) {
  errno = 0;
  std::FILE* stream = path != nullptr ? OpenForReading(path) : nullptr;
  if (stream == nullptr) {
    const int reason = path != nullptr && errno != 0 ? errno : ENOENT;
    Report(report, false, 0, "cannot open the file: %s", std::strerror(reason));
    if (report != nullptr) report->ReadError = reason;
    return nullptr;
  }
  // Room for the whole file and one byte more, when its size can be told:
  // then one read takes it all. Otherwise (a pipe) the buffer grows.
  std::size_t capacity = 64 * 1024;
  if (std::fseek(stream, 0, SEEK_END) == 0) {
    const long end = std::ftell(stream);
    if (end >= 0 && static_cast<unsigned long>(end) < MaxConfigFileSize) capacity = static_cast<std::size_t>(end) + 1;
  }
  std::rewind(stream);
  std::size_t used = 0;
  std::uint8_t* data = new (std::nothrow) std::uint8_t[capacity];
  const char* problem = data == nullptr ? "memory ran out while reading the file" : nullptr;
  char reason[96];
  int readError = 0;
  while (problem == nullptr) {
    if (used == capacity) {
      if (capacity > MaxConfigFileSize) {
        problem = "the file is larger than 64 MiB";
        break;
      }
      // One byte more than the cap tells a file of exactly the cap from a larger one.
      const std::size_t doubled = capacity < 32 * 1024 ? 64 * 1024 : capacity * 2;  // a file that grew meanwhile
      const std::size_t grown = doubled > MaxConfigFileSize ? MaxConfigFileSize + 1 : doubled;
      std::uint8_t* bigger = new (std::nothrow) std::uint8_t[grown];
      if (bigger == nullptr) {
        problem = "memory ran out while reading the file";
        break;
      }
      std::memcpy(bigger, data, used);
      delete[] data;
      data = bigger;
      capacity = grown;
    }
    errno = 0;
    used += std::fread(data + used, 1, capacity - used, stream);
    if (used < capacity) {  // a short read: the end of the file, or an error
      if (std::ferror(stream)) {
        readError = errno != 0 ? errno : EIO;
        std::snprintf(reason, sizeof reason, "cannot read the file: %s", std::strerror(readError));
        problem = reason;
      }
      break;
    }
  }
  if (problem == nullptr && used > MaxConfigFileSize) problem = "the file is larger than 64 MiB";
  std::fclose(stream);
  if (problem != nullptr) {
    delete[] data;
    Report(report, false, 0, "%s", problem);
    if (report != nullptr) report->ReadError = readError;
    return nullptr;
  }
  *size = used;
  return data;
}

namespace {
// The file's header: its version, the number of sets and the index of the
// current one.
struct ConfigHeader {
  std::uint8_t Version = 0;
  std::int32_t SetCount = 0;
  std::int32_t Current = 0;
};

// Reads the header of a file of `size` bytes. False, after the report, when
// the file is empty or cut inside the header, its set count is not positive,
// or not even the name of its first set follows: such a file changes
// nothing.
bool ReadHeader(ConfigReader& file, std::size_t size, ConfigHeader& header, LoadReport* report) {
  file.ReadU8(header.Version);
  file.ReadI32(header.SetCount);
  if (header.SetCount <= 0) {
    if (size == 0)
      Report(report, false, 0, "the file is empty");
    else if (file.AtEnd())
      Report(report, false, 1, "the file ends inside its header, before the set count");
    else if (header.SetCount == 0)
      Report(report, false, 1, "the set count is 0");
    else
      Report(report, false, 1, "the set count is negative (%ld)", static_cast<long>(header.SetCount));
    return false;
  }
  file.ReadI32(header.Current);
  if (!file.StringAhead()) {
    if (file.AtEnd())
      Report(report, false, 5, "the file ends inside its header, before the current index is complete");
    else if (file.Remaining() == 0)
      Report(report, false, file.Offset(), "the file ends before control set 0");
    else
      Report(report, false, file.Offset(), "the file ends inside control set 0 (its name)");
    return false;
  }
  return true;
}

// Appends the control set whose record starts here and reads it. `notedIn`
// is the set in which the reader's first remark or problem was noted, for
// the report. False, after the report, when reading stops: the file holds
// not even the set's name, memory runs out, or the set's reader failed (the
// set is kept as far as it was read).
bool ReadOneSet(ControlSetList& list, ConfigReader& file, const ConfigHeader& header, long& notedIn,
                LoadReport* report) {
  if (!file.StringAhead()) {
    // A set of which the file holds not even the name is not made up.
    const bool nothingLeft = file.Remaining() == 0;
    file.MeetEnd();
    if (nothingLeft) {
      file.NoteEnd("before control set %ld of %ld", static_cast<long>(list.Count), static_cast<long>(header.SetCount));
    } else {
      file.NoteEnd("its name");
      notedIn = list.Count;
    }
    ReportProblem(report, false, file, SetContext(notedIn).Text);
    return false;
  }
  if (list.Count == list.Capacity && !list.Reserve(static_cast<std::int64_t>(list.Count) + 1, true)) {
    Report(report, false, file.Offset(), "memory ran out for control set %ld", static_cast<long>(list.Count));
    return false;
  }
  ControlSet* set = ControlSet::CreateEmpty();
  if (set == nullptr) {
    Report(report, false, file.Offset(), "memory ran out for control set %ld", static_cast<long>(list.Count));
    return false;
  }
  // Appended before it is read, so a set that fails part-way is kept.
  list.Items[list.Count++] = set;
  const bool read = set->Read(file, header.Version);
  if (notedIn < 0 && file.Problem() != ConfigReader::ProblemKind::None) notedIn = list.Count - 1;
  if (!read) {
    ReportProblem(report, false, file, SetContext(notedIn).Text);
    return false;
  }
  return true;
}
}  // namespace

// The header, the control sets one after the other, then (from version 1 on)
// the process map. Whatever was read before the end of a cut file is kept.
bool LoadConfigurationBytes(ControlSetList& list, const std::uint8_t* data, std::size_t size, LoadReport* report) {
  ConfigReader file(data, size);
  ConfigHeader header;
  if (!ReadHeader(file, size, header, report)) return false;
  // A count larger than the rest of the file can hold means the file was
  // cut: room is made for the sets it can hold, and every set that is there
  // is read. Reserving before clearing keeps the list as it was if memory
  // runs out.
  const std::uint64_t room =
      file.ReservationFor(static_cast<std::uint64_t>(header.SetCount), MinSetRecord(header.Version));
  if (!list.Reserve(static_cast<std::int64_t>(room), true)) {
    Report(report, false, 1, "memory ran out for %ld control sets", static_cast<long>(header.SetCount));
    return false;
  }
  list.Clear();
  list.Settings.Reset();

  long notedIn = -1;
  while (file.Good() && list.Count < header.SetCount)
    if (!ReadOneSet(list, file, header, notedIn, report)) return false;
  list.SetCurrent(header.Current);
  // The end met inside the last set's sequences: every set read so far is
  // kept, and the process map, if any, is not there.
  if (file.AtEnd()) {
    ReportProblem(report, false, file, SetContext(notedIn).Text);
    return false;
  }

  if (header.Version != 0 && !list.Processes.Read(file, header.Version)) {
    ReportProblem(report, false, file, SetContext(notedIn).Text);
    return false;
  }
  // The settings come after the process map, where older builds stop.
  bool settingsRead = false;
  if (header.Version != 0) {
    char reason[96];
    std::size_t offset = 0;
    switch (ReadSettingsBlock(file, list.Settings, reason, sizeof reason, offset)) {
      case SettingsBlockOutcome::Absent:
        break;
      case SettingsBlockOutcome::Read:
        settingsRead = true;
        break;
      case SettingsBlockOutcome::Damaged:
        Report(report, false, offset, "the settings block is damaged (%s); the settings take their defaults", reason);
        if (report != nullptr) report->SetsWhole = true;
        return false;
    }
  }
  if (file.Problem() == ConfigReader::ProblemKind::None && file.Remaining() > 0)
    file.Remark(file.Offset(), "%lu bytes after the end of the %s are ignored",
                static_cast<unsigned long>(file.Remaining()), settingsRead ? "settings" : "configuration");
  ReportProblem(report, true, file, SetContext(notedIn).Text);
  return true;
}

bool LoadConfiguration(ControlSetList& list, const char* path, LoadReport* report) {
  std::size_t size = 0;
  std::uint8_t* data = ReadConfigurationFile(path, &size, report);
  if (data == nullptr) return false;
  const bool loaded = LoadConfigurationBytes(list, data, size, report);
  delete[] data;
  return loaded;
}

bool ControlSetList::Load(const char* path) { return LoadConfiguration(*this, path, nullptr); }

LoadOutcome LoadConfigurationFile(ControlSetList& list, const char* path, int& reason, std::int32_t& setsRead) {
  LoadReport report{};
  reason = 0;
  setsRead = 0;
  const bool loaded = LoadConfiguration(list, path, &report);
  if (loaded) {
    setsRead = list.Count;
    return LoadOutcome::Complete;
  }
  // Every set and the process map, and only the settings after them damaged.
  if (report.SetsWhole) {
    setsRead = list.Count;
    return LoadOutcome::SettingsDamaged;
  }
  reason = report.ReadError;
  // A file that is not there, or in a folder that is not there.
  if (reason == ENOENT) return LoadOutcome::Missing;
  // Memory that ran out says nothing of the file: it counts as not read
  // whole, as a damaged file does.
  if (reason != 0 && reason != ENOMEM) return LoadOutcome::Unreadable;
  setsRead = list.Count;
  return LoadOutcome::Partial;
}
