// Replaces the global allocation functions of a test or benchmark binary, so
// that it can count allocations and make the n-th one fail. Link
// test_allocator.cpp into a binary only where that is wanted: it takes over
// every form of operator new and delete for the whole binary.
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

namespace CountingAllocator {

// Counting starts from zero at Start and stops at Stop; Count reads it.
void Start();
void Stop();
std::uint64_t Count();
// Every allocation since the binary started.
std::uint64_t Total();

}  // namespace CountingAllocator
