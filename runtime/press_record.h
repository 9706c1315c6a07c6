// How HandleKey decided the recent button events, kept so that a tool or the
// configuration dialog can show the user why a press did what it did
// (plugin/press_explanation.h words a record).
//
// Written during the press with a few plain stores into fixed storage:
// nothing is allocated or formatted, and the host sees nothing of it. Only
// what can be read neither from the configuration nor from the system
// afterwards is stored (the sets asked, what the sequences held before and
// after the push, what the system answered, the window keys and messages went
// to by its handle); which entry is enabled and what an action does are read
// from LiveSets when a record is worded, which no press changes, and a
// window's title and program from the system then.
#pragma once

#include <cstdint>

#include "model/control_set.h"
#include "runtime/desktop.h"
#include "runtime/keyboard.h"

// Where an action of the press ran: each stage step runs at most one action
// (a defer chain ends in one), so each has its own record; `Tap` is a tap
// run at its button's release.
enum class PressSlot : std::uint8_t { ActiveSequence, DefaultSequence, FirstEntry, SecondEntry, Tap };
constexpr int PressSlotCount = 5;

// Why a defer chain ended.
enum class DeferStop : std::uint8_t {
  Ran,            // at an action that does not defer, which ran
  DepthReached,   // an action was entered for the LiveSets.Count-th time
  NoCounterpart,  // the target set has no sequence of the same buttons
  NoSuchSet,      // a DeferTo named no set
};

struct DeferRecord {
  static constexpr std::uint32_t MaxTargets = 8;
  std::uint32_t Steps;                    // deferrals taken, each into a target set
  const ControlSet* Targets[MaxTargets];  // the first of them
  DeferStop Stop;
};

// How far a choice by the program in front got.
enum class FocusStop : std::uint8_t {
  NoWindow,   // no foreground window: as when nothing matches
  NotOpened,  // neither right opened the process: as when nothing matches
  PathRead,   // the path call was made (PathLength 0: it failed) and looked up
};

// The right the foreground process was opened with. Full means the limited
// right was refused first; None, that both were.
enum class ProcessRight : std::uint8_t { None, Limited, Full };

constexpr std::uint32_t ImagePathSize = 261;

struct FocusRecord {
  FocusStop Stop;
  ProcessRight Granted;
  Desktop::Window Window;
  std::uint32_t ProcessId;        // the process whose path was looked up
  std::uint32_t FrameProcessId;   // a Store app's frame host, looked through; 0 for none
  std::uint32_t PathLength;       // what the path call returned
  char ImagePath[ImagePathSize];  // the buffer the path call fills
  bool Kept;                      // nothing matched and the active set stayed
  std::int32_t Chosen;            // the index handed to ActivateControlSet, unless Kept
};

// What the program in front did at a Pushed event, when the set follows it.
enum class FrontStep : std::uint8_t {
  NotAsked,     // not a Pushed event, or the set does not follow the program in front
  SameWindow,   // the foreground window of the last Pushed event
  SameProgram,  // another window of the same process and image path: the set stays
  Changed,      // another program: the record's Front tells the choice
};

// What one action asked of the system and what it answered. Only the fields
// of the action's own type are written.
struct ActionRecord {
  std::uint32_t ShellResult;  // RunProgram: what the shell returned, above 32 when it started it
  bool CallSucceeded;         // WindowMessage: the post
  bool WindowGone;            // WindowMessage to LastActivationWindow: there was one, but it has closed
  KeyInputOutcome Keys;       // UseKeyboard
  // UseKeyboard: the window in front; WindowMessage: the window chosen; 0
  // for none. Only the handle: its title and program are read when the
  // press is worded (a window that has closed since is told as closed).
  Desktop::Window Target;
  DeferRecord Defer;  // DeferTo
  FocusRecord Focus;  // ActivateByFocus
};

// One sequence map fed with the push.
struct SequenceFeedRecord {
  static constexpr std::uint32_t MaxAttempts = 8;
  const ControlSet* Set;
  std::uint32_t PreviousTick;  // the map's LastTick before the push
  MatchResult Result;
  const Sequence* Completed;
  // The sequences holding a progress flag before the push: how many, the
  // first of them in no particular order (the index keeps them in a list; a
  // map without one tells none), and for those of more than two buttons how
  // many buttons each had matched (of two, the one flag is set). Only feeds
  // change the flags, so what a push left is what the next push of the same
  // map found, or for the last one the map as it is.
  std::uint32_t AttemptsBefore;
  const Sequence* Before[MaxAttempts];
  std::uint32_t ReachedBefore[MaxAttempts];
};

