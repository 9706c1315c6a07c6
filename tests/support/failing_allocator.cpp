/*
 * Counts down a shared allowance in front of malloc, so that a test can let a chosen number of
 * allocations succeed and have the next ones refused. The forms of operator new ask Permit before
 * they take memory, while the deletes go straight to free.
 */
#include "tests/support/failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {
bool armed = false;
bool refused = false;
std::uint64_t remaining = 0;
std::uint64_t made = 0;

// True when this allocation may go ahead.
bool Permit() {
  if (!armed) return true;
  // A spent allowance stays spent until Disarm or a new FailAfter: after FailAfter(2) two
  // allocations pass, then the third and later ones are refused.
  if (remaining == 0) {
    refused = true;
    return false;
  }
  --remaining;
  ++made;
  return true;
}

// malloc(0) may return null, which the throwing form would report as a failure.
void* Allocate(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
}  // namespace

namespace FailingAllocator {
void FailAfter(std::uint64_t allowed) {
  remaining = allowed;
  made = 0;
  refused = false;
  armed = true;
}
void Disarm() { armed = false; }
std::uint64_t AllocationsSinceArmed() { return made; }
bool Refused() { return refused; }
}  // namespace FailingAllocator

void* operator new(std::size_t size) {
  void* p = Permit() ? Allocate(size) : nullptr;
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Permit() ? Allocate(size) : nullptr; }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Permit() ? Allocate(size) : nullptr; }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
