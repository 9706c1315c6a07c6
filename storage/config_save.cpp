// Saving a configuration without ever leaving a damaged file behind: the bytes
// go to a temporary file beside the target, every write is checked, and only a
// complete file replaces the old one, in one step.
#include "storage/config_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/control_set_list.h"
#include "storage/config_load.h"
#include "storage/config_stream.h"
#include "storage/file_replace.h"

std::atomic<const char*> SaveTemporaryPath{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "a signal handler reads SaveTemporaryPath");

namespace {
// Tried in this order in place of the target's last character. Lower-case
// letters only: Windows does not tell names apart by case.
constexpr char TemporaryEndings[] = "~#$_-0123456789abcdefghijklmnopqrstuvwxyz";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool WriteFileSafely(const char* path, const std::uint8_t* data, std::size_t size, bool replaceExisting) {
  // No path (start-up found no room for one) is no place to write to.
  if (path == nullptr || path[0] == '\0') {
    errno = ENOENT;
    return false;
  }
  // A save that replaces writes over a regular file only, and through a
  // link into the file it names.
  char* target = nullptr;
  if (replaceExisting && !ResolveSaveTarget(path, target)) return false;
  const char* destination = replaceExisting ? target : path;
  char* temporary = nullptr;
  std::FILE* stream = CreateTemporaryFor(destination, temporary);
  if (stream == nullptr) {
    delete[] target;
    return false;
  }
  SaveTemporaryPath.store(temporary);

  // The first step that fails leaves its reason in errno. A replacement
  // takes the mode of what it replaces before any byte is in it.
  bool written = !replaceExisting || MatchModeOf(stream, destination);
  written = written && (size == 0 || std::fwrite(data, 1, size, stream) == size);
  written = std::fflush(stream) == 0 && written;
  written = written && FlushToDisk(stream);
  int reason = written ? 0 : errno;
  written = std::fclose(stream) == 0 && written;
  if (!written && reason == 0) reason = errno;
  // From here the temporary file is moved into place or removed: a signal
  // handler must no longer remove it behind this save's back.
  SaveTemporaryPath.store(nullptr);
  const bool saved =
      written && (replaceExisting ? MoveFileOver(temporary, destination) : MoveFileToNewName(temporary, destination));
  if (!saved && reason == 0) reason = errno;
  // The temporary file is the one this save created, so it may go.
  if (!saved) RemoveFile(temporary);
  delete[] temporary;
  delete[] target;
  if (!saved) errno = reason;
  return saved;
}

std::FILE* CreateTemporaryFor(const char* path, char*& temporaryPath) {
  temporaryPath = nullptr;
  const std::size_t length = path != nullptr ? std::strlen(path) : 0;
  if (length == 0) {
    errno = ENOENT;
    return nullptr;
  }
  char* candidate = new (std::nothrow) char[length + 1];
  if (candidate == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(candidate, path, length + 1);
  const char original = LowerAscii(path[length - 1]);
  // A name that is taken says nothing about the folder; any other reason does.
  int reason = EEXIST;
  for (const char* ending = TemporaryEndings; *ending != '\0'; ++ending) {
    // On Windows "x.cfG" would be the target itself.
    if (*ending == original) continue;
    candidate[length - 1] = *ending;
    std::FILE* stream = CreateNewFile(candidate);
    if (stream != nullptr) {
      temporaryPath = candidate;
      return stream;
    }
    if (errno != EEXIST && reason == EEXIST) reason = errno;
  }
  delete[] candidate;
  errno = reason;
  return nullptr;
}

bool SerializeConfiguration(const ControlSetList& list, ConfigWriter& out) {
  // Room for about the whole file up front, so that the block grows once:
  // every set's name and key map of keys, its sequences of two buttons with
  // a key each.
  std::uint64_t estimate = 9 + 4;
  for (std::int32_t i = 0; i < list.Count; ++i)
    estimate += 4 + 32 + 180 * 5 + 9 + static_cast<std::uint64_t>(list.Items[i]->Sequences.Count) * (4 + 2 + 5);
  if (estimate < (1u << 30)) out.Reserve(static_cast<std::size_t>(estimate));
  out.WriteU8(ConfigFormatVersion);
  out.WriteI32(list.Count);
  out.WriteI32(list.Current);
  for (std::int32_t i = 0; i < list.Count; ++i)
    if (!list.Items[i]->Write(out)) return false;
  return list.Processes.Write(out) && !out.Failed();
}

bool SaveConfiguration(const ControlSetList& list, const char* path, bool replaceExisting) {
  // Every reader refuses a file above the cap: such a file would lose the
  // configuration it replaced. The bytes stop at the cap, before any file
  // is touched.
  ConfigWriter out;
  out.LimitTo(MaxConfigFileSize);
  if (!SerializeConfiguration(list, out)) {
    errno = out.TooLarge() ? EFBIG : ENOMEM;
    return false;
  }
  return WriteFileSafely(path, out.Data(), out.Size(), replaceExisting);
}

bool ControlSetList::Save(const char* path) const { return SaveConfiguration(*this, path, true); }
