// A small limit on the size of files this process writes, for as long as the
// object lives: a write past it fails with EFBIG ("File too large"), as a
// write to a full disk fails. POSIX only.
#pragma once

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    // Ignored, the signal lets the write fail instead of ending the process.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    if (sigaction(SIGXFSZ, &ignore, &previous_) != 0) return;
    rlimit small = saved_;
    small.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    if (!active_) sigaction(SIGXFSZ, &previous_, nullptr);
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Active() const { return active_; }
  // The limit and the signal's handling as they were.
  void Lift() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &previous_, nullptr);
    active_ = false;
  }

 private:
  rlimit saved_ = {};
  struct sigaction previous_ = {};
  bool active_ = false;
};
