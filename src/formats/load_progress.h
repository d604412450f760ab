// How far a model load has got, for a caller that shows it while another thread reads. The
// reader reports the bytes of the file read so far; nothing here stops or slows a load.
#pragma once

#include <atomic>
#include <cstdint>

namespace cme {

struct LoadProgress {
  std::atomic<std::uint64_t> done{0};
  std::atomic<std::uint64_t> total{0};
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

// Called by the readers: `done` of `total` bytes are read.
void ReportLoadProgress(std::uint64_t done, std::uint64_t total);

}  // namespace cme
