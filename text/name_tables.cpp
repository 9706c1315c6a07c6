/*
 * Holds the display names as constant tables that other code indexes directly with a stored value
 * or code, so the order of the entries is as binding as their number. Buttons and events share one
 * table, which is reached through three pointers to its sections. The suppress modes are the
 * exception to direct indexing: SuppressPosition and SuppressOfPosition convert between the mode
 * and its place in the list, and both fall back to the first place for values they do not know.
 */
#include "text/name_tables.h"

#include <iterator>

// Each table is checked against its count: an entry missing or one too many
// does not compile.

// clang-format off
const char* const ButtonAndEventNames[] = {
    // Long names, by button code.
    "Number 0", "Number 1", "Number 2", "Number 3", "Number 4",                      // 0
    "Number 5", "Number 6", "Number 7", "Number 8", "Number 9",                      // 5
    "Hand", "Left Click", "Right Click", "Left D. Click", "Right D. Click",           // 10
    "DirPad Right", "DirPad Up", "DirPad Left", "DirPad Down", "DirPad UR",          // 15
    "DirPad DR", "DirPad UL", "DirPad DL", "Channel Up", "Channel Down",             // 20
    "Volume Up", "Volume Down", "Mute", "DVD Menu", "Check Mark",                    // 25
    "Up", "Down", "Left", "Right", "OK",                                             // 30
    "Fast Forward", "Rewind", "Play", "Pause", "Stop",                               // 35
    "Record", "Stopwatch", "A", "B", "C",                                            // 40
    "D", "E", "F", "Resize", "Web (RW1)",                                            // 45
    "Help (RW2)", "Info (RW2)", "Power", "Book (RW1)", "ATI (RW2+)",                 // 50
    "TV", "TV-2 (RW2+)", "FM (RW2+)", "DVD", "Guide (RW2+)",                         // 55
    // Short names, by button code.
    "0", "1", "2", "3", "4",                                                         // 0
    "5", "6", "7", "8", "9",                                                         // 5
    "Hand", "LClk", "RClk", "LDClk", "RDClk",                                        // 10
    "DPR", "DPU", "DPL", "DPD", "DPUR",                                              // 15
    "DPDR", "DPUL", "DPDL", "Chan+", "Chan-",                                        // 20
    "Vol+", "Vol-", "Mute", "Menu", "Check",                                         // 25
    "Up", "Down", "Left", "Right", "OK",                                             // 30
    "FF", "RW", "Play", "Pause", "Stop",                                             // 35
    "Rec", "Watch", "A", "B", "C",                                                   // 40
    "D", "E", "F", "Resiz", "Web",                                                   // 45
    "Help", "Info", "Power", "Book", "ATI",                                          // 50
    "TV", "TV-2", "FM", "DVD", "Guide",                                              // 55
    // Event names.
    "Released", "Pushed", "Held",
};
// clang-format on
static_assert(std::size(ButtonAndEventNames) == ButtonAndEventNameCount,
              "ButtonAndEventNames: one entry for each of ButtonAndEventNameCount");
// After the table, whose size they need: constant, set before any code runs.
const char* const* const ButtonNames = ButtonAndEventNames;
// The short names start where the 60 long ones end. Button code 11 is therefore "Left Click" at
// entry 11 and "LClk" at entry 71, and a new button needs a name at the same place in both
// sections.
const char* const* const ButtonShortNames = ButtonAndEventNames + ButtonCount;
// The event names follow both button sections, from entry 120 on: index 0 is "Released", 1 is
// "Pushed" and 2 is "Held". That is the order of the stored values, not the order in which events
// are told to the user.
const char* const* const EventNames = ButtonAndEventNames + 2 * ButtonCount;

// clang-format off

const char* const KeyNames[] = {
    // 0x00
    nullptr, "Left Mouse Button", "Right Mouse Button", "Control-Break Processing",
    "Middle Mouse Button", "X1 Mouse Button", "X2 Mouse Button", nullptr,
    "Backspace", "Tab", nullptr, nullptr, "Clear", "Enter", nullptr, nullptr,
    // 0x10
    "Shift", "Control", "Alt", "Pause", "Caps Lock", "IME Hangul", nullptr, "IME Junja",
    "IME Final", "IME Kanji", nullptr, "Escape", "IME Convert", "IME Nonconvert", "IME Accept",
    "IME Mode Change",
    // 0x20
    "Spacebar", "Page Up", "Page Down", "End", "Home", "Left Arrow", "Up Arrow", "Right Arrow",
    "Down Arrow", "Select", "Print", "Execute", "Print Screen", "Insert", "Delete", "Help",
    // 0x30
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0x40
    nullptr, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    // 0x50
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Left Windows Key", "Right Windows Key",
    "Applications Key", nullptr, "Sleep",
    // 0x60
    "Number Pad 0", "Number Pad 1", "Number Pad 2", "Number Pad 3", "Number Pad 4", "Number Pad 5",
    "Number Pad 6", "Number Pad 7", "Number Pad 8", "Number Pad 9", "Number Pad *", "Number Pad +",
    "Separator", "Number Pad -", "Number Pad .", "Number Pad /",
    // 0x70
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16",
    // 0x80
    "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
    // 0x90
    "Num Lock", "Scroll Lock", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xA0
    "Left Shift", "Right Shift", "Left Control", "Right Control", "Left Alt", "Right Alt", "Browser Back",
    "Browser Forward", "Browser Refresh", "Browser Stop", "Browser Search", "Browser Favorites",
    "Browser Home", "Volume Mute", "Volume Down", "Volume Up",
    // 0xB0
    "Next Track", "Previous Track", "Stop Media", "Play/Pause Media", "Start Mail", "Select Media",
    "Start Application 1", "Start Application 2", nullptr, nullptr, "Semicolon", "Equals", "Comma", "Minus",
    "Period", "Forward Slash",
    // 0xC0
    "Tick", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr,
    // 0xD0
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Open Brace", "Back Slash", "Close Brace", "Apostrophe", nullptr,
    // 0xE0
    nullptr, nullptr, nullptr, nullptr, nullptr, "IME Process", nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xF0
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Attn", "CrSel", "ExSel", "Erase EOF", "Play", "Zoom",
    nullptr, "PA1", "Clear", nullptr,
};
// clang-format on
static_assert(std::size(KeyNames) == KeyNameCount, "KeyNames: one entry for each of KeyNameCount");

