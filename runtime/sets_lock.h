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
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/desktop.h"

class SetsLock {
 public:
  SetsLock() {
    const std::uint32_t self = Desktop::CurrentThreadId();
    if (Owner.load(std::memory_order_relaxed) == self) return;  // held beneath: Taken stays false
    Desktop::AcquireSetsLock();
    Owner.store(self, std::memory_order_relaxed);
    Taken = true;
  }
  ~SetsLock() {
    if (!Taken) return;
    Owner.store(0, std::memory_order_relaxed);
    Desktop::ReleaseSetsLock();
  }
  SetsLock(const SetsLock&) = delete;
  SetsLock& operator=(const SetsLock&) = delete;

  // Whether the calling thread holds it: a press is being handled beneath
  // the caller, whose sets must then stay where they are.
  static bool HeldHere() { return Owner.load(std::memory_order_relaxed) == Desktop::CurrentThreadId(); }

 private:
  // The thread that holds the lock, 0 for none. Only the holder writes its
  // own id here, so a thread reads that id back exactly while it holds the
  // lock, and a relaxed read is enough.
  static inline std::atomic<std::uint32_t> Owner{0};
  bool Taken = false;
};
