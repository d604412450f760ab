// The model reader's input: the text after the header, read in large blocks (or straight from
// memory), with the reading primitives the reader is built on. Line reads keep the classic
// 1024-character line buffer: a line of more than 1023 characters is a failed read, a line is
// lower-cased for the keyword tests, and CR LF counts as one line feed, as a text-mode stream
// reads it. Numbers and separators are read as a stream across lines.
//
// Two things end reading: the end of the text (eof(), every loop simply stops) and a failed
// read (failed(), with a reason and the line where it happened; nothing is read after it).
// A line holding only "{" is read as the end of the line before it.
//
// Long lists of text in memory are read on several threads (readInParallel), with the same
// records, positions and failures as one thread would give; callers see only a faster read.
#pragma once

#include <algorithm>
#include <array>
#include <barrier>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/parallel.h"
#include "core/formats/text_numbers.h"

namespace cme {

class TextSource {
 public:
  static constexpr std::size_t kLineCapacity = 1024;  // characters of the line buffer, NUL too

  // Text already in memory; it must outlive the source.
  explicit TextSource(std::string_view text);
  // The same, read from `offset` on (a line start): where another thread reads ahead.
  TextSource(std::string_view text, std::size_t offset) : TextSource(text) { pos_ = offset; }
  // The text of a source over memory (empty for a file).
  std::string_view text() const {
    return file_ ? std::string_view() : std::string_view(data_, end_);
  }
  // Where the line last read starts, from the text's start.
  std::uint64_t lineStart() const { return lineStart_; }
  // Where reading stands, from the start of the text in memory.
  std::size_t position() const { return pos_; }
  // Goes on where `other`, a source over the same text in memory that read on from this one's
  // position without failing, stands: its position and the line it read last.
  void takePosition(const TextSource& other);
  // Hands the position read up to to the drop-behind callback, as after a long list.
  void reportPosition() {
    if (dropBehind_) dropBehind_(pos_);
  }
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  // The rest of an open file of `totalBytes` bytes, of which `offset` are already read, in
  // blocks of `blockBytes` (larger where a read needs more at once).
  TextSource(std::FILE* file, std::uint64_t totalBytes, std::uint64_t offset,
             std::size_t blockBytes = kBlockBytes);

  bool eof() const { return eof_; }
  bool failed() const { return failed_; }
  bool stopped() const { return eof_ || failed_; }
  const std::string& failReason() const { return reason_; }
  int failLine() const { return failLine_; }
  // Marks the read as failed at the current position (no further reads happen).
  void fail(std::string reason);
  // The same, for a fault of the line last read: reported at that line.
  void failLine(std::string reason);

  // Called with the offset up to which the text has been read, after long lists: a mapped file
  // can then give back the pages behind it.
  void setDropBehind(std::function<void(std::size_t)> drop) { dropBehind_ = std::move(drop); }

  // Bytes of the text not read yet: an upper bound for any list still to come.
  std::uint64_t remaining() const { return total_ - (consumedBefore_ + pos_); }

  // Reads the rest of the current line into the line buffer, lower-cased. At the end of the
  // text the buffer is empty (or holds a last line without line feed) and eof() is set.
  void readLine();
  // Reads up to the next `delim` (consumed, not stored) into the line buffer, lower-cased.
  void readUntil(char delim);
  // The line buffer as the keyword tests see it (up to its first NUL).
  std::string_view line() const { return {lower_, lowerLength_}; }
  // The same characters before lower-casing.
  std::string_view rawLine() const { return {raw_, lowerLength_}; }
  bool contains(std::string_view keyword) const {
    return !failed_ && line().find(keyword) != std::string_view::npos;
  }
  // Overwrites the first occurrence of `c` in the line buffer with `with`.
  void overwriteInLine(char c, char with);

