// When a key-map entry runs, if not simply when its event arrives: flag bits
// of its Action beside ActionEnabled. A build that does not know them copies,
// reads and writes them unchanged and runs every entry as its event arrives.
//
// - On a Pushed entry, RunAtReleaseUnlessHeld: the push only holds the entry
//   as the button's pending tap; the button's Released runs it, unless a Held
//   came first (a long press runs the Held entry instead of both).
// - On a Held entry, RunOncePerPress: it runs at most once from one Pushed of
//   its button to the next; HeldToLetPass (0 to 3): how many Held events of
//   the press pass before it runs at all, so that a hold must last longer.
// On the other events, and on sequences, these bits mean nothing.
#pragma once

#include <cstdint>

#include "model/action.h"
#include "model/buttons.h"

constexpr std::uint8_t RunAtReleaseUnlessHeld = 0x02;  // bit 1, Pushed entries
constexpr std::uint8_t RunOncePerPress = 0x04;         // bit 2, Held entries
constexpr std::uint8_t HeldToLetPassMask = 0x18;       // bits 3 and 4, Held entries
constexpr int HeldToLetPassShift = 3;
constexpr int MaxHeldToLetPass = 3;

// Every bit that may change when an entry runs, whatever its event: a
// single test of this mask keeps entries without timing on today's path.
constexpr std::uint8_t EntryTimingBits = RunAtReleaseUnlessHeld | RunOncePerPress | HeldToLetPassMask;

// The bits that mean something on an entry of `event`.
constexpr std::uint8_t TimingBitsOf(ButtonEvent event) {
  return event == EventPushed ? RunAtReleaseUnlessHeld
         : event == EventHeld ? static_cast<std::uint8_t>(RunOncePerPress | HeldToLetPassMask)
                              : 0;
}

constexpr int HeldToLetPass(std::uint8_t flags) { return (flags & HeldToLetPassMask) >> HeldToLetPassShift; }
constexpr std::uint8_t WithHeldToLetPass(std::uint8_t flags, int count) {
  return static_cast<std::uint8_t>((flags & ~HeldToLetPassMask) | ((count << HeldToLetPassShift) & HeldToLetPassMask));
}
