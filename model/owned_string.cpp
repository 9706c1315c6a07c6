/*
 * Allocates, duplicates, releases and compares the model's heap strings, with a null pointer
 * standing for an absent string.
 */
#include "model/owned_string.h"

#include <cstring>
#include <new>

char* AllocateString(unsigned long length) {
  // Keeps length + 1 from wrapping to 0.
  if (length >= static_cast<unsigned long>(-1) / 2) return nullptr;
  return new (std::nothrow) char[length + 1];
}

bool DuplicateString(const char* source, char** copy) {
  if (source == nullptr) {
    *copy = nullptr;
    return true;
  }
  const std::size_t length = std::strlen(source);
  char* text = AllocateString(length);
  // `*copy` is not written on this path.
  if (text == nullptr) return false;
  std::memcpy(text, source, length + 1);
  *copy = text;
  return true;
}

void ReleaseString(char*& text) {
  delete[] text;
  text = nullptr;
}

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldAsciiCase(*a) != FoldAsciiCase(*b)) return false;
    // Both characters matched, so `b` ends here too.
    if (*a == '\0') return true;
  }
}
