// Button codes and button events as the remote-control host reports them.
#pragma once

#include <cstdint>

using ButtonCode = std::uint8_t;   // 0 to 59
using ButtonEvent = std::uint8_t;  // Released, Pushed or Held

constexpr ButtonEvent EventReleased = 0;
constexpr ButtonEvent EventPushed = 1;
constexpr ButtonEvent EventHeld = 2;

constexpr int ButtonCount = 60;
constexpr int EventCount = 3;
constexpr int KeyMapSize = ButtonCount * EventCount;  // 180 entries, button-major
