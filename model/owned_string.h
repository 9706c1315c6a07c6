// Owned, zero-terminated single-byte strings. A null pointer is an absent
// string, which is distinct from an empty one.
#pragma once

// Makes a separate copy of `source` into `*copy` (null stays null).
// Returns false, leaving `*copy` untouched, when memory runs out.
// The caller owns the copy and releases it with ReleaseString.
bool DuplicateString(const char* source, char** copy);

// Allocates room for `length` characters plus the terminator, or null.
// The caller owns the result and releases it with ReleaseString.
char* AllocateString(unsigned long length);

// Releases an owned string and sets the pointer to absent.
void ReleaseString(char*& text);

// Equality ignoring the case of the ASCII letters A to Z only.
bool EqualIgnoringAsciiCase(const char* a, const char* b);

inline char FoldAsciiCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
