// Work split over the processors this process may run on. Threads are started for one piece of
// work and joined before it returns, so an idle program has no thread waiting for work; where a
// thread cannot be had, its part runs on the calling thread instead.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace cme {

// The processors this process may run on (its CPU affinity mask), at least 1. A process bound to
// a few processors gains nothing from more threads than those: they only wait for each other.
std::size_t AvailableThreads();

// The threads for `items` of work when each thread should have at least `perThread` of them:
// at most AvailableThreads() and `cap`, at least 1.
inline std::size_t ThreadsFor(std::size_t items, std::size_t perThread, std::size_t cap = 64) {
  return std::clamp<std::size_t>(items / std::max<std::size_t>(perThread, 1), 1,
                                 std::min(AvailableThreads(), cap));
}

// Calls fn(0) to fn(parts - 1), fn(0) on this thread and the others each on a thread of its own
// as far as threads can be had. Before fn(0) runs, missed(k) is called on this thread for each
// part k that got no thread (parts that wait for each other drop out of their barrier there).
// Returns when all are done, with the number of parts that ran (the missed ones are from there
// to parts - 1).
template <class Fn, class Missed>
std::size_t OnThreads(std::size_t parts, Fn&& fn, Missed&& missed) {
  std::vector<std::thread> running;
  std::size_t started = 1;
  if (parts > 1) {
    try {
      running.reserve(parts - 1);
      for (; started < parts; ++started) running.emplace_back(std::ref(fn), started);
    } catch (...) {  // no more threads to be had
    }
  }
  for (std::size_t k = started; k < parts; ++k) missed(k);
  if (parts > 0) fn(std::size_t{0});
  for (std::thread& t : running) t.join();
  return std::min(started, parts);
}

// Calls fn(0) to fn(parts - 1) as above; the parts that got no thread run on this one after it.
template <class Fn>
void OnThreads(std::size_t parts, Fn&& fn) {
  const std::size_t ran = OnThreads(parts, fn, [](std::size_t) {});
  for (std::size_t k = ran; k < parts; ++k) fn(k);
}

// Calls fn(begin, end) for `threads` consecutive ranges that together make [0, n), in parallel
// as OnThreads does; with one thread, fn(0, n) on this one.
template <class Fn>
void ParallelFor(std::size_t n, std::size_t threads, Fn&& fn) {
  threads = std::max<std::size_t>(threads, 1);
  OnThreads(threads, [&](std::size_t k) {
    fn(n / threads * k, k + 1 < threads ? n / threads * (k + 1) : n);
  });
}

// Calls fn(t, k) for each part k of [0, parts) on `threads` threads as OnThreads runs them, t
// being the number of the thread. Each thread takes the next part that none has taken yet, so a
// thread that the system holds up, or that meets the harder parts, leaves more to the others.
template <class Fn>
void ForEachPart(std::size_t parts, std::size_t threads, Fn&& fn) {
  std::atomic<std::size_t> next{0};
  OnThreads(std::max<std::size_t>(threads, 1), [&](std::size_t t) {
    for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < parts;) fn(t, k);
  });
}

}  // namespace cme
