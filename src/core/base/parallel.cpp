/*
 * Counts the processors open to this process from its affinity mask, falling back to the
 * hardware's count where the mask cannot be had.
 */
#include "core/base/parallel.h"

#ifdef __linux__
#include <sched.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <bit>
#include <cstdint>

namespace cme {

std::size_t AvailableThreads() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return std::max<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&set)), 1);
  }
#elif defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    // Each set bit of the mask is one processor, so 0b1011 gives 3.
    return static_cast<std::size_t>(std::popcount(static_cast<std::uintptr_t>(process)));
  }
#endif
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace cme
