// Why a file could not be written or read, in words for a message box or a
// tool's line: the reasons a user can act on are named, the rest are the
// system's own text.
#pragma once

// "the disk is full", "the file is in use by another program", ... for an
// errno value; never null.
const char* FileErrorWords(int error);
