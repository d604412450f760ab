#include "bin/cli/batch_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cme::cli {

namespace {

// For the tests: with CME_TEST_BATCH_MEETING=N in the environment, each of the first N jobs
// waits before it starts until N jobs have come, which they only do when N run at once. A job
// that waits in vain fails, saying so.
class TestMeeting {
 public:
  TestMeeting() {
    const char* count = std::getenv("CME_TEST_BATCH_MEETING");
    if (count) expected_ = std::strtoul(count, nullptr, 10);
  }
  // True when the job may go on.
  bool meet(std::ostream& messages) {
    if (expected_ == 0) return true;
    std::unique_lock<std::mutex> lock(mutex_);
    if (arrived_ >= expected_) return true;
    ++arrived_;
    all_.notify_all();
    if (all_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= expected_; }))
      return true;
    messages << "corvanta-model: " << expected_ << " jobs never ran at once\n";
    return false;
  }

 private:
  std::size_t expected_ = 0, arrived_ = 0;
  std::mutex mutex_;
  std::condition_variable all_;
};

}  // namespace

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(2) != 0;
#else
  return ::isatty(2) != 0;
#endif
}

std::size_t RunBatch(std::size_t count, int threads, const BatchJob& job, std::ostream& err,
                     bool progress) {
  struct Outcome {
    std::string messages;
    bool ok = false;
    bool done = false;
  };
  std::vector<Outcome> outcomes(count);
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t doneCount = 0;
  std::atomic<std::size_t> next{0};
  TestMeeting meeting;

  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      std::ostringstream messages;
      const bool ok = meeting.meet(messages) && job(i, messages);
      {
        const std::lock_guard<std::mutex> lock(mutex);
        outcomes[i] = {messages.str(), ok, true};
        ++doneCount;
      }
      finished.notify_one();
    }
  };
  std::vector<std::thread> workers;
  const std::size_t wanted =
      std::min<std::size_t>(std::max(threads, 1), std::max<std::size_t>(count, 1));
  for (std::size_t t = 0; t < wanted; ++t) workers.emplace_back(work);

  // This thread prints: each file's messages once those before it are out, and the count.
  std::size_t printed = 0, failed = 0, shown = static_cast<std::size_t>(-1);
  auto showProgress = [&](std::size_t done) {
    if (!progress || done == shown) return;
    err << "\r\x1b[K" << done << " of " << count << " files done" << std::flush;
    shown = done;
  };
  showProgress(0);
  std::unique_lock<std::mutex> lock(mutex);
  while (printed < count) {
    finished.wait(lock, [&] { return outcomes[printed].done || (progress && doneCount != shown); });
    bool cleared = false;
    for (; printed < count && outcomes[printed].done; ++printed) {
      Outcome& o = outcomes[printed];
      if (!o.ok) ++failed;
      if (o.messages.empty()) continue;
      if (progress && !cleared) err << "\r\x1b[K";
      cleared = true;
      shown = static_cast<std::size_t>(-1);
      err << o.messages;
      std::string().swap(o.messages);
    }
    showProgress(doneCount);
  }
  lock.unlock();
  for (std::thread& worker : workers) worker.join();
  if (progress) err << "\r\x1b[K" << std::flush;
  return failed;
}

}  // namespace cme::cli
