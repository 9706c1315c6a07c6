// Saving a configuration without ever leaving a damaged file behind: the bytes
// go to a temporary file beside the target, every write is checked, and only a
// complete file replaces the old one, in one step.
#include "storage/config_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "model/control_set_list.h"
#include "model/owned_string.h"
#include "storage/config_load.h"
#include "storage/config_settings_block.h"
#include "storage/config_stream.h"
#include "storage/file_replace.h"

std::atomic<const char*> SaveTemporaryPath{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "a signal handler reads SaveTemporaryPath");

namespace {
// Tried in this order in place of the target's last characters. Lower-case
// letters only: Windows does not tell names apart by case.
constexpr char TemporaryEndings[] = "~#$_-0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t EndingCount = sizeof TemporaryEndings - 1;
// The names with the last character replaced come first; only when every
// one of them is taken (by files that are not leftovers of this writer)
// are the last two, then three, replaced: 65,640 names in all.
constexpr std::size_t MostReplaced = 3;

// How many of the last characters of the file name in `path` (of `length`
// bytes) a temporary name may replace: at most MostReplaced, never a folder
// separator, and beyond the last character only ASCII ones, so that a
// character of several bytes is never cut apart.
std::size_t ReplaceableCharacters(const char* path, std::size_t length) {
  std::size_t count = 0;
  while (count < MostReplaced && count < length) {
    const char c = path[length - 1 - count];
    if (c == '/' || c == '\\' || c == ':') break;
    if (count > 0 && static_cast<unsigned char>(c) >= 0x80) break;
    ++count;
  }
  return count;
}

// Writes candidate number `index` of those that replace the last `replaced`
// characters of `path` into `candidate` (a copy of `path`).
void NameCandidate(char* candidate, std::size_t length, std::size_t replaced, std::size_t index) {
  for (std::size_t i = 0; i < replaced; ++i) {
    candidate[length - 1 - i] = TemporaryEndings[index % EndingCount];
    index /= EndingCount;
  }
}

std::size_t CandidateCount(std::size_t replaced) {
  std::size_t count = 1;
  for (std::size_t i = 0; i < replaced; ++i) count *= EndingCount;
  return count;
}

// Removes what interrupted saves of `path` left under the names with one
// character replaced, where every one of them lies. A save in progress
// holds its file, and a file without the mark is not this writer's: both
// stay.
void SweepLeftovers(char* candidate, const char* path, std::size_t length) {
  for (std::size_t index = 0; index < EndingCount; ++index) {
    NameCandidate(candidate, length, 1, index);
    if (!EqualIgnoringAsciiCase(candidate, path))
      RemoveLeftover(candidate, InterruptedSaveMark, sizeof InterruptedSaveMark - 1);
  }
  std::memcpy(candidate, path, length + 1);
}

// Puts the mark past the end that the file will have, before its first
// byte (the mark it was created with lies where the bytes go): from its
// creation until TruncateFile cuts the mark off, the file ends in it. The
// space between stays a hole or zeros until the bytes are written.
bool MarkUnfinished(std::FILE* stream, std::size_t size) {
  // Beyond what fseek can reach the mark is left out; such a file is far
  // beyond any configuration.
  if (size > static_cast<std::size_t>(0x7FFFFFFF) - sizeof InterruptedSaveMark) return true;
  return std::fseek(stream, static_cast<long>(size), SEEK_SET) == 0 &&
         WriteAndFlush(stream, InterruptedSaveMark, sizeof InterruptedSaveMark - 1) &&
         std::fseek(stream, 0, SEEK_SET) == 0;
}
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
  // takes the mode of what it replaces before any byte is in it; the file
  // bears the mark of an unfinished save until its last byte is on the disk.
  bool written = !replaceExisting || MatchModeOf(stream, destination);
  written = written && MarkUnfinished(stream, size);
  written = written && WriteAndFlush(stream, data, size);
  written = written && FlushToDisk(stream);
  // From here the temporary file is moved into place or removed: a signal
  // handler must no longer remove it behind this save's back. The last
  // bytes' mark comes off just before the move, the rest of the mark and
  // the hold only after it (on Windows, where the last bytes are the whole
  // mark, a kill between the two calls leaves an unmarked file).
  SaveTemporaryPath.store(nullptr);
  written = written && TruncateFile(stream, size);
  const bool moved =
      written && (replaceExisting ? MoveFileOver(temporary, destination) : MoveFileToNewName(temporary, destination));
  int reason = moved ? 0 : errno;
  if (moved) ForgetMark(stream);
  // Closing may report a write the system still held back; the bytes are
  // on the disk already (FlushToDisk), so a moved file stays moved.
  std::fclose(stream);
  if (!moved) {
    if (reason == 0) reason = EIO;
    // The temporary file is the one this save created, so it may go.
    RemoveFile(temporary);
  }
  // Durable when it returns: the folder's new name for the file is pushed
  // to the disk too, else a power cut in the next seconds brings back the
  // old file.
  const bool saved = moved && SyncFolderOf(destination);
  if (moved && !saved) reason = errno;
  delete[] temporary;
  delete[] target;
  if (!saved) errno = reason;
  return saved;
}

std::FILE* CreateTemporaryFor(const char* path, char*& temporaryPath) {
  temporaryPath = nullptr;
  const std::size_t length = path != nullptr ? std::strlen(path) : 0;
  const std::size_t replaceable = ReplaceableCharacters(path, length);
  if (length == 0 || replaceable == 0) {
    errno = ENOENT;
    return nullptr;
  }
  char* candidate = new (std::nothrow) char[length + 1];
  if (candidate == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(candidate, path, length + 1);
  SweepLeftovers(candidate, path, length);
  // A name that is taken says nothing about the folder; any other reason
  // ends the search.
  int reason = EEXIST;
  for (std::size_t replaced = 1; replaced <= replaceable && reason == EEXIST; ++replaced) {
    const std::size_t count = CandidateCount(replaced);
    for (std::size_t index = 0; index < count && reason == EEXIST; ++index) {
      NameCandidate(candidate, length, replaced, index);
      // On Windows "x.cfG" would be the target itself.
      if (EqualIgnoringAsciiCase(candidate, path)) continue;
      std::FILE* stream = CreateMarkedFile(candidate, InterruptedSaveMark, sizeof InterruptedSaveMark - 1);
      // Beyond the first names the sweep did not look: a leftover there
      // goes when the search meets it.
      if (stream == nullptr && errno == EEXIST && replaced > 1 &&
          RemoveLeftover(candidate, InterruptedSaveMark, sizeof InterruptedSaveMark - 1))
        stream = CreateMarkedFile(candidate, InterruptedSaveMark, sizeof InterruptedSaveMark - 1);
      if (stream != nullptr) {
        temporaryPath = candidate;
        return stream;
      }
      if (errno != EEXIST) reason = errno;
    }
    std::memcpy(candidate, path, length + 1);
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
  if (!list.Processes.Write(out)) return false;
  // Settings at their defaults leave the file exactly as builds before them wrote it.
  if (!list.Settings.AtDefaults() && !WriteSettingsBlock(list.Settings, out)) return false;
  return !out.Failed();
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