// Whether a set change asked for a note, and why not when it did not.
enum class NoteStep : std::uint8_t {
  NotAsked,    // no activation in this press
  SameSet,     // an activation that kept the set: nothing to tell
  Off,         // the set changed; notes are off
  FullScreen,  // the set changed; a program in front runs full screen
  Shown,       // the set changed; its name was handed to the note's thread
};

// What the press did with the entries that run by its timing
// (model/entry_timing.h), written where it applies.
enum class TapStep : std::uint8_t {
  None,       // this event did nothing with a tap
  Dropped,    // a Pushed found this button's tap still pending: its Released was lost
  Cancelled,  // the hold cancels the tap
  Ran,        // the release ran it (slot Tap)
};
struct TimingRecord {
  const KeyMapEntry* TapEntry;  // with a TapStep other than None
  // Written by a Held whose entry has Held timing: its number in the press
  // (counting from 1) and the once-per-press entry that had run in the
  // press before it.
  std::uint32_t HeldNumber;
  const KeyMapEntry* OnceBefore;
};

// How far the event got on the roads every event may take, and which of the
// record's parts below it wrote: the one part every event writes whole, in a
// single store, before anything else. A ring slot keeps an older event's
// values in the parts this one did not reach.
struct PressSteps {
  bool Learned;     // handed to the dialog learning from the remote: nothing ran
  FrontStep Front;  // Pushed events: what the program in front did
  TapStep Tap;      // what this event did with its button's tap
  NoteStep Note;    // of the last activation
  bool LetUp;       // a set change of this event let keys up (LetUp)
  std::uint8_t Unused[3];
};
static_assert(sizeof(PressSteps) == 8, "cleared in one store");

// A press record's fields say only what its event reached: Feeds and Feed
// are written for Pushed events alone, and a ring slot keeps an older
// event's values in the others.
struct PressRecord {
  std::uint32_t Button;  // as the host passed them
  std::uint32_t Event;
  PressSteps Steps;
  std::uint32_t Tick;    // the tick count HandleKey read
  std::uint32_t Result;  // what the host was told
  FocusRecord Front;     // with Steps.Front Changed or SameProgram: the choice, before the sequences
  std::uint32_t Feeds;   // sequence maps fed, 0 to 2 (Pushed events)
  SequenceFeedRecord Feed[2];
  const ControlSet* KeySet;  // asked first by the key-map stage; null when it was not reached
  ActionRecord Actions[PressSlotCount];
  const ControlSet* NoteSet;  // with a Steps.Note of Off, FullScreen or Shown: the set that became active
  TimingRecord Timing;
  KeysLetUp LetUp;  // with Steps.LetUp

  // The sequence maps this event fed: 0 to 2, none but for a Pushed event
  // that was not learned.
  std::uint32_t MapsFed() const {
    return !Steps.Learned && (Event & 0xFFFF) == EventPushed ? (Feeds < 2 ? Feeds : 2) : 0;
  }
};

// The last RecentPressCount events, in a ring: event n (counted from 1) is
// in slot n % RecentPressCount. A power of two, so that the slot follows
// from the count with a mask and the count may wrap; more than the
// configuration dialog shows, which is 20.
constexpr std::uint32_t RecentPressCount = 32;
static_assert((RecentPressCount & (RecentPressCount - 1)) == 0, "the slot is the count masked");
struct PressHistory {
  std::uint32_t Recorded;   // events recorded since the library loaded
  std::uint32_t Forgotten;  // the events up to this number are not told any more
  PressRecord Records[RecentPressCount];
};
extern PressHistory RecentPresses;

// The record `back` events before the newest (0: the newest), or null when
// that event is not told any more or the ring holds no such record.
const PressRecord* RecentPress(const PressHistory& history, std::uint32_t back);
// The record of the newest event still told, or null.
inline const PressRecord* LastPress() { return RecentPress(RecentPresses, 0); }

// The configuration the records point into is being replaced: nothing of
// it is told any more.
inline void ForgetPress() { RecentPresses.Forgotten = RecentPresses.Recorded; }

// Actions run directly (ExecuteAction and the others outside HandleKey) keep
// what they asked of the system here.
extern ActionRecord OutsideAction;

// The record of the press that holds the sets lock, or OutsidePress while a
// commit holds it: HandleKey sets it as it begins, and only the thread that
// holds the lock reads or writes it.
extern PressRecord* CurrentPress;
// What an activation outside a press tells, which nothing words.
extern PressRecord OutsidePress;
// Where an activation, a set change and the keys they let up are told: the
// record of the press being handled on this thread, else OutsidePress.
PressRecord& PressToTell();
