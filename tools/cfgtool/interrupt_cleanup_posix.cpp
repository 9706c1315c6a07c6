#include <signal.h>
#include <unistd.h>

#include "storage/config_save.h"
#include "tools/cfgtool/interrupt_cleanup.h"

namespace {

// SIGXFSZ too: a file size limit (ulimit -f) ends a save that passes it.
const int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// Only async-signal-safe calls: unlink, sigaction, raise.
void RemoveAndEnd(int signal) {
  if (const char* temporary = SaveTemporaryPath.load()) unlink(temporary);
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // Delivered as soon as this handler returns (the signal is blocked in it).
  raise(signal);
}

}  // namespace

void RemoveSaveTemporaryOnInterrupt() {
  struct sigaction handler = {};
  handler.sa_handler = RemoveAndEnd;
  sigemptyset(&handler.sa_mask);
  // One handler at a time: a second signal waits for the first removal.
  for (int signal : Signals) sigaddset(&handler.sa_mask, signal);
  for (int signal : Signals) {
    struct sigaction previous = {};
    // A signal ignored by whoever started cfgtool (nohup) stays ignored.
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &handler, nullptr);
  }
}
