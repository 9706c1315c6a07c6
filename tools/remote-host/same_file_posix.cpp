#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "tools/remote-host/same_file.h"

namespace {

// The full path of `path` with its folder resolved (the file itself need not
// exist); `path` as it is when even its folder cannot be found.
std::string FullPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string full = resolved;
  std::free(resolved);
  if (name.empty() || name == ".") return full;
  return full == "/" ? "/" + name : full + "/" + name;
}

}  // namespace

bool NameTheSameFile(const char* first, const char* second) {
  if (FullPath(first) == FullPath(second)) return true;
  struct stat a {};
  struct stat b {};
  return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