  // Skips white space and reads a decimal integer (optional sign). 0 at the end of the text.
  int readInt() {
    if (stopped() || !skipSpace()) return 0;
    int value;
    const char* p;
    if (end_ - pos_ < kTokenWindow || !(p = scanInt(data_ + pos_, value))) return readIntSlow();
    pos_ = static_cast<std::size_t>(p - data_);
    return value;
  }
  // Skips white space and reads a decimal real (sign, fraction and exponent optional), rounded
  // to the nearest float as strtof rounds it.
  float readReal() {
    if (stopped() || !skipSpace()) return 0;
    float value;
    const char* p;
    if (end_ - pos_ < kTokenWindow || !(p = scanReal(data_ + pos_, value))) return readRealSlow();
    pos_ = static_cast<std::size_t>(p - data_);
    return value;
  }
  // A separator, then `n` (at most 4) reals each followed by a separator: a vertex, normal or
  // coordinate of a list. The same as the single reads, done in one go where the text is plain.
  void readSeparatedReals(float* out, int n);
  // One face of a list, read as the single reads would: an optional separator, an optional
  // number that is discarded (the face number of dotXSI lists), count ";", count integers each
  // followed by a separator into `out`, and an optional closing separator.
  template <class List>
  void readFace(List& out, bool leadingSeparator, bool faceNumber, bool trailingSeparator) {
    if (stopped()) return;
    if (end_ - pos_ < 8 * kTokenWindow) refill(8 * kTokenWindow);
    if (end_ - pos_ >= 8 * kTokenWindow) {
      // Plain faces of up to four corners in one go; nothing is committed unless it all fits.
      const char* limit = data_ + end_ - kTokenWindow;
      const char* p = data_ + pos_;
      int values[5];
      int count = -1;
      const auto next = [&](int& v) {  // a number and its separator
        if (!(p = skipSpaceIn(p, limit)) || !(p = scanInt(p, v)) || !(p = skipSpaceIn(p, limit))) {
          return false;
        }
        ++p;
        return true;
      };
      bool ok = true;
      if (leadingSeparator) ok = (p = skipSpaceIn(p, limit)) != nullptr && ++p;
      int ignored;
      if (ok && faceNumber) ok = next(ignored);
      if (ok) ok = next(count) && count >= 0 && count <= 4;
      for (int i = 0; ok && i < count; ++i) ok = next(values[i]);
      if (ok && trailingSeparator) ok = (p = skipSpaceIn(p, limit)) != nullptr && ++p;
      if (ok) {
        for (int i = 0; i < count; ++i) out.push_back(values[i]);
        pos_ = static_cast<std::size_t>(p - data_);
        return;
      }
    }
    if (leadingSeparator) readSeparator();
    if (faceNumber) {
      readInt();
      readSeparator();
    }
    const int count = readInt();
    readSeparator();
    if (count > 0)
      out.reserve(static_cast<std::size_t>(
          std::min<std::uint64_t>(static_cast<std::uint64_t>(count), remaining() / 2 + 1)));
    readSeparatedInts(out, count);
    if (trailingSeparator) readSeparator();
  }
  // `count` records of a list, each a separator and N reals with their separators, appended to
  // `out` as `make(values)`: what `count` calls of readSeparatedReals would read.
  template <int N, class T, class Make>
  void readRealRecords(int count, std::vector<T>& out, Make make) {
    const auto plain = [make](const char*& q, const char* hard, std::vector<T>& to, bool lead) {
      if (lead) {
        if (!(q = skipSpaceIn(q, hard))) return false;
        ++q;
      }
      float v[N];
      for (int i = 0; i < N; ++i) {
        if (!(q = skipSpaceIn(q, hard)) || !(q = scanReal(q, v[i])) ||
            !(q = skipSpaceIn(q, hard))) {
          return false;
        }
        ++q;
      }
      to.push_back(make(v));
      return true;
    };
    readRecords(count, out, true, plain, [&](std::vector<T>& to) {
      float v[N];
      readSeparatedReals(v, N);
      if (!stopped()) to.push_back(make(v));
    });
  }
  // `count` faces appended to `faces` as readFace reads them.
  template <class FaceList>
  void readFaces(FaceList& faces, int count, bool leadingSeparator, bool faceNumber,
                 bool trailingSeparator) {
    const auto plain = [=](const char*& q, const char* hard, FaceList& to, bool lead) {
      const auto next = [&](int& v) {  // a number and its separator
        if (!(q = skipSpaceIn(q, hard)) || !(q = scanInt(q, v)) || !(q = skipSpaceIn(q, hard))) {
          return false;
        }
        ++q;
        return true;
      };
      if (lead && leadingSeparator) {
        if (!(q = skipSpaceIn(q, hard))) return false;
        ++q;
      }
      int ignored;
      if (faceNumber && !next(ignored)) return false;
      int number = -1;
      if (!next(number) || number < 0 || number > 4) return false;
      int values[4];
      for (int i = 0; i < number; ++i) {
        if (!next(values[i])) return false;
      }
      if (trailingSeparator) {
        if (!(q = skipSpaceIn(q, hard))) return false;
        ++q;
      }
      to.emplace_back(number, values);
      return true;
    };
    readRecords(count, faces, leadingSeparator, plain, [&](FaceList& to) {
      auto& face = to.emplace_back();
      readFace(face.indices, leadingSeparator, faceNumber, trailingSeparator);
      if (stopped()) to.pop_back();
    });
  }
  // `count` integers each followed by a separator, appended to `out`: a list of its own, such as
  // the material slots of the faces.
  void readIntList(std::vector<int>& out, int count) {
    const auto plain = [](const char*& q, const char* hard, std::vector<int>& to, bool) {
      int v;
      if (!(q = skipSpaceIn(q, hard)) || !(q = scanInt(q, v)) || !(q = skipSpaceIn(q, hard))) {
        return false;
      }
      ++q;
      to.push_back(v);
      return true;
    };
    readRecords(count, out, false, plain, [&](std::vector<int>& to) {
      const int v = readInt();
      readSeparator();
      if (!stopped()) to.push_back(v);
    });
  }
  // `n` integers each followed by a separator, appended to `out`: the indices of a face.
  template <class List>
  void readSeparatedInts(List& out, int n) {
    while (n > 0 && !stopped()) {
      if (end_ - pos_ < 2 * kTokenWindow) refill(2 * kTokenWindow);
      const char* p = data_ + pos_;
      const char* limit = data_ + end_ - kTokenWindow;
      int value;
      while (n > 0 && p < limit) {
        const char* q = skipSpaceIn(p, limit);
        if (!q || !(q = scanInt(q, value))) break;
        q = skipSpaceIn(q, limit);
        if (!q) break;
        p = q + 1;
        out.push_back(value);
        --n;
      }
      pos_ = static_cast<std::size_t>(p - data_);
      if (n > 0 && !stopped()) {  // anything unusual: one value the careful way
        const int v = readInt();
        readSeparator();
        if (!stopped()) out.push_back(v);
        --n;
      }
    }
  }
  // Skips white space and consumes one character, whatever it is.
  void readSeparator() {
    if (stopped() || !skipSpace()) return;
    ++pos_;
  }
  // Maps the pages of fresh memory in one go (where the system can), instead of one fault each.
  static void prepareForWriting(char* begin, std::size_t bytes);
  // The same for the room reserved behind the elements of a long list.
  template <class T>
  static void prepareRoom(std::vector<T>& list) {
    prepareForWriting(reinterpret_cast<char*>(list.data() + list.size()),
                      (list.capacity() - list.size()) * sizeof(T));
  }
  // Discards input up to the next double quote, then reads the text up to the following one.
  std::string readQuoted();

