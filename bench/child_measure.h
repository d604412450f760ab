// Measuring one piece of work in a child process of its own, so that its peak memory is its own
// and nothing it leaves behind reaches the next measurement.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace cme::bench {

// Runs `body` in a child and returns the `Measure` it gives (a plain struct with a `peakKiB`
// field), with the child's peak resident memory filled in; a value-initialised `Measure` when
// the child gives nothing back.
template <class Measure, class Body>
Measure InOneChild(const Body& body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Measure m = body();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    m.peakKiB = usage.ru_maxrss;
    if (write(fds[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Measure m{};
  if (read(fds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m = {};
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return m;
}

// Runs `body` `repeat` times, each in a child of its own, and returns the fastest run (its
// `seconds` field) with the highest peak memory among the runs it replaced; the result is ok
// (its `ok` field) only when every run was.
template <class Measure, class Body>
Measure FastestInChildren(int repeat, const Body& body) {
  Measure best{};
  bool allOk = true;
  for (int i = 0; i < repeat; ++i) {
    const Measure m = InOneChild<Measure>(body);
    allOk = allOk && m.ok;
    if (m.ok && (!best.ok || m.seconds < best.seconds)) {
      const long peak = std::max(best.peakKiB, m.peakKiB);
      best = m;
      best.peakKiB = peak;
    }
  }
  if (!allOk) best.ok = 0;
  return best;
}

}  // namespace cme::bench
