// Replaces the global allocation functions of one test binary to count
// allocations. Link counting_allocator.cpp into one executable only.
#pragma once

#include <cstdint>

namespace CountingAllocator {

// Counting starts from zero at Start and stops at Stop; Count reads it.
void Start();
void Stop();
std::uint64_t Count();

}  // namespace CountingAllocator
