// Reads back what a tool wrote into a temporary file, and closes the file.
#pragma once

#include <cstdio>
#include <string>

inline std::string ReadBack(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  return text;
}
