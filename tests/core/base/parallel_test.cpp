// Work split over threads: every item done exactly once whatever the split, and the thread count
// follows the processors the process is bound to.
#include "core/base/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "support/processors.h"

namespace cme {
namespace {

// Callbacks record the range, thread id or part they were handed, and the assertions compare those
// records with what was asked for. They are read once the call is back, so the tests depend on
// ParallelFor, OnThreads and ForEachPart finishing their callbacks before returning. The cases
// include zero items and more threads than items.
TEST(Parallel, RangesCoverTheItemsOnceOneForEachThread) {
  struct Case {
    std::size_t items, threads;
  };
  for (const Case c :
       {Case{0, 1}, Case{1, 1}, Case{2, 3}, Case{1000, 1}, Case{1000, 7}, Case{1001, 16}}) {
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    ParallelFor(c.items, c.threads, [&](std::size_t begin, std::size_t end) {
      const std::lock_guard<std::mutex> lock(mutex);
      ranges.emplace_back(begin, end);
    });
    // Threads append in whatever order they run, so the ranges are sorted before they are chained
    // end to begin.
    std::sort(ranges.begin(), ranges.end());
    // A thread without items still reports an empty range: 2 items on 3 threads must give three
    // entries, which is why begin may equal end below.
    ASSERT_EQ(ranges.size(), c.threads) << c.items << " items";
    std::size_t next = 0;
    for (const auto& [begin, end] : ranges) {
      EXPECT_EQ(begin, next) << c.items << " items on " << c.threads;
      EXPECT_LE(begin, end);
      next = end;
    }
    EXPECT_EQ(next, c.items) << c.items << " items on " << c.threads;
  }
}

TEST(Parallel, PartsRunOnThreadsOfTheirOwnWithTheFirstOnTheCaller) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::thread::id> ran(5);
  std::atomic<int> missed{0};
  const std::size_t started = OnThreads(
      ran.size(), [&](std::size_t k) { ran[k] = std::this_thread::get_id(); },
      [&](std::size_t) { ++missed; });
  // The last callback counts parts that got no thread, so a system short of threads still passes
  // as long as started and missed add up to 5.
  EXPECT_EQ(started + static_cast<std::size_t>(missed.load()), ran.size());
  EXPECT_EQ(ran[0], caller);
  // Stops at started because an entry nobody wrote holds the default id, which differs from the
  // caller and would prove nothing.
  for (std::size_t k = 1; k < started; ++k) EXPECT_NE(ran[k], caller);
}

TEST(Parallel, EachPartIsTakenOnceByOneOfTheThreads) {
  struct Case {
    std::size_t parts, threads;
  };
  for (const Case c : {Case{0, 1}, Case{1, 4}, Case{3, 1}, Case{100, 3}, Case{1000, 16}}) {
    std::vector<std::atomic<int>> taken(c.parts);
    std::vector<std::thread::id> threadOf(c.threads);
    std::atomic<bool> sameThread{true};
    ForEachPart(c.parts, c.threads, [&](std::size_t t, std::size_t k) {
      ++taken[k];
      // Thread number t is always the same thread.
      if (threadOf[t] == std::thread::id{}) threadOf[t] = std::this_thread::get_id();
      if (threadOf[t] != std::this_thread::get_id()) sameThread = false;
    });
    // Exactly 1 rules out both a skipped part and one taken twice; the counters are atomic so that
    // a double take from two threads would be counted.
    for (std::size_t k = 0; k < c.parts; ++k) EXPECT_EQ(taken[k], 1) << "part " << k;
    EXPECT_TRUE(sameThread) << c.parts << " parts on " << c.threads;
  }
}

#ifdef __linux__
TEST(Parallel, ThreadCountIsTheAffinityMasks) {
  test::Processors processors;
  ASSERT_TRUE(test::ReadProcessors(processors));
  const cpu_set_t &all = processors.all, &one = processors.one;
  EXPECT_EQ(AvailableThreads(), static_cast<std::size_t>(CPU_COUNT(&all)));
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const std::size_t bound = AvailableThreads();
  const std::size_t forMany = ThreadsFor(1'000'000, 1);
  // The full mask is put back before the results are checked, so a failed expectation cannot leave
  // later tests bound to one processor.
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(bound, 1u);
  EXPECT_EQ(forMany, 1u);
}
#endif

}  // namespace
}  // namespace cme
