// Long runs of text numbers read on several threads (Tokenizer::readRealsInParallel and
// readIntsInParallel).
#include <barrier>
#include <cstring>
#include <thread>

#include "formats/x_text_numbers.h"
#include "formats/x_tokenizer.h"

namespace cme::x {

using namespace text;

namespace {

constexpr std::size_t kMarkEvery = 256;
constexpr std::size_t kMinShare = std::size_t{1} << 20;

}  // namespace

template <class T>
std::size_t Tokenizer::inParallel(std::size_t want, std::size_t regionBytes, T* out) {
  run_.clear();
  if (encoding_ != Encoding::Text || peeked_ || failed_ || want < (std::size_t{1} << 16)) return 0;
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* start = b + pos_;
  const char* end = start + std::min(regionBytes, static_cast<std::size_t>(e - start));
  const std::size_t threads =
      std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 16,
                             static_cast<std::size_t>(end - start) / kMinShare});
  if (threads < 2) return 0;
  // Shares begin after a line feed, where no number can be cut in two.
  std::vector<const char*> bounds{start};
  for (std::size_t k = 1; k < threads; ++k) {
    const char* at = start + (end - start) / static_cast<std::ptrdiff_t>(threads) *
                                 static_cast<std::ptrdiff_t>(k);
    const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (!nl) break;
    const char* next = static_cast<const char*>(nl) + 1;
    if (next > bounds.back()) bounds.push_back(next);
  }
  const std::size_t shares = bounds.size();
  bounds.push_back(end);
  // The shares' values go into lists kept from one run to the next, whose memory is then
  // already mapped.
  auto& pool = [this]() -> std::vector<std::vector<T>>& {
    if constexpr (std::is_same_v<T, int>) {
      return intPool_;
    } else {
      return realPool_;
    }
  }();
  if (pool.size() < shares) pool.resize(shares);
  struct Share {
    std::vector<T>* valueList = nullptr;
    std::vector<const char*> marks;
    const char* after = nullptr;  // after its last value
    bool complete = false;        // it read up to the next share
  };
  std::vector<Share> parts(shares);
  for (std::size_t k = 0; k < shares; ++k) {
    parts[k].valueList = &pool[k];
    pool[k].clear();
  }
  const auto parse = [&](std::size_t k) {
    // Read into locals and published at the end: the shares' lists and records lie side by side
    // in memory, and threads writing next to each other would keep taking the same cache line
    // from another.
    Share s;
    std::vector<T> values;
    values.swap(*parts[k].valueList);
    try {
      values.reserve(static_cast<std::size_t>(bounds[k + 1] - bounds[k]) / 4 + 16);
      const char* p = bounds[k];
      s.after = p;
      T v;
      while (values.size() < want) {
        const char* q = runValue(p, e, bounds[k + 1], v);
        if (!q) {
          // Up to the next share's start there was only white space and separators.
          while (p < bounds[k + 1] &&
                 (kClass[static_cast<unsigned char>(*p)] == kSpaceChar || *p == ';' || *p == ',')) {
            ++p;
          }
          s.complete = p >= bounds[k + 1] && k + 1 < shares;
          break;
        }
        values.push_back(v);
        if (values.size() % kMarkEvery == 0) s.marks.push_back(q);
        s.after = q;
        p = q;
      }
    } catch (...) {  // out of memory: the single reads go on from the share before
      values.clear();
      s.marks.clear();
      s.complete = false;
      s.after = bounds[k];
    }
    s.valueList = parts[k].valueList;
    s.valueList->swap(values);
    parts[k] = std::move(s);
  };
  // Once every share is read, one thread picks the shares that count, in order up to the first
  // that did not reach the next one; then each thread copies its own share into place, so that
  // the copy and the first writes to `out` are shared too.
  run_.clear();
  runInts_ = std::is_same_v<T, int>;
  std::vector<std::size_t> takes(shares, 0);
  std::size_t started = 1;
  std::size_t taken = 0;
  const char* after = start;
  const auto accept = [&]() noexcept {
    try {
      for (std::size_t k = 0; k < started && taken < want; ++k) {
        Share& s = parts[k];
        const std::size_t n = std::min(s.valueList->size(), want - taken);
        if (n == 0 && !s.complete) break;
        RunShare r;
        r.base = taken;
        r.start = static_cast<std::size_t>(bounds[k] - b);
        r.marks.reserve(s.marks.size());
        for (const char* m : s.marks) r.marks.push_back(static_cast<std::size_t>(m - b));
        run_.push_back(std::move(r));
        takes[k] = n;
        taken += n;
        if (n < s.valueList->size()) {
          after = nullptr;  // found from the marks
          break;
        }
        after = s.after;
        if (!s.complete) break;
      }
    } catch (...) {  // out of memory: the shares taken so far count
    }
  };
  std::barrier sync(static_cast<std::ptrdiff_t>(shares), accept);
  const auto work = [&](std::size_t k) {
    parse(k);
    sync.arrive_and_wait();
    if (takes[k]) {
      std::memcpy(out + run_[k].base, parts[k].valueList->data(), takes[k] * sizeof(T));
    }
  };
  std::vector<std::thread> running;
  for (; started < shares; ++started) {
    try {
      running.emplace_back(work, started);
    } catch (...) {
      break;
    }
  }
  // Shares without a thread are left unread: the chain of shares ends before them.
  for (std::size_t k = started; k < shares; ++k) sync.arrive_and_drop();
  work(0);
  for (std::thread& t : running) t.join();
  if (after) {
    pos_ = static_cast<std::size_t>(after - b);
  } else {
    keepParallel(taken);
  }
  return taken;
}

std::size_t Tokenizer::readRealsInParallel(std::size_t want, std::size_t regionBytes, float* out) {
  return inParallel(want, regionBytes, out);
}

std::size_t Tokenizer::readIntsInParallel(std::size_t want, std::size_t regionBytes, int* out) {
  return inParallel(want, regionBytes, out);
}

void Tokenizer::keepParallel(std::size_t kept) {
  if (run_.empty()) return;
  const char* b = data_.data();
  const char* e = b + data_.size();
  std::size_t k = run_.size() - 1;
  while (k > 0 && run_[k].base >= kept) --k;
  const RunShare& r = run_[k];
  const std::size_t local = kept - std::min(kept, r.base);
  const std::size_t m = std::min(local / kMarkEvery, r.marks.size());
  const char* q = m ? b + r.marks[m - 1] : b + r.start;
  for (std::size_t j = m * kMarkEvery; j < local && q; ++j) {
    if (runInts_) {
      int v;
      q = runValue(q, e, e, v);
    } else {
      float v;
      q = runValue(q, e, e, v);
    }
  }
  if (q) pos_ = static_cast<std::size_t>(q - b);
  peeked_ = false;
}

}  // namespace cme::x
