/*
 * Opens a process for query and reads its image path; ReadImagePath closes the handle OpenForPath
 * returned, so each handle serves one read.
 */
#include "runtime/process_path.h"

#include <cstring>

Desktop::Process OpenForPath(std::uint32_t processId, ProcessRight& granted) {
  granted = ProcessRight::Limited;
  Desktop::Process process = Desktop::OpenProcessForQuery(processId, Desktop::ProcessAccess::LimitedQuery);
  if (process == 0) {
    granted = ProcessRight::Full;
    process = Desktop::OpenProcessForQuery(processId, Desktop::ProcessAccess::Query);
  }
  if (process == 0) granted = ProcessRight::None;
  return process;
}

std::uint32_t ReadImagePath(Desktop::Process process, char* path) {
  std::memset(path, 0, ImagePathSize);
  std::uint32_t length = Desktop::ProcessImagePath(process, path, ImagePathSize);
  if (length == 0) path[0] = '\0';
  // A reported 261 or more becomes 260, so the length never passes the terminator forced into the
  // last byte.
  if (length >= ImagePathSize) length = ImagePathSize - 1;
  path[ImagePathSize - 1] = '\0';
  Desktop::CloseProcess(process);
  return length;
}
