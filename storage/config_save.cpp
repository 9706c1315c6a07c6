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

bool WriteFileSafely(const char* path, const std::uint8_t* data, std::size_t size) {
  // No path (start-up found no room for one) is no place to write to.
  if (path == nullptr || path[0] == '\0') return false;
  char* temporary = TemporaryPathFor(path);
  if (temporary == nullptr) return false;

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

char* TemporaryPathFor(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length == 0) return nullptr;
  char* temporary = new (std::nothrow) char[length + 1];
  if (temporary == nullptr) return nullptr;
  std::memcpy(temporary, path, length + 1);
  // As long as the target itself, so that a path that fits the system's limit
  // still fits with the temporary name, and named after the target, so that
  // no file of the user's is overwritten: "Tobrelfin.cfg" saves through
  // "Tobrelfin.cf~".
  temporary[length - 1] = temporary[length - 1] == '~' ? '#' : '~';
  return temporary;
}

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
