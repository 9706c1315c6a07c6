#include "text/button_words.h"

#include <cstring>
#include <vector>

#include "model/entry_timing.h"
#include "text/action_description.h"
#include "text/entry_timing_text.h"
#include "text/name_tables.h"

namespace {

// The order in which a button's events are told: what a push does first.
constexpr ButtonEvent TellingOrder[EventCount] = {EventPushed, EventHeld, EventReleased};

// An action that HandleKey counts as not handled whatever happens, so that
// the default set's entry gets its turn: a type or mode only a damaged file
// holds, or a deferral to a set that does not exist.
bool PassesOn(const Action& action, const ControlSetList& sets) {
  if (!IsKnownActionType(action.Type)) return true;
  if (action.Type != ActionType::ControlSetAction) return false;
  if (static_cast<int>(action.Set.Mode) >= ControlSetModeCount) return true;
  return action.Set.Mode == ControlSetMode::DeferTo && sets.GetItem(action.Set.SetIndex) == nullptr;
}

}  // namespace

DescriptionWords DescribeWholeAction(const Action& action, const ControlSetList& sets) {
  DescriptionWords words;
  const char* quoted = QuotedInDescription(action, sets);
  const std::size_t quotedLength = quoted != nullptr ? std::strlen(quoted) : 0;
  // Room for the whole of a long name: the sheet shortens it to fit itself.
  std::vector<char> text(ActionDescriptionSize + quotedLength);
  ComposeActionDescription(action, sets, text.data(), text.size());
  const char* start = text.data();
  if (*start == ' ') ++start;
  words.Text = start;
  const std::size_t quote = words.Text.find('"');
  if (quotedLength > 0 && quote != std::string::npos) {
    words.QuotedBegin = quote + 1;
    words.QuotedLength = quotedLength;
  }
  return words;
}

ButtonWords DescribeButton(const ControlSetList& sets, std::int32_t setIndex, ButtonCode button) {
  ButtonWords words;
  const ControlSet* set = sets.GetItem(setIndex);
  const ControlSet* fallback = setIndex != 0 ? sets.GetItem(0) : nullptr;
  if (set == nullptr || button >= ButtonCount) return words;
  for (const ButtonEvent event : TellingOrder) {
    const KeyMapEntry* own = set->Keys.GetEntry(button, event);
    const KeyMapEntry* other = fallback != nullptr ? fallback->Keys.GetEntry(button, event) : nullptr;
    const bool ownRuns = own->Action.IsEnabled();
    const KeyMapEntry* runs = nullptr;
    const KeyMap* keys = &set->Keys;
    // A tap is held at the push whatever it will do at the release.
    const bool tap = event == EventPushed && (own->Action.Flags & RunAtReleaseUnlessHeld) != 0;
    if (ownRuns && (tap || !PassesOn(own->Action, sets))) {
      runs = own;
    } else if (other != nullptr && other->Action.IsEnabled()) {
      runs = other;
      keys = &fallback->Keys;
    } else if (ownRuns) {
      runs = own;
    }
    if (runs == nullptr) continue;
    EventWords& told = words.Events[words.Count++];
    told.Event = event;
    told.FromDefault = runs == other;
    told.Timing = EntryTimingWords(*keys, button, event);
    told.Description = DescribeWholeAction(runs->Action, sets);
  }
  return words;
}

std::string EntryTimingWords(const KeyMap& keys, ButtonCode button, ButtonEvent event) {
  const KeyMapEntry* entry = keys.GetEntry(button, event);
  return entry != nullptr ? EntryTimingText(entry->Action.Flags, event) : std::string();
}

std::string EventLabel(const EventWords& words) {
  std::string label = EventNames[words.Event < EventCount ? words.Event : EventPushed];
  if (!words.Timing.empty()) label += " (" + words.Timing + ")";
  return label;
}

std::string EventAction(const EventWords& words) {
  return words.FromDefault ? "Default: " + words.Description.Text : words.Description.Text;
}

std::string ButtonWordsText(const ButtonWords& words) {
  std::string text;
  for (int i = 0; i < words.Count; ++i)
    text += EventLabel(words.Events[i]) + ": " + EventAction(words.Events[i]) + "\n";
  return text;
}