// DescribeKeyboard opens its sentence with these, as in "Press Shift+H.", so each has to read well
// directly before a key name. It compares the stroke with KeyStrokeCount before indexing, because
// a stored value can lie beyond the table.
const char* const KeyStrokeNames[] = {"Press", "Hold down", "Let up"};
static_assert(std::size(KeyStrokeNames) == KeyStrokeCount, "KeyStrokeNames: one entry for each of KeyStrokeCount");

// The position is the numeric value of the Windows command noted beside each name, running without
// gaps from SW_HIDE at 0 to SW_FORCEMINIMIZE at 11. Sorting the list for display would make a
// selection store a different command: "Minimize" has to stay at 6, for example.
const char* const ShowStateNames[] = {
    "Hide",                                      // SW_HIDE
    "Normal",                                    // SW_SHOWNORMAL
    "Minimize and activate",                     // SW_SHOWMINIMIZED
    "Maximize",                                  // SW_SHOWMAXIMIZED
    "Show but don't activate",                   // SW_SHOWNOACTIVATE
    "Show and activate",                         // SW_SHOW
    "Minimize",                                  // SW_MINIMIZE
    "Minimize but don't activate",               // SW_SHOWMINNOACTIVE
    "Show in current state but don't activate",  // SW_SHOWNA
    "Restore",                                   // SW_RESTORE
    "Show in default state",                     // SW_SHOWDEFAULT
    "Force minimize",                            // SW_FORCEMINIMIZE
};
// The count is what gets checked here; two names exchanged would still compile, so the order has
// to be kept by hand.
static_assert(std::size(ShowStateNames) == ShowCommandCount, "ShowStateNames: one entry for each of ShowCommandCount");

// Names for choosing a mode. DescribeControlSet has its own wording for the same modes, so a
// change here does not reach the descriptions, and a new mode needs text in both places.
const char* const ControlSetModeNames[] = {"Activate", "Defer to", "Activate based on focus"};
// PassesOn in the button descriptions uses the same count to tell known modes from unknown ones.
static_assert(std::size(ControlSetModeNames) == ControlSetModeCount,
              "ControlSetModeNames: one entry for each of ControlSetModeCount");

// Index 0 is the window that has the focus, index 1 the one that decided the last activation of a
// control set.
const char* const WindowTargetNames[] = {"Window with focus", "Window that determined last control set activation"};
static_assert(std::size(WindowTargetNames) == WindowTargetCount,
              "WindowTargetNames: one entry for each of WindowTargetCount");

// The order follows the stored action type, from "No Action" at 0 to "Window Message" at 5.
// ComposeActionDescription switches on the type and does not read this table, so a new type needs
// a name here and a case there.
const char* const ActionTypeNames[] = {"No Action", "Run Program", "Use Keyboard",
                                       "Use Mouse", "Control Set", "Window Message"};
static_assert(std::size(ActionTypeNames) == ActionTypeCount, "ActionTypeNames: one entry for each of ActionTypeCount");

// Listed by position, from never suppressing to suppressing soonest. Moving a line means changing
// the numbers in SuppressPosition and SuppressOfPosition to match, since those two tie each
// position to its mode.
const char* const SuppressModeNames[] = {
    "Never",
    "When a sequence is completed",
    "When part of a sequence is matched",
};
static_assert(std::size(SuppressModeNames) == SuppressModeCount, "SuppressModeNames: one entry for each mode");

// The position is the stored rule itself, so there is no pair of conversion functions as for the
// suppress modes, and reordering the names would change what a selection means.
const char* const NoMatchRuleNames[] = {"Use the default set", "Keep the active set"};
static_assert(std::size(NoMatchRuleNames) == NoMatchRuleCount, "NoMatchRuleNames: one entry for each rule");

// The inverse of SuppressOfPosition for the three named modes: OnPartial gives 2, and 2 gives
// OnPartial again. Any other stored value, say 7, gives 0 and comes back as Never, so it does not
// survive the round trip.
int SuppressPosition(SuppressMode mode) {
  // Without a default label, a compiler that warns about unhandled enumerators can point here when
  // a mode is added.
  switch (mode) {
    case SuppressMode::Never:
      return 0;
    case SuppressMode::OnComplete:
      return 1;
    case SuppressMode::OnPartial:
      return 2;
  }
  return 0;  // a value only a file holds
}

// Accepts any integer, including the -1 that Windows lists report when nothing is selected; that
// becomes Never.
SuppressMode SuppressOfPosition(int position) {
  switch (position) {
    case 1:
      return SuppressMode::OnComplete;
    case 2:
      return SuppressMode::OnPartial;
    // Position 0 arrives here too, so the first entry of the list and every position outside it
    // share one result.
    default:
      return SuppressMode::Never;
  }
}
