/*
 * Serves large requests on Linux from blocks aligned to huge pages and the rest from operator new.
 * The byte count alone tells both functions which source applies, so a block must be freed with
 * the size it was requested with.
 */
#include "core/base/large_arrays.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace cme {

#if defined(__linux__)
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLarge = std::size_t{4} << 20;

}  // namespace
#endif

void* AllocateLargeArray(std::size_t bytes) {
#if defined(__linux__)
  if (bytes >= kLarge) {
    // Rounded up to whole huge pages: 5 MiB becomes 6 MiB.
    const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, size);
    if (!p) throw std::bad_alloc();
    madvise(p, size, MADV_HUGEPAGE);  // a hint: without huge pages the array has small ones
    return p;
  }
#endif
  return ::operator new(bytes);
}

void FreeLargeArray(void* p, std::size_t bytes) noexcept {
#if defined(__linux__)
  if (bytes >= kLarge) {
    std::free(p);
    return;
  }
#else
  (void)bytes;
#endif
  ::operator delete(p);
}

}  // namespace cme
