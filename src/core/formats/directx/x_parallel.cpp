// The records of long text lists read on several threads (Tokenizer::readRecords).
#include <atomic>
#include <barrier>
#include <cstring>

#include "core/base/parallel.h"
#include "core/base/vectors.h"
#include "core/formats/directx/x_tokenizer.h"
#include "core/formats/load_progress.h"
#include "core/formats/text_numbers.h"
#include "core/formats/xsi/text_source.h"
#include "core/scene/records.h"

namespace cme::x {

using namespace text;

namespace {

constexpr std::size_t kMarkEvery = 256;
constexpr std::size_t kMinShare = std::size_t{1} << 20;
constexpr std::size_t kMinRecords = std::size_t{1} << 14;
constexpr std::size_t kSharesPerThread = 4;
// The room for the records is made ready in pieces of this many bytes.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// The text a share has read is given back as it goes, in steps of this many bytes, and at its
// end.
constexpr std::ptrdiff_t kDropEvery = std::ptrdiff_t{1} << 20;
// A list read on this thread alone looks for a stop asked for after this many records.
constexpr std::size_t kCheckEvery = std::size_t{1} << 16;
// Faces of more corners are left to the single reads.
constexpr int kMaxCorners = 64;

// One record in its plain form at p, its first value starting before `stop` (its other values
// may lie beyond): its end, or null for anything else.
const char* plainRecord(const char* p, const char* e, const char* stop, Vector& r) {
  if (!(p = runValue(p, e, stop, r.x)) || !(p = runValue(p, e, e, r.y))) return nullptr;
  return runValue(p, e, e, r.z);
}
const char* plainRecord(const char* p, const char* e, const char* stop, TwoDVect& r) {
  if (!(p = runValue(p, e, stop, r.u))) return nullptr;
  return runValue(p, e, e, r.v);
}
const char* plainRecord(const char* p, const char* e, const char* stop, int& r) {
  return runValue(p, e, stop, r);
}
const char* plainRecord(const char* p, const char* e, const char* stop, FaceP& r) {
  int count;
  if (!(p = runValue(p, e, stop, count)) || count < 0 || count > kMaxCorners) return nullptr;
  int v[kMaxCorners];
  for (int i = 0; i < count; ++i) {
    if (!(p = runValue(p, e, e, v[i]))) return nullptr;
  }
  r = FaceP(count, v);
  return p;
}

}  // namespace

std::size_t ReadingThreads() { return std::min<std::size_t>(AvailableThreads(), 16); }

template <class R>
std::size_t Tokenizer::readRecords(std::size_t want, std::size_t regionBytes, std::vector<R>& out,
                                   std::vector<std::vector<R>>& pool) {
  if (encoding_ != Encoding::Text || peeked_ || failed_) return 0;
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* start = b + pos_;
  const char* end = start + std::min(regionBytes, static_cast<std::size_t>(e - start));
  const std::size_t threads =
      want < kMinRecords
          ? 1
          : std::min(ReadingThreads(), static_cast<std::size_t>(end - start) / kMinShare);
  if (threads < 2) {
    const char* p = start;
    std::size_t n = 0;
    for (R r; n < want; ++n) {
      if (n % kCheckEvery == 0 && n != 0) {
        pos_ = static_cast<std::size_t>(p - b);
        checkpoint();
        if (failed_) break;
      }
      const char* q = plainRecord(p, e, e, r);
      if (!q) break;
      out.push_back(std::move(r));
      p = q;
    }
    pos_ = static_cast<std::size_t>(p - b);
    return n;
  }
  // Shares begin after a line feed, where no number can be cut in two. There are several for
  // each thread, taken in order by whichever thread is free, so that a thread that is held up
  // (the machine has other work, or its text is slower to read) holds up the others less.
  const std::size_t wanted = threads * kSharesPerThread;
  std::vector<const char*> bounds{start};
  for (std::size_t k = 1; k < wanted; ++k) {
    const char* at = start + (end - start) / static_cast<std::ptrdiff_t>(wanted) *
                                 static_cast<std::ptrdiff_t>(k);
    if (at < bounds.back()) continue;
    const void* nl = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    if (!nl) break;
    const char* next = static_cast<const char*>(nl) + 1;
    if (next > bounds.back()) bounds.push_back(next);
  }
  const std::size_t shares = bounds.size();
  bounds.push_back(end);
  if (pool.size() < shares) pool.resize(shares);
  const double perRecord = static_cast<double>(end - start) / static_cast<double>(want);

  struct Share {
    std::vector<const char*> marks;  // after every kMarkEvery-th record
    const char* after = nullptr;     // after its last record
    bool complete = false;           // the record after its last one is the next share's first
  };
  std::vector<Share> parts(shares);
  std::atomic<std::size_t> nextShare{0};
  // Records of the shares read so far: once they are all the list wants, no share after them
  // can count.
  std::atomic<std::size_t> recordsRead{0};
  const auto parse = [&](std::size_t k) {
    // Read into locals and published at the end: the shares' lists and records lie side by side
    // in memory, and threads writing next to each other would keep taking the same cache line
    // from another.
    Share s;
    s.after = bounds[k];
    std::vector<R> records;
    records.swap(pool[k]);
    records.clear();
    // A share taken once a stop is asked for is not read: the shares before it are kept.
    if (recordsRead.load() >= want || LoadCancelled()) {
      pool[k].swap(records);
      parts[k] = std::move(s);
      return;
    }
    try {
      const std::size_t guess =
          std::min(want, static_cast<std::size_t>(static_cast<double>(bounds[k + 1] - bounds[k]) /
                                                  perRecord * 1.05) +
                             16);
      records.reserve(guess);
      // A share holding far more records than its text should hold lies past the list's end,
      // in another list of smaller records: it stops there, so that it does not hold up the
      // shares that count.
      const std::size_t most = std::min(want, 2 * guess);
      const char* p = bounds[k];
      const char* dropFrom = p;
      while (records.size() < most) {
        R r;
        const char* q = plainRecord(p, e, bounds[k + 1], r);
        if (!q) {
          // Up to the next share's start there was only white space and separators, and the
          // last record ended before it: the next share's first record follows this one's last.
          while (p < bounds[k + 1] && kSkip[static_cast<unsigned char>(*p)]) ++p;
          s.complete = k + 1 < shares && s.after < bounds[k + 1] && p >= bounds[k + 1];
          break;
        }
        records.push_back(std::move(r));
        if (records.size() % kMarkEvery == 0) {
          s.marks.push_back(q);
          if (dropBehind_ && q - dropFrom >= kDropEvery) {
            dropBehind_(static_cast<std::size_t>(dropFrom - b), static_cast<std::size_t>(q - b));
            dropFrom = q;
          }
        }
        s.after = q;
        p = q;
      }
      if (dropBehind_) {
        dropBehind_(static_cast<std::size_t>(dropFrom - b), static_cast<std::size_t>(s.after - b));
      }
    } catch (...) {  // out of memory: the single reads go on from the share before
      records.clear();
      s = Share{};
      s.after = bounds[k];
    }
    recordsRead += records.size();
    pool[k].swap(records);
    parts[k] = std::move(s);
  };
  // Once every share is read, one thread picks the shares that count, in order up to the first
  // that did not reach the next one, and makes room for their records; then the threads move
  // the shares into place.
  std::vector<std::size_t> offsets(shares, 0), takes(shares, 0);
  // The room behind `out` is made ready for writing in pieces, by whichever threads are done
  // reading first, so that the records are then moved in at the speed of a copy.
  const std::size_t base = out.size();
  char* room = reinterpret_cast<char*>(out.data() + base);
  const std::size_t roomBytes = std::min(out.capacity() - base, want) * sizeof(R);
  std::size_t taken = 0;
  const char* after = start;
  const auto accept = [&]() noexcept {
    try {
      for (std::size_t k = 0; k < shares && taken < want; ++k) {
        if (k > 0 && !parts[k - 1].complete) break;
        const std::vector<R>& records = pool[k];
        const std::size_t n = std::min(records.size(), want - taken);
        const char* last = parts[k].after;
        if (n < records.size()) {
          // The list ends inside this share: the end of its last record, read on from the
          // mark before it.
          const std::size_t j = n / kMarkEvery;
          last = j ? parts[k].marks[j - 1] : bounds[k];
          for (std::size_t i = j * kMarkEvery; i < n && last; ++i) {
            R r;
            last = plainRecord(last, e, e, r);
          }
          if (!last) break;
        }
        offsets[k] = taken;
        takes[k] = n;
        taken += n;
        if (n) after = last;
        if (n < records.size() || !parts[k].complete) break;
      }
      out.resize(base + taken);
    } catch (...) {  // out of memory: nothing counts, the single reads go on
      std::fill(takes.begin(), takes.end(), 0);
      taken = 0;
      after = start;
    }
  };
  std::atomic<std::size_t> nextPiece{0};
  std::barrier sync(static_cast<std::ptrdiff_t>(threads), accept);
  // The threads see a stop asked for; this one reports how far the shares have got.
  LoadProgress* const progress = CurrentLoadProgress();
  const auto work = [&](std::size_t t) {
    const ScopedLoadProgress shared(progress);
    for (std::size_t k; (k = nextShare.fetch_add(1)) < shares;) {
      if (t == 0) reportAt(static_cast<std::size_t>(bounds[k] - b));
      parse(k);
    }
    for (std::size_t at; (at = nextPiece.fetch_add(kPiece)) < roomBytes;) {
      TextSource::prepareForWriting(room + at, std::min(kPiece, roomBytes - at));
    }
    sync.arrive_and_wait();
    for (std::size_t k = t; k < shares; k += threads) {
      if (!takes[k]) continue;
      std::move(pool[k].begin(), pool[k].begin() + static_cast<std::ptrdiff_t>(takes[k]),
                out.begin() + static_cast<std::ptrdiff_t>(base + offsets[k]));
    }
  };
  // The shares and moves of threads that could not be started fall to this one.
  const std::size_t started =
      OnThreads(threads, work, [&](std::size_t) { sync.arrive_and_drop(); });
  for (std::size_t t = started; t < threads; ++t) {
    for (std::size_t k = t; k < shares; k += threads) {
      if (!takes[k]) continue;
      std::move(pool[k].begin(), pool[k].begin() + static_cast<std::ptrdiff_t>(takes[k]),
                out.begin() + static_cast<std::ptrdiff_t>(base + offsets[k]));
    }
  }
  pos_ = static_cast<std::size_t>(after - b);
  checkpoint();
  return taken;
}

template std::size_t Tokenizer::readRecords(std::size_t, std::size_t, std::vector<Vector>&,
                                            std::vector<std::vector<Vector>>&);
template std::size_t Tokenizer::readRecords(std::size_t, std::size_t, std::vector<TwoDVect>&,
                                            std::vector<std::vector<TwoDVect>>&);
template std::size_t Tokenizer::readRecords(std::size_t, std::size_t, std::vector<int>&,
                                            std::vector<std::vector<int>>&);
template std::size_t Tokenizer::readRecords(std::size_t, std::size_t, std::vector<FaceP>&,
                                            std::vector<std::vector<FaceP>>&);

}  // namespace cme::x
