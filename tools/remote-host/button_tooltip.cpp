#include "tools/remote-host/button_tooltip.h"

#include "text/name_tables.h"

namespace {

// What one line may take: three events' lines and the heading fit.
constexpr std::size_t LineCharacters = 300;

std::string Shortened(const std::string& line, std::size_t most) {
  if (line.size() <= most) return line;
  std::size_t cut = most - 3;
  // Not inside a UTF-8 character: where the byte after the cut continues
  // one, the cut moves before it.
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return line.substr(0, cut) + "...";
}

}  // namespace

std::string ButtonTooltip(ButtonCode button, const std::vector<std::string>& described) {
  std::string tip = button < ButtonCount ? ButtonNames[button] : "Button " + std::to_string(button);
  if (described.empty()) return tip;
  tip += ", in " + Shortened(described.front(), LineCharacters) + ":";
  if (described.size() == 1) return tip + " nothing mapped";
  for (std::size_t i = 1; i < described.size(); ++i) tip += "\r\n" + Shortened(described[i], LineCharacters);
  return Shortened(tip, TooltipCharacters);
}
