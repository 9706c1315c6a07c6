// What a path names, as cfgtool tells it before it opens or replaces it.
#pragma once

#include "storage/file_replace.h"

// ExaminePath, and on Windows a closer look where the system hides what it
// has no word for. Under Wine a FIFO or device has no attributes (it reads as
// missing, yet opens: a FIFO then blocks a read), and a symbolic link to
// nothing is not listed at all, though a rename replaces it. Such a FIFO
// reads as Fifo; with `isLink` given, a name that is taken by nothing visible
// reads as Missing with `*isLink` true, as a link to nothing does natively.
PathKind ExamineToolPath(const char* path, bool* isLink);
