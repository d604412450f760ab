#include "formats/load_progress.h"

namespace cme {

namespace {
thread_local LoadProgress* current = nullptr;
}

ScopedLoadProgress::ScopedLoadProgress(LoadProgress* progress) : previous_(current) {
  current = progress;
}

ScopedLoadProgress::~ScopedLoadProgress() { current = previous_; }

void ReportLoadProgress(std::uint64_t done, std::uint64_t total) {
  if (current == nullptr) return;
  current->total.store(total, std::memory_order_relaxed);
  current->done.store(done, std::memory_order_relaxed);
}

}  // namespace cme
