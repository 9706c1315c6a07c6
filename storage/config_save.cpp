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

// Tried in this order in place of the target's last character. Lower-case
// letters only: Windows does not tell names apart by case.
constexpr char TemporaryEndings[] = "~#$_-0123456789abcdefghijklmnopqrstuvwxyz";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool WriteFileSafely(const char* path, const std::uint8_t* data, std::size_t size, bool replaceExisting) {
  // No path (start-up found no room for one) is no place to write to.
  if (path == nullptr || path[0] == '\0') return false;
  char* temporary = nullptr;
  std::FILE* stream = CreateTemporaryFor(path, temporary);
  if (stream == nullptr) return false;

  bool written = size == 0 || std::fwrite(data, 1, size, stream) == size;
  written = std::fflush(stream) == 0 && written;
  written = written && FlushToDisk(stream);
  written = std::fclose(stream) == 0 && written;
  const bool saved = written && (replaceExisting ? MoveFileOver(temporary, path) : MoveFileToNewName(temporary, path));
  // The temporary file is the one this save created, so it may go.
  if (!saved) std::remove(temporary);
  delete[] temporary;
  return saved;
}
}  // namespace

std::FILE* CreateTemporaryFor(const char* path, char*& temporaryPath) {
  temporaryPath = nullptr;
  if (path == nullptr) return nullptr;
  const std::size_t length = std::strlen(path);
  if (length == 0) return nullptr;
  char* candidate = new (std::nothrow) char[length + 1];
  if (candidate == nullptr) return nullptr;
  std::memcpy(candidate, path, length + 1);
  const char original = LowerAscii(path[length - 1]);
  for (const char* ending = TemporaryEndings; *ending != '\0'; ++ending) {
    // On Windows "x.cfG" would be the target itself.
    if (*ending == original) continue;
    candidate[length - 1] = *ending;
    std::FILE* stream = CreateNewFile(candidate);
    if (stream != nullptr) {
      temporaryPath = candidate;
      return stream;
    }
  }
  delete[] candidate;
  return nullptr;
}

bool SerializeConfiguration(const ControlSetList& list, ConfigWriter& out) {
  out.WriteU8(ConfigFormatVersion);
  out.WriteI32(list.Count);
  out.WriteI32(list.Current);
  for (std::int32_t i = 0; i < list.Count; ++i)
    if (!list.Items[i]->Write(out)) return false;
  return list.Processes.Write(out) && !out.Failed();
}

bool SaveConfiguration(const ControlSetList& list, const char* path, bool replaceExisting) {
  ConfigWriter out;
  if (!SerializeConfiguration(list, out)) return false;
  return WriteFileSafely(path, out.Data(), out.Size(), replaceExisting);
}

bool ControlSetList::Save(const char* path) const { return SaveConfiguration(*this, path, true); }
