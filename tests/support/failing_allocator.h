// Replaces the global allocation functions of a test binary so that a test
// can make the n-th allocation fail. Link failing_allocator.cpp into one
// test executable only: it takes over operator new for the whole binary.
#pragma once

#include <cstdint>

namespace FailingAllocator {

// The allocation after `allowed` more successful ones fails: the nothrow
// forms return null, the throwing forms throw std::bad_alloc.
void FailAfter(std::uint64_t allowed);
void Disarm();
// Allocations made since the last FailAfter (successful ones only).
std::uint64_t AllocationsSinceArmed();
// Whether an allocation was refused since the last FailAfter.
bool Refused();

}  // namespace FailingAllocator
