/*
 * Puts into words when an entry runs, judging by its flag bits and its event. EntryTimingText
 * picks a constant phrase, and ComposeEntryDescription adds it in parentheses to what
 * ComposeActionDescription has already written. The choice tables at the top hold longer wordings
 * of the same settings for the editors' lists.
 */
#include "text/entry_timing_text.h"

#include <cstring>

#include "model/entry_timing.h"
#include "text/action_description.h"

const char* const TapChoiceNames[] = {"at the push", "at the release, unless the button is held"};
static_assert(sizeof TapChoiceNames / sizeof TapChoiceNames[0] == TapChoiceCount, "one name per choice");
const char* const HeldRepeatChoiceNames[] = {"on every Held", "once per press"};
static_assert(sizeof HeldRepeatChoiceNames / sizeof HeldRepeatChoiceNames[0] == HeldRepeatChoiceCount,
              "one name per choice");
const char* const HeldFromChoiceNames[] = {"from the 1st Held", "from the 2nd Held", "from the 3rd Held",
                                           "from the 4th Held"};
static_assert(sizeof HeldFromChoiceNames / sizeof HeldFromChoiceNames[0] == HeldFromChoiceCount, "one name per choice");
// HeldTimingTexts has this same width, so a larger maximum needs new names in both tables.
static_assert(HeldFromChoiceCount == MaxHeldToLetPass + 1, "one choice per count of Held events let pass");

namespace {

// By HeldToLetPass, without and with RunOncePerPress. Short: the rows of
// the main dialog are narrow.
const char* const HeldTimingTexts[2][MaxHeldToLetPass + 1] = {
    {"", "from 2nd Held", "from 3rd Held", "from 4th Held"},
    {"once per press", "once, from 2nd Held", "once, from 3rd Held", "once, from 4th Held"},
};

}  // namespace

const char* EntryTimingText(std::uint8_t flags, ButtonEvent event) {
  if (event == EventPushed) return (flags & RunAtReleaseUnlessHeld) != 0 ? "on release, unless held" : "";
  // The row is chosen by RunOncePerPress, the column by the count let pass: with the bit set and a
  // count of 2 the text is "once, from 3rd Held".
  if (event == EventHeld) return HeldTimingTexts[(flags & RunOncePerPress) != 0 ? 1 : 0][HeldToLetPass(flags)];
  return "";
}

void ComposeEntryDescription(const Action& action, ButtonEvent event, const ControlSetList& sets, char* text,
                             std::size_t size) {
  ComposeActionDescription(action, sets, text, size);
  const char* timing = EntryTimingText(action.Flags, event);
  // With size 0 the size - 1 below would wrap, and the strlen needs the terminator that only a
  // non-empty buffer has received.
  if (text == nullptr || size == 0 || timing[0] == '\0') return;
  const char* const pieces[] = {" (", timing, ")"};
  std::size_t length = std::strlen(text);
  for (const char* piece : pieces) {
    // With size 20 and 12 characters present, 7 remain: " (" takes 2, the timing is cut to 5, and
    // ")" gets none.
    const std::size_t room = size - 1 - length;
    std::size_t n = std::strlen(piece);
    if (n > room) n = room;
    std::memcpy(text + length, piece, n);
    length += n;
  }
  text[length] = '\0';
}
