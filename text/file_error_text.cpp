/*
 * Turns an errno value into a phrase without a capital or full stop for the cases named here,
 * ready to stand inside a longer message. Other values get the system's wording.
 */
#include "text/file_error_text.h"

#include <cerrno>
#include <cstring>

const char* FileErrorWords(int error) {
  switch (error) {
    case ENOSPC:
      return "the disk is full";
    case EBUSY:
      return "the file is in use by another program";
    case EROFS:
      return "the file is read-only";
    case EACCES:
    case EPERM:
      return "access to the file or its folder is denied";
    case EFBIG:
      return "the file would be too large (larger than 64 MiB, the most Tobrelfin reads)";
    case ENOENT:
      return "its folder does not exist";
    case EISDIR:
      return "a folder has that name";
    case EINVAL:
      return "that name is no regular file";
    case ENAMETOOLONG:
      return "the path is too long for the system";
    case ENOMEM:
      return "memory ran out";
    default:
      break;
  }
  // This text may be overwritten by a later strerror call, so use or copy it promptly.
  const char* text = std::strerror(error);
  return text != nullptr ? text : "the system refused";
}
