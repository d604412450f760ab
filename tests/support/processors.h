// The processors a test may bind itself to, for tests that compare work done on one processor
// with the same work on all of them. Linux only: the choice goes through the affinity mask.
#pragma once

#ifdef __linux__
#include <sched.h>

namespace cme::test {

struct Processors {
  cpu_set_t all;  // the process's affinity mask
  cpu_set_t one;  // the first processor in it, alone
};

// Reads the process's affinity mask into `p`; false when it cannot be read.
inline bool ReadProcessors(Processors& p) {
  if (sched_getaffinity(0, sizeof p.all, &p.all) != 0) return false;
  int first = 0;
  while (!CPU_ISSET(first, &p.all)) ++first;
  CPU_ZERO(&p.one);
  CPU_SET(first, &p.one);
  return true;
}

}  // namespace cme::test

#endif
