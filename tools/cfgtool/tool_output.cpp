#include "tools/cfgtool/tool_output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstring>

#include "storage/config_load.h"
#include "storage/config_save.h"
#include "storage/config_stream.h"
#include "storage/file_replace.h"
#include "tools/cfgtool/cfgtool_command.h"

namespace {

// What is at `path` when it is nothing a save may replace: null for nothing
// or a regular file (or a link to one), else what it is.
const char* SpecialKindOf(const char* path) {
  bool link = false;
  switch (ExaminePath(path, &link)) {
    case PathKind::Regular:
      return nullptr;
    case PathKind::Missing:
      return link ? "a symbolic link to nothing" : nullptr;
    case PathKind::Folder:
      return link ? "a symbolic link to a folder" : "a folder";
    case PathKind::Fifo:
      return link ? "a symbolic link to a FIFO" : "a FIFO";
    case PathKind::Device:
      return link ? "a symbolic link to a device" : "a device";
    case PathKind::Other:
      break;
  }
  return link ? "a symbolic link to a special file" : "a special file";
}

}  // namespace

void ReportSaveFailure(std::FILE* err, const char* path, bool force, int reason) {
  const char* kind = SpecialKindOf(path);
  if (kind != nullptr && std::strcmp(kind, "a folder") == 0)
    std::fprintf(err, "cfgtool: %s is a folder; it was left alone\n", path);
  else if (kind != nullptr)
    std::fprintf(err, "cfgtool: %s is %s, not a regular file; it was left alone\n", path, kind);
  else if (!force && reason == EEXIST && ExaminePath(path, nullptr) != PathKind::Missing)
    std::fprintf(err, "cfgtool: %s exists already; it was left alone (give --force to replace it)\n", path);
  else if (reason == EROFS && ExaminePath(path, nullptr) == PathKind::Regular)
    std::fprintf(err, "cfgtool: %s is read-only; nothing was saved\n", path);
  else if (reason == EBUSY)
    std::fprintf(err, "cfgtool: cannot write %s: it is in use by another program; nothing was saved\n", path);
  else
    std::fprintf(err, "cfgtool: cannot write %s: %s\n", path, std::strerror(reason));
}

namespace {
// The reason of the first write to standard output that failed: a later
// flush finds nothing left to write and says nothing.
int OutputFailure = 0;
}  // namespace

bool IsStandardStream(const char* path) { return std::strcmp(path, "-") == 0; }

bool WriteBinary(std::FILE* out, const void* data, std::size_t size) {
#ifdef _WIN32
  std::fflush(out);
  const int previousMode = _setmode(_fileno(out), _O_BINARY);
#endif
  errno = 0;
  bool written = std::fwrite(data, 1, size, out) == size;
  written = std::fflush(out) == 0 && written;
  const int reason = errno;
#ifdef _WIN32
  if (previousMode != -1) _setmode(_fileno(out), previousMode);
#endif
  if (!written && OutputFailure == 0) OutputFailure = reason;
  errno = reason;
  return written;
}

int WriteConfiguration(const ControlSetList& list, const char* path, bool force, std::FILE* out, std::FILE* err) {
  ConfigWriter bytes;
  if (!SerializeConfiguration(list, bytes)) {
    std::fprintf(err, "cfgtool: memory ran out; %s was not written\n", path);
    return CfgToolRefused;
  }
  // The plug-in would refuse such a file and pass every button on.
  if (bytes.Size() > MaxConfigFileSize) {
    std::fprintf(err,
                 "cfgtool: %s: the configuration would be %llu bytes, larger than 64 MiB, the most the plug-in "
                 "reads; nothing was written\n",
                 path, static_cast<unsigned long long>(bytes.Size()));
    return CfgToolBadText;
  }
  return WriteToolOutput(path, bytes.Data(), bytes.Size(), force, out, err);
}

int WriteToolOutput(const char* path, const void* data, std::size_t size, bool force, std::FILE* out, std::FILE* err) {
  if (IsStandardStream(path)) {
    // A failure is told once, by FinishOutput.
    WriteBinary(out, data, size);
    return CfgToolOk;
  }
  // The save refuses these too, except where Windows cannot see them (a FIFO
  // or a link to nothing under Wine); asking first words both alike.
  if (SpecialKindOf(path) != nullptr) {
    ReportSaveFailure(err, path, force, EINVAL);
    return CfgToolRefused;
  }
  errno = 0;
  if (!WriteFileSafely(path, static_cast<const std::uint8_t*>(data), size, force)) {
    ReportSaveFailure(err, path, force, errno);
    return CfgToolRefused;
  }
  return CfgToolOk;
}

int FinishOutput(int status, std::FILE* out, std::FILE* err) {
  errno = 0;
  const bool flushed = std::fflush(out) == 0;
  const int reason = !flushed && errno != 0 ? errno : OutputFailure;
  OutputFailure = 0;
  if (flushed && std::ferror(out) == 0) return status;
  if (reason != 0)
    std::fprintf(err, "cfgtool: cannot write standard output: %s\n", std::strerror(reason));
  else
    std::fputs("cfgtool: cannot write standard output\n", err);
  return status == CfgToolOk ? CfgToolRefused : status;
}
