// Display names of buttons, events, keys and the enumerated action settings.
// Every name is a constant string with static lifetime; nothing is translated.
// The tables are declared without their size: text/name_tables.cpp checks
// each against its count, so that a missing entry does not compile.
#pragma once

#include <cstdint>

#include "model/action.h"
#include "model/buttons.h"
#include "model/config_settings.h"
#include "model/sequence_map.h"

// One table of 123 names: the long button names at 0 to 59, the short button
// names at 60 to 119 and the event names at 120 to 122.
constexpr int ButtonAndEventNameCount = 2 * ButtonCount + EventCount;
extern const char* const ButtonAndEventNames[];

// Views into that table, indexed by ButtonCode and ButtonEvent. The short
// names are the vocabulary of sequence text: at most ButtonShortNameMax
// characters, no comma, no blank, unique even when letter case is ignored.
extern const char* const* const ButtonNames;
extern const char* const* const ButtonShortNames;
extern const char* const* const EventNames;
constexpr int ButtonShortNameMax = 5;

// Indexed by the virtual-key code; null for the 90 codes without a name of
// our own, which GetKeyName asks the system about.
constexpr int KeyNameCount = 256;
extern const char* const KeyNames[];

// Choice lists, each indexed by the stored value of the field it names, so a
// drop-down list's selection index is the value itself.
extern const char* const KeyStrokeNames[];       // KeyStrokeCount names
extern const char* const ShowStateNames[];       // ShowCommandCount, by Windows show-window command
extern const char* const ControlSetModeNames[];  // ControlSetModeCount
extern const char* const WindowTargetNames[];    // WindowTargetCount
extern const char* const ActionTypeNames[];      // ActionTypeCount

// The suppress modes as the set settings dialog lists them, by position: 0
// Never, 1 OnComplete, 2 OnPartial, which for these modes is the stored
// value. A stored value other than 1 or 2 shows as Never, and so does any
// other position.
extern const char* const SuppressModeNames[];  // SuppressModeCount
int SuppressPosition(SuppressMode mode);
SuppressMode SuppressOfPosition(int position);

// "When no program matches:" of the process map dialog, by NoMatchRule value,
// which is the list position.
extern const char* const NoMatchRuleNames[];  // NoMatchRuleCount