 private:
  // The records of a list: `plain(q, hard, out, lead)` reads one record in its plain form at q
  // (its leading separator too when `lead`, if the list's records have one), appends it and
  // advances q, or fails without appending; `careful(out)` reads one record with the single
  // reads, whatever the text holds.
  template <class T, class Plain, class Careful>
  void readRecords(int count, std::vector<T>& out, bool leading, Plain plain, Careful careful) {
    if (count <= 0) return;
    // Rounds of parallel reading while they make headway: each round sizes its shares from what
    // has been read so far.
    int done = 0;
    for (;;) {
      const std::size_t got =
          readInParallel(static_cast<std::size_t>(count - done), out, leading, plain);
      done += static_cast<int>(got);
      if (got < kParallelRecords) break;
    }
    while (done < count && !stopped()) {
      if (end_ - pos_ < 8 * kTokenWindow) refill(8 * kTokenWindow);
      const char* p = data_ + pos_;
      if (end_ - pos_ >= 8 * kTokenWindow) {
        const char* hard = data_ + end_ - kTokenWindow;
        const char* limit = data_ + end_ - 4 * kTokenWindow;
        while (done < count && p < limit) {
          const char* q = p;
          if (!plain(q, hard, out, true)) break;
          ++done;
          p = q;
        }
        pos_ = static_cast<std::size_t>(p - data_);
        if (done == count || p >= limit) continue;
      }
      careful(out);  // one record the careful way
      ++done;
    }
    if (dropBehind_) dropBehind_(pos_);
  }

