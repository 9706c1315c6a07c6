// Builders for sequence maps in the matching tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/sequence_map.h"

// Appends an enabled sequence of `codes` (a UseMouse action, which owns nothing).
inline Sequence* AddSequence(SequenceMap& map, const std::vector<ButtonCode>& codes, bool enabled = true) {
  Sequence* sequence = map.Append();
  if (sequence == nullptr) return nullptr;
  if (!sequence->SetButtons(codes.data(), static_cast<std::uint32_t>(codes.size()))) return nullptr;
  sequence->Action.Reset(ActionType::UseMouse);
  sequence->Action.Flags = enabled ? ActionEnabled : 0;
  return sequence;
}

// A map of the given sequences, enabled, with `timeout`.
inline void BuildMap(SequenceMap& map, const std::vector<std::vector<ButtonCode>>& sequences,
                     std::uint32_t timeout = DefaultSequenceTimeout) {
  map.Timeout = timeout;
  for (const auto& codes : sequences) ASSERT_NE(AddSequence(map, codes), nullptr);
}

inline std::vector<std::uint8_t> Flags(const Sequence& sequence) {
  if (sequence.Progress == nullptr) return {};
  return std::vector<std::uint8_t>(sequence.Progress, sequence.Progress + sequence.Length - 1);
}
