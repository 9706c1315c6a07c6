#include "plugin/button_description.h"

#include <cstring>
#include <string>

#include "runtime/plugin_state.h"
#include "text/button_words.h"

std::uint32_t DescribeActiveButton(std::uint32_t button, char* text, std::uint32_t size) {
  if (size > 0) text[0] = '\0';
  std::int32_t index = -1;
  for (std::int32_t i = 0; i < LiveSets.Count && index < 0; ++i)
    if (LiveSets.Items[i] == ActiveSet) index = i;
  if (button >= ButtonCount || index < 0) return 0;
  const ControlSet& set = *LiveSets.Items[index];
  std::string lines = "set " + std::to_string(index);
  lines += set.Name != nullptr ? " \"" + std::string(set.Name) + "\"\n" : std::string(" (no name)\n");
  lines += ButtonWordsText(DescribeButton(LiveSets, index, static_cast<ButtonCode>(button)));
  if (size > 0) {
    const std::size_t copied = lines.size() < size - 1 ? lines.size() : size - 1;
    std::memcpy(text, lines.data(), copied);
    text[copied] = '\0';
  }
  return lines.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(lines.size());
}
