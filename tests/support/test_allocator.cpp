/*
 * Sends each replaced form of operator new through Permit, which counts the request and decides
 * whether it may reach malloc. The throwing forms turn a null result into std::bad_alloc, while
 * the nothrow forms hand it back. Plain and over-aligned blocks are laid out differently, so the
 * aligned deletes go through ReleaseAligned and the others straight to free. Refusing and counting
 * are switched separately but see the same stream of requests.
 */
#include "tests/support/test_allocator.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
// Constant initialisers make these ready before any static constructor can allocate.
bool armed = false;
bool refused = false;
std::uint64_t remaining = 0;
std::uint64_t made = 0;
bool counting = false;
std::uint64_t counted = 0;
std::uint64_t total = 0;

// Counts the allocation; false when it is the one to refuse.
bool Permit() {
  // Raised before the refusal check, so total and counted include refused requests, while made
  // holds only permitted ones.
  ++total;
  if (counting) ++counted;
  if (!armed) return true;
  // After FailAfter(2), remaining falls from 2 to 0 over two requests and the third is refused.
  // Nothing is disarmed here, so later requests are refused too, until Disarm or another
  // FailAfter.
  if (remaining == 0) {
    refused = true;
    return false;
  }
  --remaining;
  ++made;
  return true;
}

// malloc(0) may return null, which would look like a refusal, so a size of zero asks for one byte.
void* Allocate(std::size_t size) { return Permit() ? std::malloc(size == 0 ? 1 : size) : nullptr; }

// Over-aligned blocks keep the pointer malloc gave just before the block, so
// that every aligned form of delete can hand it back.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (!Permit()) return nullptr;
  const std::size_t align = static_cast<std::size_t>(alignment);
  void* raw = std::malloc(size + align + sizeof(void*));
  if (raw == nullptr) return nullptr;
  // Rounds up to the alignment, a power of two, after leaving room for the saved pointer. With
  // 8-byte pointers, raw 0x1010 and alignment 64 give 0x1057, masked to 0x1040; the pointer then
  // sits at 0x1038, still inside the allocation.
  std::uintptr_t block = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(align - 1);
  reinterpret_cast<void**>(block)[-1] = raw;
  return reinterpret_cast<void*>(block);
}

// Deleting null is allowed, and there is no saved pointer in front of it to read.
void ReleaseAligned(void* p) {
  if (p != nullptr) std::free(static_cast<void**>(p)[-1]);
}

void* OrThrow(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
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

namespace CountingAllocator {
void Start() {
  counted = 0;
  counting = true;
}
void Stop() { counting = false; }
std::uint64_t Count() { return counted; }
std::uint64_t Total() { return total; }
}  // namespace CountingAllocator

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { ReleaseAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { ReleaseAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { ReleaseAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { ReleaseAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { ReleaseAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { ReleaseAligned(p); }
