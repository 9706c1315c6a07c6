// The one lock around LiveSets: a press (HandleKey) holds it while it reads
// and runs the sets, and a commit while it swaps a new list in, so that a
// press on another thread never sees LiveSets half replaced. Held only for
// that: the commit's copy is made before, the old sets go after, and no
// file is written under it.
//
// A thread may take it again while it holds it: an action can pump the
// host's messages (the shell does while it starts a program), and a press
// the host dispatches then is handled inside the first. Inline, as it is
// taken on every press: a few instructions besides the system's lock.
// HandleKey takes it by hand (HeldBy, Take, Give), with the press beneath
// another on a road of its own, so that its own road keeps no flag.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/desktop.h"

class SetsLock {
 public:
  SetsLock() {
    const std::uint32_t self = Desktop::CurrentThreadId();
    if (HeldBy(self)) return;  // held beneath: Taken stays false
    Take(self);
    Taken = true;
  }
  ~SetsLock() {
    if (Taken) Give();
  }
  SetsLock(const SetsLock&) = delete;
  SetsLock& operator=(const SetsLock&) = delete;

  // Whether the calling thread holds it: a press is being handled beneath
  // the caller, whose sets must then stay where they are.
  static bool HeldHere() { return HeldBy(Desktop::CurrentThreadId()); }

  // Whether `thread` holds it; only the thread itself can ask for itself.
  static bool HeldBy(std::uint32_t thread) { return Owner.load(std::memory_order_relaxed) == thread; }
  // Takes it for `thread`, the calling one, which does not hold it yet.
  static void Take(std::uint32_t thread) {
    Desktop::AcquireSetsLock();
    Owner.store(thread, std::memory_order_relaxed);
  }
  // Gives back what Take took.
  static void Give() {
    Owner.store(0, std::memory_order_relaxed);
    Desktop::ReleaseSetsLock();
  }

 private:
  // The thread that holds the lock, 0 for none. Only the holder writes its
  // own id here, so a thread reads that id back exactly while it holds the
  // lock, and a relaxed read is enough.
  static inline std::atomic<std::uint32_t> Owner{0};
  bool Taken = false;
};
