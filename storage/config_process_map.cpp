// The process-map record at the end of the configuration file.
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
  if (!file.Fits(static_cast<std::uint64_t>(count), MinEntryRecord)) {
    file.Fail(countOffset, "the process-map entry count %ld does not fit in the rest of the file (%lu bytes remain)",
              static_cast<long>(count), static_cast<unsigned long>(file.Remaining()));
    return false;
  }
  // Read aside so that a failure leaves this map as it was.
  ProcessMap fresh;
  if (!fresh.Reserve(count, true)) {
    file.Fail(countOffset, "memory ran out for %ld process-map entries", static_cast<long>(count));
    return false;
  }
  std::int32_t cutIn = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    fresh.Items[i].PathSuffix = ReadString(file);
    fresh.Count = i + 1;
    file.ReadI32(fresh.Items[i].SetIndex);
    if (cutIn < 0 && file.AtEnd()) cutIn = i;
  }
  if (file.HasError()) return false;
  // Entries cut short keep what was read, as they always have.
  if (cutIn >= 0) file.NoteEnd("inside the process map, entry %ld", static_cast<long>(cutIn));
  Swap(fresh);  // `fresh` now holds the old entries and releases them
  return true;
}

bool ProcessMap::Write(ConfigWriter& file) const {
  file.WriteI32(Count);
  for (std::int32_t i = 0; i < Count; ++i) {
    WriteString(Items[i].PathSuffix, file);
    file.WriteI32(Items[i].SetIndex);
  }
  return !file.Failed();
}
