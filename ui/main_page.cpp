#include "ui/main_page.h"

#include <cstdio>
#include <cstring>

#include "model/owned_string.h"
#include "text/action_description.h"
#include "text/entry_timing_text.h"
#include "text/name_tables.h"
#include "text/sequence_text.h"

int LastVisibleRow(bool onLastPage, const bool (&shown)[MainRowsPerPage], bool skipOne) {
  if (!onLastPage) return MainRowsPerPage - 1;
  bool skipped = !skipOne;
  // Walks upward from the bottom row. With rows 0 to 4 shown and skipOne set, row 4 only sets
  // `skipped` and row 3 is returned; with row 0 alone shown the result is -1.
  for (int row = MainRowsPerPage - 1; row >= 0; --row) {
    if (!shown[row]) continue;
    if (skipped) return row;
    skipped = true;
  }
  return -1;
}

TimingRow RowTiming(MainView view, std::int64_t entry) {
  if (view != MainView::Buttons || entry < 0 || entry >= ButtonEntryCount) return TimingRow::None;
  return TimingRowOf(true, EntryButton(entry).Event);
}

void ComposeRowDescription(const Action& action, MainView view, std::int64_t entry, const ControlSetList& sets,
                           char* text, std::size_t size) {
  switch (RowTiming(view, entry)) {
    case TimingRow::Pushed:
      ComposeEntryDescription(action, EventPushed, sets, text, size);
      return;
    case TimingRow::Held:
      ComposeEntryDescription(action, EventHeld, sets, text, size);
      return;
    case TimingRow::None:
      break;
  }
  ComposeActionDescription(action, sets, text, size);
}

void FormatButtonLabel(std::int64_t entry, char* text, std::uint32_t size) {
  if (size == 0) return;
  const ButtonEntry at = EntryButton(entry);
  // The sign is tested on the entry itself: -1 would split into button 0, which passes the button
  // test, and event 255, far outside the event names.
  if (entry < 0 || at.Button >= ButtonCount) {
    text[0] = '\0';
    return;
  }
  std::snprintf(text, size, " %s %s:", ButtonNames[at.Button], EventNames[at.Event]);
}

Action* EntryAction(ControlSet& set, MainView view, std::int64_t entry) {
  if (entry < 0) return nullptr;
  if (view == MainView::Buttons) {
    if (entry >= ButtonEntryCount) return nullptr;
    const ButtonEntry at = EntryButton(entry);
    KeyMapEntry* keyEntry = set.Keys.GetEntry(at.Button, at.Event);
    return keyEntry != nullptr ? &keyEntry->Action : nullptr;
  }
  if (entry >= set.Sequences.Count) return nullptr;
  return &set.Sequences.GetItem(static_cast<std::uint32_t>(entry))->Action;
}

RowRead ReadRowInto(ControlSet& set, MainView view, std::int64_t entry, const char* sequenceText, bool checked,
                    const char** rest) {
  *rest = nullptr;
  Action* action = nullptr;
  if (view == MainView::Buttons) {
    action = EntryAction(set, view, entry);
  } else {
    if (entry < 0 || entry > set.Sequences.Count) return RowRead::NoEntry;
    // With 4 sequences, entry 4 appends a fifth, while entries 0 to 3 are edited in place.
    Sequence* sequence = entry == set.Sequences.Count ? set.Sequences.Append()
                                                      : set.Sequences.GetItem(static_cast<std::uint32_t>(entry));
    if (sequence == nullptr) return RowRead::OutOfMemory;
    if (sequenceText != nullptr) {
      bool outOfMemory = false;
      const char* failed = ParseSequence(*sequence, sequenceText, &outOfMemory);
      if (outOfMemory) return RowRead::OutOfMemory;
      if (failed != nullptr) {
        *rest = failed;
        return RowRead::BadSequence;
      }
    }
    action = &sequence->Action;
  }
  if (action == nullptr) return RowRead::NoEntry;
  // Reached only once the text has parsed, so a refused text cannot change the flag.
  action->Flags =
      static_cast<std::uint8_t>(checked ? (action->Flags | ActionEnabled) : (action->Flags & ~ActionEnabled));
  return RowRead::Read;
}

void QuoteSequenceRest(const char* rest, char (&quote)[SequenceQuoteSize]) {
  if (rest == nullptr) rest = "";
  const std::size_t length = std::strlen(rest);
  // A text of exactly 60 characters is copied whole with its terminator; one of 61 is cut to 60
  // plus "...", which with the terminator fills all 64 bytes.
  if (length <= SequenceQuoteLength) {
    std::memcpy(quote, rest, length + 1);
    return;
  }
  std::memcpy(quote, rest, SequenceQuoteLength);
  std::memcpy(quote + SequenceQuoteLength, "...", 4);
}

std::int64_t LearnedEntry(std::uint32_t button, std::uint32_t event) {
  const std::uint32_t code = button & 0xFF, kind = event & 0xFF;
  if (code >= ButtonCount || (kind != EventPushed && kind != EventHeld)) return -1;
  return static_cast<std::int64_t>(code) * EventCount + kind;
}

int LearnedSequenceButton(std::uint32_t button, std::uint32_t event) {
  const std::uint32_t code = button & 0xFF;
  if ((event & 0xFFFF) != EventPushed || code >= ButtonCount) return NoLearnedButton;
  return static_cast<int>(code);
}

char* AppendLearnedButton(const char* text, ButtonCode button) {
  if (text == nullptr) text = "";
  const char* name = button < ButtonCount ? ButtonShortNames[button] : "";
  // The last character that is not a blank says whether a comma is needed.
  std::size_t length = std::strlen(text), end = length;
  while (end > 0 && text[end - 1] == ' ') --end;
  const bool comma = end > 0 && text[end - 1] != ',';
  const std::size_t nameLength = std::strlen(name);
  // A blank text is replaced: its blanks stand for nothing.
  const std::size_t kept = end == 0 ? 0 : length;
  char* result = AllocateString(static_cast<unsigned long>(kept + (comma ? 1 : 0) + nameLength));
  if (result == nullptr) return nullptr;
  std::memcpy(result, text, kept);
  if (comma) result[kept] = ',';
  std::memcpy(result + kept + (comma ? 1 : 0), name, nameLength + 1);
  return result;
}
