/*
 * Holds a per-thread pointer to the progress that loads report to; a scope swaps its own in and
 * puts the previous one back, so scopes nest, and without one a report just returns true.
 */
#include "formats/load_progress.h"

namespace cme {

namespace {
thread_local LoadProgress* current = nullptr;
}

ScopedLoadProgress::ScopedLoadProgress(LoadProgress* progress) : previous_(current) {
  current = progress;
}

ScopedLoadProgress::~ScopedLoadProgress() { current = previous_; }

bool ReportLoadProgress(std::uint64_t done, std::uint64_t total) {
  if (current == nullptr) return true;
  current->total.store(total, std::memory_order_relaxed);
  current->done.store(done, std::memory_order_relaxed);
  return !LoadCancelled();
}

bool LoadCancelled() {
  return current != nullptr && current->cancel.load(std::memory_order_relaxed);
}

}  // namespace cme
