#include "tools/remote-host/explanation_text.h"

#include <cstring>

#include "tools/common/text_lines.h"

namespace {

// Enough for every explanation of Tobrelfin.dll: one call a press.
constexpr std::uint32_t FirstBufferBytes = 4096;

// The text the plug-in wrote: up to its terminator, and never past what it
// said it wrote, whatever it left in the rest of the buffer.
std::string WrittenText(const std::vector<char>& buffer, std::uint32_t length) {
  const std::size_t limit = length < buffer.size() ? length : buffer.size() - 1;
  const void* end = std::memchr(buffer.data(), '\0', limit);
  return std::string(buffer.data(), end != nullptr ? static_cast<const char*>(end) - buffer.data() : limit);
}

}  // namespace

std::vector<std::string> ExplanationLines(const ExplainCall& explain) {
  std::vector<char> buffer(FirstBufferBytes, '\0');
  std::uint32_t length = explain(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  if (length >= buffer.size()) {
    const std::uint32_t room = length < MaxExplanationBytes ? length + 1 : MaxExplanationBytes;
    buffer.assign(room, '\0');
    length = explain(buffer.data(), room);
  }
  const std::string text = WrittenText(buffer, length);

  std::vector<std::string> lines = TextLines(text);
  if (length >= buffer.size())
    lines.push_back("(cut after " + std::to_string(text.size()) + " of the " + std::to_string(length) +
                    " bytes the plug-in gave)");
  return lines;
}
