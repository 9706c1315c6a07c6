// A text buffer filled with guard bytes, to catch writes past the size a
// function was given.
#pragma once

#include <cstddef>
#include <cstring>

template <std::size_t Capacity>
struct GuardedBuffer {
  static constexpr char Guard = '#';
  char Bytes[Capacity];

  GuardedBuffer() { std::memset(Bytes, Guard, sizeof(Bytes)); }
  // The position of the first changed byte from `size` on, or Capacity when none changed.
  std::size_t FirstOverrun(std::size_t size) const {
    for (std::size_t i = size; i < Capacity; ++i) {
      if (Bytes[i] != Guard) return i;
    }
    return Capacity;
  }
  bool GuardIntact(std::size_t size) const { return FirstOverrun(size) == Capacity; }
};
