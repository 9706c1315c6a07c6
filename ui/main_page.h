// The arithmetic of the main dialog's pages, and reading one row back into a
// control set: everything of the dialog that needs no window. The dialog
// (ui/main_dialog_win32.cpp) keeps texts and check states in its row
// controls and hands them here.
#pragma once

#include <cstdint>

#include <cstddef>

#include "model/action.h"
#include "model/buttons.h"
#include "model/control_set.h"
#include "model/control_set_list.h"
#include "ui/action_editor_choices.h"

enum class MainView { Buttons, Sequences };

constexpr int MainRowsPerPage = 21;
constexpr std::int64_t ButtonEntryCount = 180;  // 60 buttons, each Released, Pushed, Held

// How many entries a view has: 180 for the key map; one per sequence plus
// the blank row, into which a new sequence is typed.
constexpr std::int64_t EntryCount(MainView view, std::uint32_t sequenceCount) {
  return view == MainView::Buttons ? ButtonEntryCount : static_cast<std::int64_t>(sequenceCount) + 1;
}

// Pages of 21 rows for `entries` entries, rounded up.
constexpr std::int64_t PageCount(std::int64_t entries) { return (entries + MainRowsPerPage - 1) / MainRowsPerPage; }

// The entry that row `row` of page `page` (both 0-based) shows.
constexpr std::int64_t RowEntry(std::int64_t page, int row) { return page * MainRowsPerPage + row; }

// How many rows page `page` shows: 21 on a full page, fewer on the last.
constexpr int RowsShown(std::int64_t entries, std::int64_t page) {
  const std::int64_t rest = entries - page * MainRowsPerPage;
  return rest <= 0 ? 0 : rest >= MainRowsPerPage ? MainRowsPerPage : static_cast<int>(rest);
}

// The button and event of a Buttons-view entry: entries run button by
// button, each with Released, Pushed and Held.
struct ButtonEntry {
  std::uint8_t Button;
  std::uint8_t Event;
};
constexpr ButtonEntry EntryButton(std::int64_t entry) {
  return {static_cast<std::uint8_t>(entry / 3), static_cast<std::uint8_t>(entry % 3)};
}

// The page and row of page that show entry `entry`.
constexpr std::int64_t EntryPage(std::int64_t entry) { return entry / MainRowsPerPage; }
constexpr int EntryRow(std::int64_t entry) { return static_cast<int>(entry % MainRowsPerPage); }

// Learning from the remote, the Buttons view shows the row of the entry a
// button event would run (the key map's reading: the low 8 bits of each):
// a Pushed its Pushed row, a Held its Held row. A Released ends every tap,
// so it shows nothing, and neither does a button or event the key map does
// not have: -1.
std::int64_t LearnedEntry(std::uint32_t button, std::uint32_t event);

// Learning in the Sequences view, the button a push adds to the focused
// sequence text: a Pushed as the sequences take it (the low 16 bits of the
// event), of a button that has a short name; NoLearnedButton otherwise.
constexpr int NoLearnedButton = -1;
int LearnedSequenceButton(std::uint32_t button, std::uint32_t event);

// `text` with the short name of `button` appended as the sequence text
// joins names: after a comma, unless the text is blank or ends with its
// comma already (blanks after it aside). A new string, released by the
// caller with ReleaseString; null when memory runs out.
char* AppendLearnedButton(const char* text, ButtonCode button);

// Which timing choices the editors offer for `entry` of `view`: a Pushed or
// Held row of the Buttons view; none for the other rows and every sequence.
TimingRow RowTiming(MainView view, std::int64_t entry);

// The description a row shows for its `action`, naming sets from `sets`:
// the action's, and for a Pushed or Held row whose entry runs by its
// press's timing, that timing in brackets after it (" Press Shift+H. (on
// release, unless held)"). Every other row shows the action's alone.
void ComposeRowDescription(const Action& action, MainView view, std::int64_t entry, const ControlSetList& sets,
                           char* text, std::size_t size);

// The last row the dialog counts as shown. On a page that is not the last,
// that is row 20; on the last page it is the lowest row whose check box is
// shown (`shown[r]` for r = 0 to 20), or the one above it when `skipOne`
// (the blank row of the Sequences view is not read back); -1 when none.
int LastVisibleRow(bool onLastPage, const bool (&shown)[MainRowsPerPage], bool skipOne);

// The label of a Buttons-view row: " Number 0 Released:". Writes at most
// `size` characters, terminator included.
void FormatButtonLabel(std::int64_t entry, char* text, std::uint32_t size);

// The position a row's action list selects for an action of `type`: its
// value for a known type, and -1 (no selection) for a type the dialog does
// not know (a damaged or hand-made file), so that the list never keeps the
// type of the entry it showed before.
constexpr int ActionTypePosition(ActionType type) {
  return static_cast<unsigned>(type) < static_cast<unsigned>(ActionTypeCount) ? static_cast<int>(type) : -1;
}

// The Action that entry `entry` of `view` holds in `set`, or null for the
// blank row (and any entry out of range).
Action* EntryAction(ControlSet& set, MainView view, std::int64_t entry);
inline const Action* EntryAction(const ControlSet& set, MainView view, std::int64_t entry) {
  return EntryAction(const_cast<ControlSet&>(set), view, entry);
}

// What reading a row back gave.
enum class RowRead {
  Read,         // texts and check state are in the set now
  BadSequence,  // the sequence text does not read; `*rest` is where it fails
  OutOfMemory,  // nothing was changed
  NoEntry,      // the view has no such entry; nothing was changed
};

// Reads row texts back into entry `entry` of `set`: in the Sequences view
// `sequenceText` (the whole text of the row's edit) becomes the sequence's
// buttons, the blank row first getting a new sequence of its own; then the
// Action's Enabled bit follows `checked`, its other flags stay. A text that
// does not read leaves the buttons and the flag as they were (a blank row's
// new sequence stays, empty) and points `*rest` at the part that fails. A
// null `sequenceText` keeps the buttons as they are (a row whose text could
// not be shown).
RowRead ReadRowInto(ControlSet& set, MainView view, std::int64_t entry, const char* sequenceText, bool checked,
                    const char** rest);

// The error box of a faulty sequence quotes the rest of the text from the
// failing name on. A text without blanks cannot wrap, so a long one would
// make the box wider than the screen: at most SequenceQuoteLength
// characters are quoted, then "...".
constexpr std::uint32_t SequenceQuoteLength = 60;
constexpr std::uint32_t SequenceQuoteSize = SequenceQuoteLength + 3 + 1;
void QuoteSequenceRest(const char* rest, char (&quote)[SequenceQuoteSize]);
