#include "plugin/button_description.h"

#include "plugin/press_explanation.h"
#include "runtime/plugin_state.h"
#include "runtime/sets_lock.h"
#include "text/button_words.h"

std::uint32_t DescribeActiveButton(std::uint32_t button, char* text, std::uint32_t size) {
  LineWriter out(text, size);
  // A tool asks from a thread of its own: neither a press nor a commit
  // changes the sets told meanwhile.
  SetsLock lock;
  const std::int32_t index = IndexOfSet(ActiveSet);
  if (button >= ButtonCount || index < 0) return 0;
  SetName(out, ActiveSet);
  out.Append("\n");
  out.Append(ButtonWordsText(DescribeButton(LiveSets, index, static_cast<ButtonCode>(button))).c_str());
  return out.Length();
}
