// How HandleKey decided the last button event, kept so that a tool can show
// the user why a press did what it did (plugin/press_explanation.h words it).
//
// Written during the press with a few plain stores into fixed storage:
// nothing is allocated or formatted, and the host sees nothing of it. Only
// what the configuration cannot tell afterwards is stored (the sets asked,
// what the sequences held before the push, what the system answered); which
// entry is enabled and what an action does are read from LiveSets when the
// record is worded, which no press changes.
#pragma once

#include <cstdint>

#include "model/control_set.h"
#include "runtime/desktop.h"
#include "runtime/keyboard.h"

// Where an action of the press ran: each stage step runs at most one action
// (a defer chain ends in one), so each has its own record. `Outside` takes
// actions run directly, not by HandleKey.
enum class PressSlot : std::uint8_t { ActiveSequence, DefaultSequence, FirstEntry, SecondEntry, Outside };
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
  Changed,      // another program: `Focus` tells the choice
};

struct FrontRecord {
  FrontStep Step;
  FocusRecord Focus;
};

// What one action asked of the system and what it answered. Only the fields
// of the action's own type are written.
struct ActionRecord {
  bool CallSucceeded;      // RunProgram: the shell; WindowMessage: the post
  Desktop::Window Window;  // WindowMessage: the window chosen, 0 for none
  KeyInputOutcome Keys;    // UseKeyboard
  DeferRecord Defer;       // DeferTo
  FocusRecord Focus;       // ActivateByFocus
};

// One sequence map fed with the push.
struct SequenceFeedRecord {
  static constexpr std::uint32_t MaxAttempts = 8;
  const ControlSet* Set;
  std::uint32_t PreviousTick;  // the map's LastTick before the push
  MatchResult Result;
  const Sequence* Completed;
  // The sequences holding a progress flag before the push: how many, and
  // the first of them in no particular order (an indexed map keeps them in
  // a list; the others are walked).
  std::uint32_t AttemptsBefore;
  const Sequence* Before[MaxAttempts];
};

struct PressRecord {
  std::uint32_t Number;  // events recorded since the library loaded; 0: none to tell
  std::uint32_t Button;  // as the host passed them
  std::uint32_t Event;
  bool Learned;         // handed to the dialog learning from the remote: nothing ran
  std::uint32_t Tick;   // read for a Pushed event
  FrontRecord Front;    // before the sequences
  std::uint32_t Feeds;  // sequence maps fed, 0 to 2 (Pushed events)
  SequenceFeedRecord Feed[2];
  const ControlSet* KeySet;  // asked first by the key-map stage; null when it was not reached
  std::uint32_t Result;      // what the host was told
  ActionRecord Actions[PressSlotCount];
};

extern PressRecord LastPress;

// The configuration the record points into is being replaced: nothing of
// it is told any more.
inline void ForgetPress() { LastPress.Number = 0; }
