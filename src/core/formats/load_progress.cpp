/*
 * Keeps, per thread, the progress object to report to and the stretch of the bar being filled. The
 * two scoped classes change these and put the old values back when destroyed, so nested ones must
 * end in reverse order. ReportLoadProgress maps its bytes onto the stretch.
 */
#include "core/formats/load_progress.h"

#include <algorithm>

namespace cme {

namespace {
// A new thread starts with null here and the full 0..1 stretch, whatever its parent had set.
thread_local LoadProgress* current = nullptr;
// The part of the bar the reports on this thread fill.
thread_local double stageFrom = 0;
thread_local double stageTo = 1;
}  // namespace

ScopedLoadProgress::ScopedLoadProgress(LoadProgress* progress) : previous_(current) {
  current = progress;
}

ScopedLoadProgress::~ScopedLoadProgress() { current = previous_; }

ScopedLoadStage::ScopedLoadStage(double from, double to) : from_(stageFrom), to_(stageTo) {
  // Nested inside 0.5..1, a stage of 0.5..1 becomes 0.75..1.
  stageFrom = from_ + std::clamp(from, 0.0, 1.0) * (to_ - from_);
  stageTo = from_ + std::clamp(to, 0.0, 1.0) * (to_ - from_);
}

ScopedLoadStage::~ScopedLoadStage() {
  stageFrom = from_;
  stageTo = to_;
}

bool ReportLoadProgress(std::uint64_t done, std::uint64_t total) {
  if (current == nullptr) return true;
  if (stageFrom == 0 && stageTo == 1) {
    current->total.store(total, std::memory_order_relaxed);
    current->done.store(done, std::memory_order_relaxed);
  } else {
    std::uint64_t whole = current->total.load(std::memory_order_relaxed);
    if (whole == 0) {
      whole = total;
      current->total.store(total, std::memory_order_relaxed);
    }
    const double share =
        total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    // With 200 as the kept total, 50 of 100 in stage 0.5..1 gives 0.75 and stores 150.
    const double at = stageFrom + share * (stageTo - stageFrom);
    current->done.store(static_cast<std::uint64_t>(at * static_cast<double>(whole)),
                        std::memory_order_relaxed);
  }
  return !LoadCancelled();
}

LoadProgress* CurrentLoadProgress() { return current; }

bool LoadCancelled() {
  return current != nullptr && current->cancel.load(std::memory_order_relaxed);
}

}  // namespace cme
