// The process-map record at the end of the configuration file.
#include "model/owned_string.h"
#include "model/process_map.h"
#include "storage/config_records.h"
#include "storage/config_stream.h"

namespace {
// The smallest entry: an empty suffix and the set index.
constexpr std::uint64_t MinEntryRecord = 4 + 4;
}  // namespace

bool ProcessMap::Read(ConfigReader& file, std::uint8_t) {
  const std::size_t countOffset = file.Offset();
  const bool nothingLeft = file.Remaining() == 0;
  std::int32_t count = -1;
  file.ReadI32(count);
  if (count < 0) {
    if (file.AtEnd())
      file.NoteEnd(nothingLeft ? "before the process map" : "inside the process-map entry count");
    else if (!file.HasError())
      file.Fail(countOffset, "the process-map entry count is negative (%ld)", static_cast<long>(count));
    return false;
  }
  // Read aside so that a failure leaves this map as it was. A count the rest
  // of the file cannot hold means the file was cut: room is made for what it
  // can hold, and the reading below stops at its end.
  ProcessMap fresh;
  if (!fresh.Reserve(static_cast<std::int64_t>(file.ReservationFor(static_cast<std::uint64_t>(count), MinEntryRecord)),
                     true)) {
    file.Fail(countOffset, "memory ran out for %ld process-map entries", static_cast<long>(count));
    return false;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    char* suffix = ReadString(file);
    std::int32_t setIndex = 0;
    file.ReadI32(setIndex);
    if (!file.Good()) {
      // An entry cut short is never stored: its set index, or all of it,
      // is not in the file.
      ReleaseString(suffix);
      if (file.HasError()) return false;
      file.NoteEnd("inside the process map, entry %ld of %ld", static_cast<long>(i), static_cast<long>(count));
      break;
    }
    if (fresh.Count == fresh.Capacity && !fresh.Reserve(static_cast<std::int64_t>(fresh.Count) + 1, true)) {
      ReleaseString(suffix);
      file.Fail(file.Offset(), "memory ran out for process-map entry %ld", static_cast<long>(i));
      return false;
    }
    fresh.Items[fresh.Count].PathSuffix = suffix;
    fresh.Items[fresh.Count].SetIndex = setIndex;
    ++fresh.Count;
  }
  // The complete entries before a cut are kept; the cut itself fails the load.
  Swap(fresh);  // `fresh` now holds the old entries and releases them
  return !file.AtEnd();
}

bool ProcessMap::Write(ConfigWriter& file) const {
  file.WriteI32(Count);
  for (std::int32_t i = 0; i < Count; ++i) {
    WriteString(Items[i].PathSuffix, file);
    file.WriteI32(Items[i].SetIndex);
  }
  return !file.Failed();
}
