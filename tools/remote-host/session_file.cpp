#include "tools/remote-host/session_file.h"

#include <cerrno>
#include <cstring>

#include "storage/config_save.h"
#include "storage/file_replace.h"
#include "tools/remote-host/same_file.h"

namespace {

// What `path` names when it is no file to record into; null for a regular
// file or nothing (ExaminePath tells a FIFO, a device or a link to nothing
// under Wine too).
const char* SpecialKind(const char* path) {
  bool link = false;
  const PathKind kind = ExaminePath(path, &link);
  if (kind == PathKind::Missing && link) return "a symbolic link to nothing";
  return SpecialPathKindName(kind);
}

}  // namespace

SessionFile::~SessionFile() {
  // A new file holds the session so far, a script as good as a finished
  // one; a replacement not finished goes, and the file it was for stays.
  if (!Replace && Stream != nullptr) {
    std::fclose(Stream);
    Stream = nullptr;
    Writing.clear();
  }
  Abandon();
}

bool SessionFile::Open(const char* path, bool replace, const char* configPath) {
  Abandon();
  Reason.clear();
  Path = path;
  Replace = replace;
  Existed = false;
  const std::string quoted = "the recording \"" + Path + "\"";
  if (configPath != nullptr && configPath[0] != '\0' && NameTheSameFile(path, configPath)) {
    Reason = quoted + " would replace the plug-in's configuration file \"" + configPath + "\"; it was left alone";
    return false;
  }
  if (const char* kind = SpecialKind(path)) {
    Reason = quoted + " is " + kind + ", not a regular file; nothing was recorded";
    return false;
  }
  errno = 0;
  if (!replace) {
    // Created only if nothing of the name exists, decided by the system.
    Stream = CreateNewFile(path);
    if (Stream == nullptr) {
      const int error = errno;
      Reason = error == EEXIST ? quoted + " exists already; it was left alone (give --force to replace it)"
                               : "cannot write " + quoted + ": " + std::strerror(error != 0 ? error : EIO);
      return false;
    }
    Target = Writing = path;
    return true;
  }
  char* target = nullptr;
  if (!ResolveSaveTarget(path, target)) {
    Reason = "cannot write " + quoted + ": " + std::strerror(errno != 0 ? errno : EINVAL);
    return false;
  }
  Target = target;
  delete[] target;
  Existed = ExaminePath(Target.c_str(), nullptr) == PathKind::Regular;
  // A link may lead to the configuration by a way the names did not show.
  if (configPath != nullptr && configPath[0] != '\0' && NameTheSameFile(Target.c_str(), configPath)) {
    Reason = quoted + " would replace the plug-in's configuration file \"" + configPath + "\"; it was left alone";
    return false;
  }
  char* temporary = nullptr;
  Stream = CreateTemporaryFor(Target.c_str(), temporary);
  if (Stream == nullptr) {
    Reason = "cannot write " + quoted + ": " + std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  Writing = temporary;
  delete[] temporary;
  // A recording grows line by line: its file does not keep the mark of an
  // unfinished save, which a cut-off recording could not end in.
  if (!TruncateFile(Stream, 0) || std::fseek(Stream, 0, SEEK_SET) != 0) {
    Fail("cannot write", errno);
    return false;
  }
  return true;
}

bool SessionFile::Write(const std::string& lines) {
  if (Stream == nullptr) return false;
  if (lines.empty()) return true;
  errno = 0;
  if (std::fwrite(lines.data(), 1, lines.size(), Stream) != lines.size() || std::fflush(Stream) != 0) {
    Fail("cannot write", errno);
    return false;
  }
  return true;
}

bool SessionFile::Finish() {
  if (Stream == nullptr) return !Failed();
  errno = 0;
  bool written = std::fflush(Stream) == 0;
  int error = written ? 0 : errno;
  // Closing may write what the system still held; its failure counts too.
  if (std::fclose(Stream) != 0 && written) {
    written = false;
    error = errno;
  }
  Stream = nullptr;
  // Failing, the file written goes (Fail removes it).
  if (!written || (Replace && !MoveFileOver(Writing.c_str(), Target.c_str()))) {
    Fail("cannot write", written ? errno : error);
    return false;
  }
  Writing.clear();
  return true;
}

void SessionFile::Fail(const std::string& what, int error) {
  Abandon();
  Reason = what + " the recording \"" + Path + "\": " + std::strerror(error != 0 ? error : EIO) +
           (Existed ? "; the file there was left as it was" : "; nothing was recorded");
}

void SessionFile::Abandon() {
  if (Stream != nullptr) {
    std::fclose(Stream);
    Stream = nullptr;
  }
  if (!Writing.empty()) {
    RemoveFile(Writing.c_str());
    Writing.clear();
  }
}
