// A text's lines, for the tools and the tests that read their output.
#pragma once

#include <string>
#include <vector>

// The lines of `text`, split at "\n", each without a "\r" before it; a
// final line without "\n" counts, an empty text has none.
inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}
