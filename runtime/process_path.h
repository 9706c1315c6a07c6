// The image path of a process, read as the set chosen by the program in
// front reads it and as the explanation of a press reads it again.
#pragma once

#include <cstdint>

#include "runtime/desktop.h"
#include "runtime/press_record.h"

// Opens the process for reading its image path: the limited right first,
// since the full one is refused for an elevated program. 0 when neither is
// granted; `granted` tells which one was.
Desktop::Process OpenForPath(std::uint32_t processId, ProcessRight& granted);

// Reads the image path of `process` straight into `path` (ImagePathSize
// bytes, emptied first) and closes it; the length, 0 when it cannot be read.
std::uint32_t ReadImagePath(Desktop::Process process, char* path);
