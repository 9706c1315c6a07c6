// The records of button events (runtime/press_record.h) as lines of text,
// naming buttons, events, sets and actions as the dialogs do. It lives here,
// above both the runtime and the dialogs' name tables; it reaches the system
// only through the desktop seam, so it is tested natively.
#pragma once

#include <cstdint>

#include "runtime/press_record.h"

// Writes the lines of the last event, each ended by "\n", into `text`
// (`size` bytes, the terminator included), cut to size - 1 bytes when they
// do not fit, nothing at all with size 0. Returns the length of the whole
// explanation, so that a caller can ask again with room enough. No event
// recorded yet (or the configuration replaced since) gives one line saying so.
std::uint32_t ExplainLastPress(char* text, std::uint32_t size);

// Whether `press` can still be told: it names sets of LiveSets.
bool PressIsCurrent(const PressRecord& press);

// Appends to a text of the caller's, cutting what does not fit, and counts
// the whole length.
class LineWriter {
 public:
  LineWriter(char* text, std::uint32_t size);
  void Append(const char* piece);
  __attribute__((format(printf, 2, 3))) void Format(const char* format, ...);
  std::uint32_t Length() const;

 private:
  char* text_;
  std::uint32_t size_;
  std::uint64_t length_ = 0;
};

// The index of `set` in LiveSets, -1 when it is none of them.
std::int32_t IndexOfSet(const ControlSet* set);
// `set 1 "Games"` (`set 1 (no name)`), as the set lists name a set of
// LiveSets.
void SetName(LineWriter& out, const ControlSet* set);

// The drive letters' volumes, asked of the system on first use: a path in
// device form ("\Device\HarddiskVolume2\Games\a.exe") reads with its drive
// letter ("C:\Games\a.exe"), as the user knows it.
class DriveLetters {
 public:
  // `path` with the drive letter of its volume when one names it, else as it is.
  void Show(LineWriter& out, const char* path);

 private:
  static constexpr int DriveCount = 26;
  bool read_ = false;
  char devices_[DriveCount][128] = {};
};

// How the sequences of one map stood: how many held a progress flag, the
// first of them, and how many buttons each had matched.
struct AttemptState {
  std::uint32_t Count;
  const Sequence* Items[SequenceFeedRecord::MaxAttempts];
  std::uint32_t Reached[SequenceFeedRecord::MaxAttempts];
};
// What a push found in its map.
AttemptState AttemptsFound(const SequenceFeedRecord& feed);
// The map as it is now.
AttemptState AttemptsNow(const SequenceMap& map);

// The lines of one current record, appended to `out`. `after` holds how
// each map it fed stood after it (in the order of its Feed): what the next
// push of that map found, or the map as it is when none came since.
void ExplainPress(LineWriter& out, const PressRecord& press, const AttemptState* after, DriveLetters& drives);
