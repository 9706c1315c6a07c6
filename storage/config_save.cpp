// Saving a configuration without ever leaving a damaged file behind: the bytes
// go to a temporary file beside the target, every write is checked, and only a
// complete file replaces the old one, in one step.
#include "storage/config_save.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "model/control_set_list.h"
#include "storage/config_stream.h"
#include "storage/file_replace.h"

namespace {
constexpr std::uint8_t ConfigFormatVersion = 3;

// Our own name beside the target, so no file of the user's is overwritten.
constexpr char TemporarySuffix[] = ".saving";

bool WriteFileSafely(const char* path, const std::uint8_t* data, std::size_t size) {
  if (path == nullptr) return false;
  const std::size_t length = std::strlen(path);
  char* temporary = new (std::nothrow) char[length + sizeof TemporarySuffix];
  if (temporary == nullptr) return false;
  std::memcpy(temporary, path, length);
  std::memcpy(temporary + length, TemporarySuffix, sizeof TemporarySuffix);

  bool saved = false;
  std::FILE* stream = std::fopen(temporary, "wb");
  if (stream != nullptr) {
    bool written = size == 0 || std::fwrite(data, 1, size, stream) == size;
    written = std::fflush(stream) == 0 && written;
    written = written && FlushToDisk(stream);
    written = std::fclose(stream) == 0 && written;
    saved = written && MoveFileOver(temporary, path);
    if (!saved) std::remove(temporary);
  }
  delete[] temporary;
  return saved;
}
}  // namespace

bool SerializeConfiguration(const ControlSetList& list, ConfigWriter& out) {
  out.WriteU8(ConfigFormatVersion);
  out.WriteI32(list.Count);
  out.WriteI32(list.Current);
  for (std::int32_t i = 0; i < list.Count; ++i)
    if (!list.Items[i]->Write(out)) return false;
  return list.Processes.Write(out) && !out.Failed();
}

bool ControlSetList::Save(const char* path) const {
  ConfigWriter out;
  if (!SerializeConfiguration(*this, out)) return false;
  return WriteFileSafely(path, out.Data(), out.Size());
}