  // A long list of text in memory is read on several threads, each from a line start of its own
  // share of the text into a list of its own. A share counts only if the one before it ended
  // exactly where it began, so the records are the ones a single reader would read; from the
  // first share that does not fit (or holds records past the list's end) on, the single reader
  // takes over. Returns the number of records appended.
  template <class T, class Plain>
  std::size_t readInParallel(std::size_t count, std::vector<T>& out, bool leading, Plain& plain) {
    if (file_ || stopped() || count < kParallelRecords || end_ - pos_ < kParallelBytes) return 0;
    const char* hard = data_ + end_ - kTokenWindow;
    const char* const first = data_ + pos_;
    const char* p = first;
    std::size_t done = 0;
    for (; done < kSampleRecords; ++done) {
      const char* q = p;
      if (!plain(q, hard, out, true)) break;
      p = q;
    }
    pos_ = static_cast<std::size_t>(p - data_);
    if (done < kSampleRecords) return done;
    const std::size_t left = count - done;
    const double perRecord = static_cast<double>(p - first) / static_cast<double>(done);
    // A little more than the sample suggests: a list that ends inside the last share costs that
    // share read again, one that goes on after it costs its whole rest on one thread.
    const std::size_t region = static_cast<std::size_t>(
        std::min(static_cast<double>(hard - p), perRecord * 1.03 * static_cast<double>(left)));
    const std::size_t threads =
        std::min({AvailableThreads(), kMaxThreads, region / kMinShareBytes});
    if (threads < 2) return done;
    std::vector<const char*> bounds{p};
    for (std::size_t k = 1; k < threads; ++k) {
      const char* s = p + region / threads * k;
      const char* nl = static_cast<const char*>(std::memchr(s, '\n', p + region - s));
      if (!nl) break;
      if (nl + 1 > bounds.back()) bounds.push_back(nl + 1);
    }
    const std::size_t shares = bounds.size();
    bounds.push_back(p + region);

    struct Share {
      std::vector<T> records;
      const char* end = nullptr;       // after its last record
      const char* next = nullptr;      // the text of the record after that, when complete
      bool complete = false;           // it read up to the next share's start
      std::vector<const char*> marks;  // after every kMarkEvery-th record
    };
    std::vector<Share> parts(shares);
    // The room reserved in `out` is made ready for writing by all threads alike, so that the
    // records are moved in at the speed of a copy.
    char* room = reinterpret_cast<char*>(out.data() + out.size());
    const std::size_t roomBytes = std::min(out.capacity() - out.size(), left) * sizeof(T);
    const auto parse = [&](std::size_t k) {
      // Read into locals and published at the end: the shares lie side by side in memory, and
      // threads writing next to each other would keep taking the same cache line from another.
      Share share;
      try {
        share.records.reserve(
            static_cast<std::size_t>(static_cast<double>(bounds[k + 1] - bounds[k]) / perRecord *
                                     1.05) +
            16);
        const char* q = bounds[k];
        bool lead = k == 0;  // later shares start after a leading separator
        share.end = q;
        while (share.records.size() < left) {
          if (!plain(q, hard, share.records, lead)) break;
          lead = true;
          share.end = q;
          if (share.records.size() % kMarkEvery == 0) share.marks.push_back(q);
          const char* t = skipSpaceIn(q, hard);
          if (t && leading) t = skipSpaceIn(t + 1, hard);
          if (!t) break;
          if (t >= bounds[k + 1]) {
            share.next = t;
            share.complete = true;
            break;
          }
        }
      } catch (...) {  // out of memory: the single reader goes on from the share before
        share = Share{};
      }
      parts[k] = std::move(share);
    };
    // Once every share is read, one thread picks the shares that count and makes room for them
    // in `out`; then each thread moves its own share into place.
    constexpr std::size_t kLeftOut = static_cast<std::size_t>(-1);
    std::vector<std::size_t> offsets(shares, kLeftOut), takes(shares, 0);
    const std::size_t base = out.size();
    const char* at = p;
    const auto accept = [&]() noexcept {
      std::size_t taken = 0;
      for (std::size_t k = 0; k < shares; ++k) {
        const Share& share = parts[k];
        if (k > 0 && !(parts[k - 1].complete && parts[k - 1].next == skipSpaceIn(bounds[k], hard)))
          break;
        if (taken + share.records.size() > left) {
          // The list ends inside this share: its first records count, up to the end of the
          // last one, found by reading on from the mark before it.
          const std::size_t m = left - taken, j = m / kMarkEvery;
          if (m == 0) break;
          const char* q = j ? share.marks[j - 1] : bounds[k];
          bool lead = j ? true : k == 0;
          try {
            std::vector<T> scratch;
            scratch.reserve(kMarkEvery);
            std::size_t i = j * kMarkEvery;
            while (i < m && plain(q, hard, scratch, lead)) {
              lead = true;
              ++i;
            }
            if (i == m) {
              offsets[k] = base + taken;
              takes[k] = m;
              taken += m;
              at = q;
            }
          } catch (...) {  // the single reader reads them
          }
          break;
        }
        offsets[k] = base + taken;
        takes[k] = share.records.size();
        taken += share.records.size();
        if (!share.records.empty()) at = share.end;
        if (!share.complete) break;
      }
      try {
        out.resize(base + taken);
        done += taken;
      } catch (...) {  // out of memory: nothing counts, the single reader goes on
        std::fill(offsets.begin(), offsets.end(), kLeftOut);
        at = p;
      }
    };
    std::barrier sync(static_cast<std::ptrdiff_t>(shares), accept);
    const auto work = [&](std::size_t k) {
      parse(k);
      prepareForWriting(room + roomBytes / shares * k,
                        k + 1 < shares ? roomBytes / shares : roomBytes - roomBytes / shares * k);
      sync.arrive_and_wait();
      std::vector<T>& records = parts[k].records;
      if (offsets[k] != kLeftOut) {
        std::move(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(takes[k]),
                  out.begin() + static_cast<std::ptrdiff_t>(offsets[k]));
      }
      std::vector<T>().swap(records);
    };
    // Shares without a thread are left unread: the chain of shares ends before them.
    OnThreads(shares, work, [&](std::size_t) { sync.arrive_and_drop(); });
    pos_ = static_cast<std::size_t>(at - data_);
    return done;
  }
  bool skipSpace() {
    for (;;) {
      while (pos_ < end_ && kSpace[static_cast<unsigned char>(data_[pos_])]) ++pos_;
      if (pos_ < end_) return true;
      if (!refill(1)) {
        eof_ = true;
        return false;
      }
    }
  }
  // Makes at least `want` bytes available from pos_ unless the text ends first; false when no
  // byte at all is available.
  bool refill(std::size_t want) { return end_ - pos_ >= want || refillSlow(want); }
  bool refillSlow(std::size_t want);
  void fillLine(const char* from, std::size_t length);
  // White space from p; null when it reaches `limit` (the caller then goes the careful way).
  static const char* skipSpaceIn(const char* p, const char* limit) {
    while (kSpace[static_cast<unsigned char>(*p)]) {
      if (++p >= limit) return nullptr;
    }
    return p;
  }
  // The plain forms of numbers, read at p with at least kTokenWindow bytes available: the end
  // of the number, or null for anything else (long, malformed, with exponent, hard to round).
  // Up to eight digits at p at once (eight bytes must be readable): their count and value.
  // Reading digits one by one costs a mispredicted branch per number of varying length.
  static int digitRun(const char* p, std::uint32_t& value) {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t chunk;
      std::memcpy(&chunk, p, sizeof chunk);
      // A byte is a digit when its high nibble is 3 both before and after adding 6.
      const std::uint64_t high = 0xF0F0F0F0F0F0F0F0u, threes = 0x3030303030303030u;
      const std::uint64_t other =
          ((chunk & high) ^ threes) | (((chunk + 0x0606060606060606u) & high) ^ threes);
      const int n = other ? std::countr_zero(other) / 8 : 8;
      if (n == 0) return 0;
      // The digits moved to the end of an eight-digit field with leading zeros, then combined
      // pairwise, by fours and by eights.
      std::uint64_t v = (chunk - threes) << (8 * (8 - n));
      v = v * 10 + (v >> 8);
      v = (((v & 0x000000FF000000FFu) * 0x000F424000000064u) +
           (((v >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >>
          32;
      value = static_cast<std::uint32_t>(v);
      return n;
    } else {
      int n = 0;
      std::uint32_t v = 0;
      while (n < 8 && x::text::isDigit(p[n])) v = v * 10 + static_cast<std::uint32_t>(p[n++] - '0');
      value = v;
      return n;
    }
  }
  static const char* scanInt(const char* p, int& value) {
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    std::uint32_t v;
    const int n = digitRun(p, v);
    if (n == 0 || n == 8) return nullptr;  // no digits, or possibly more than fit an int here
    value = negative ? -static_cast<int>(v) : static_cast<int>(v);
    return p + n;
  }
  static const char* scanReal(const char* p, float& value) {
    // Up to 7 + 7 digits without exponent: one division by an exact power of ten in double, then
    // a rounding to float that the double is known to get right.
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    std::uint32_t whole = 0, fraction = 0;
    const int intDigits = digitRun(p, whole);
    p += intDigits;
    int fracDigits = 0;
    if (*p == '.') {
      ++p;
      fracDigits = digitRun(p, fraction);
      p += fracDigits;
    }
    // Longer runs, exponents and lone signs or points go the exact way.
    if (intDigits + fracDigits == 0 || intDigits == 8 || fracDigits == 8 || *p == 'e' ||
        *p == 'E') {
      return nullptr;
    }
    const std::uint64_t mantissa =
        whole * static_cast<std::uint64_t>(x::text::kPow10[fracDigits]) + fraction;
    const double d = static_cast<double>(mantissa) / x::text::kPow10[fracDigits];
    if (!x::text::safeToFloat(d)) return nullptr;
    const float f = static_cast<float>(d);
    value = negative ? -f : f;
    return p;
  }
  int readIntSlow();
  float readRealSlow();
  void joinOpeningBrace();
  void badNumber();
  bool tooLong(const char* tokenEnd);
  int lineAt(std::size_t pos) const;

  static const std::array<bool, 256> kSpace;
  // A number token longer than this is rare enough to be handled by growing the window.
  static constexpr std::size_t kTokenWindow = 128;
  static constexpr std::size_t kMaxNumberLength = kLineCapacity - 1;
  // Lists shorter than this are read on one thread; shares are at least this long.
  static constexpr std::size_t kParallelRecords = std::size_t{1} << 16;
  static constexpr std::size_t kParallelBytes = std::size_t{4} << 20;
  static constexpr std::size_t kMinShareBytes = std::size_t{1} << 20;
  static constexpr std::size_t kSampleRecords = 4096;  // read first, to size the shares
  static constexpr std::size_t kMarkEvery = 1024;      // records between marks in a share
  static constexpr std::size_t kMaxThreads = 16;

  std::FILE* file_ = nullptr;
  std::vector<char> storage_;
  const char* data_ = nullptr;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool fileEnd_ = true;
  std::uint64_t total_ = 0;
  std::uint64_t consumedBefore_ = 0;  // bytes dropped from the front of the block buffer
  int linesBefore_ = 0;               // line feeds in those bytes

  bool eof_ = false;
  bool failed_ = false;
  std::string reason_;
  int failLine_ = 0;

  char lower_[kLineCapacity] = {};
  char raw_[kLineCapacity] = {};
  std::size_t lowerLength_ = 0;
  std::uint64_t lineStart_ = 0;  // where the line last read starts, from the text's start
  std::function<void(std::size_t)> dropBehind_;
};

}  // namespace cme
