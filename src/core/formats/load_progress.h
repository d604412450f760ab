// How far a model load has got, for a caller that shows it while another thread reads, and the
// caller's request to stop: the reader reports the bytes of the file read so far, and ends the
// load early (as a read that failed) at its next report once a stop is asked for.
#pragma once

#include <atomic>
#include <cstdint>

namespace cme {

struct LoadProgress {
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> total{0};
  std::atomic<bool> cancel{false};
  // The share read, 0..1 (0 before the reader has said anything).
  double fraction() const {
    const std::uint64_t t = total.load(std::memory_order_relaxed);
    const std::uint64_t d = done.load(std::memory_order_relaxed);
    return t == 0 ? 0.0 : static_cast<double>(d < t ? d : t) / static_cast<double>(t);
  }
};

// The progress the loads on this thread report to, set for the length of one load.
class ScopedLoadProgress {
 public:
  explicit ScopedLoadProgress(LoadProgress* progress);
  ~ScopedLoadProgress();
  ScopedLoadProgress(const ScopedLoadProgress&) = delete;
  ScopedLoadProgress& operator=(const ScopedLoadProgress&) = delete;

 private:
  LoadProgress* previous_;
};

// For as long as it lives, the reports on this thread fill the part of the bar from `from` to
// `to` (shares of the part the enclosing stage fills, 0..1), and once a total is known it stays:
// a read in two steps (inflating, then reading), or a second reader that goes on from where the
// first one got, so that the bar never goes back.
class ScopedLoadStage {
 public:
  ScopedLoadStage(double from, double to);
  ~ScopedLoadStage();
  ScopedLoadStage(const ScopedLoadStage&) = delete;
  ScopedLoadStage& operator=(const ScopedLoadStage&) = delete;

 private:
  double from_, to_;  // the enclosing stage's
};

// Called by the readers: `done` of `total` bytes are read. False when the load is to stop.
bool ReportLoadProgress(std::uint64_t done, std::uint64_t total);
// Whether the load on this thread is asked to stop.
bool LoadCancelled();
// The progress the loads on this thread report to (null when none), for the threads a reader
// starts to share it through their own ScopedLoadProgress.
LoadProgress* CurrentLoadProgress();

}  // namespace cme
