// The string and action records of the configuration file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "model/action.h"
#include "storage/config_stream.h"

// A new zero-terminated string the caller owns (release with ReleaseString),
// or absent for a length of 0 or less. A length longer than the rest of the
// file meets the end of the file and gives absent; memory running out fails
// the reader and gives absent.
char* ReadString(ConfigReader& file);
// Length then characters; an absent string is written as length 0.
bool WriteString(const char* text, ConfigWriter& file);

// Fills `action` from an action record: flags byte, type byte, payload. The
// action's old strings are released first. Fields past the end of the file
// keep their cleared values; the caller decides whether a cut-short record
// is kept. False only when the reader has failed.
bool ReadAction(Action& action, ConfigReader& file, std::uint8_t version);
bool WriteAction(const Action& action, ConfigWriter& file);

// The whole record of an action without strings, by type: flags, type and
// payload. 0 for RunProgram, whose strings make its size vary. A type newer
// than these has a record of flags and type alone (2): that is how an older
// build reads a type it does not know.
inline constexpr std::uint8_t FixedActionSizes[] = {2, 0, 5, 12, 7, 15};  // NoAction to WindowMessage
static_assert(std::size(FixedActionSizes) == ActionTypeCount, "every action type has its record size");
constexpr std::size_t FixedActionSize(std::uint8_t type) {
  return type < ActionTypeCount ? FixedActionSizes[type] : 2;  // unknown types carry no payload
}
constexpr std::size_t LongestFixedActionOf() {
  std::size_t longest = 2;
  for (std::uint8_t size : FixedActionSizes) longest = size > longest ? size : longest;
  return longest;
}
constexpr std::size_t LongestFixedAction = LongestFixedActionOf();

// The record of an action without strings straight from its bytes, all of
// which are there, into a constructed action that owns nothing. Inline, as
// the encoder below: a large file holds a few hundred thousand.
inline void DecodeFixedAction(Action& action, const std::uint8_t* at) {
  action.Flags = at[0];
  action.Type = static_cast<ActionType>(at[1]);
  const std::uint8_t* payload = at + 2;
  switch (action.Type) {
    case ActionType::UseKeyboard:
      action.Keys = {payload[0], payload[1], static_cast<KeyStroke>(payload[2])};
      break;
    case ActionType::UseMouse:
      for (int i = 0; i < 5; ++i) action.Mouse.MouseData[i] = LoadU16(payload + 2 * i);
      break;
    case ActionType::ControlSetAction:
      action.Set.SetIndex = static_cast<std::int32_t>(LoadU32(payload));
      action.Set.Mode = static_cast<ControlSetMode>(payload[4]);
      action.Set.DeferDepth = 0;
      break;
    case ActionType::WindowMessage:
      action.Window.Target = static_cast<WindowTarget>(payload[0]);
      action.Window.Message = LoadU32(payload + 1);
      action.Window.WParam = LoadU32(payload + 5);
      action.Window.LParam = static_cast<std::int32_t>(LoadU32(payload + 9));
      break;
    case ActionType::NoAction:
      break;
    case ActionType::RunProgram:  // never of fixed size
      break;
  }
  // The unknown types carry no payload.
}

// Writes the record of an action of fixed size into bytes that have room for it.
inline void EncodeFixedAction(const Action& action, std::uint8_t* at) {
  at[0] = action.Flags;
  at[1] = static_cast<std::uint8_t>(action.Type);
  std::uint8_t* payload = at + 2;
  switch (action.Type) {
    case ActionType::UseKeyboard:
      payload[0] = action.Keys.VirtualKey;
      payload[1] = action.Keys.Modifiers;
      payload[2] = static_cast<std::uint8_t>(action.Keys.Stroke);
      break;
    case ActionType::UseMouse:
      for (int i = 0; i < 5; ++i) StoreU16(payload + 2 * i, action.Mouse.MouseData[i]);
      break;
    case ActionType::ControlSetAction:
      StoreU32(payload, static_cast<std::uint32_t>(action.Set.SetIndex));
      payload[4] = static_cast<std::uint8_t>(action.Set.Mode);
      break;
    case ActionType::WindowMessage:
      payload[0] = static_cast<std::uint8_t>(action.Window.Target);
      StoreU32(payload + 1, action.Window.Message);
      StoreU32(payload + 5, action.Window.WParam);
      StoreU32(payload + 9, static_cast<std::uint32_t>(action.Window.LParam));
      break;
    case ActionType::NoAction:
      break;
    case ActionType::RunProgram:  // never of fixed size
      break;
  }
  // The unknown types carry no payload.
}
