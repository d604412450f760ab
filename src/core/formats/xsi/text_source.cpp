/*
 * Feeds the model reader from a window of bytes, data_[pos_, end_), that is either the whole text
 * in memory or a block buffer refilled from a file. Line reads, number reads and quoted texts
 * share that window and its position, so they can be mixed freely; each first asks for the bytes
 * it needs and then advances pos_ past what it took. Number reads try a quick scan and fall back
 * to the slow forms here for long, odd or late tokens. The first failure is kept with its line,
 * and together with the end of the text it turns later reads into no-ops.
 */
#include "core/formats/xsi/text_source.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace cme {

namespace {

// Line feeds in [p, e): byte counters that the compiler turns into vector code, emptied before
// they can overflow.
int countLineFeeds(const char* p, const char* e) {
  std::size_t total = 0;
  // Each pass covers 255 blocks of 16 bytes, 4080 in all, and a lane gains at most 1 per block, so
  // it can reach 255 but not wrap. The shorter tail is left to std::count.
  while (e - p >= 255 * 16) {
    unsigned char lanes[16] = {};
    for (int block = 0; block < 255; ++block, p += 16) {
      for (int i = 0; i < 16; ++i) lanes[i] = static_cast<unsigned char>(lanes[i] + (p[i] == '\n'));
    }
    for (unsigned char lane : lanes) total += lane;
  }
  total += static_cast<std::size_t>(std::count(p, e, '\n'));
  return static_cast<int>(total);
}

char lowerOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const std::array<bool, 256> TextSource::kSpace = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
  return table;
}();

// With fileEnd_ set from the start, refillSlow leaves the window alone, so pos_ stays an offset
// into the caller's text.
TextSource::TextSource(std::string_view text)
    : data_(text.data()), end_(text.size()), fileEnd_(true), total_(text.size()) {}

// end_ starts at 0, so the first read fills the buffer. The total saturates at 0 when the offset
// lies past the size, which would otherwise wrap to a huge remaining().
TextSource::TextSource(std::FILE* file, std::uint64_t totalBytes, std::uint64_t offset,
                       std::size_t blockBytes)
    : file_(file),
      storage_(std::max<std::size_t>(blockBytes, 1)),
      data_(storage_.data()),
      fileEnd_(false),
      total_(totalBytes > offset ? totalBytes - offset : 0) {}

void TextSource::prepareForWriting(char* begin, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end down, so only pages wholly inside the range are touched.
  // With 4096-byte pages, 10000 bytes from address 5000 give 8192 to 12288, one page.
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
  // Only advice: where it is refused, the pages are mapped as they are first written.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)begin;
  (void)bytes;
#endif
}

// True means at least one unread byte, not `want` of them: near the end of the text callers must
// compare end_ - pos_ themselves. Pointers into data_ taken before the call are stale after it,
// since the tail moves and the buffer may be reallocated.
bool TextSource::refillSlow(std::size_t want) {
  if (!fileEnd_) {
    // Drop what was read, keep the unread tail at the front, then fill the rest.
    linesBefore_ += countLineFeeds(data_, data_ + pos_);
    consumedBefore_ += pos_;
    std::memmove(storage_.data(), storage_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    if (storage_.size() < want) storage_.resize(std::max(want, storage_.size() * 2));
    data_ = storage_.data();
    while (end_ < storage_.size() && !fileEnd_) {
      const std::size_t got = std::fread(storage_.data() + end_, 1, storage_.size() - end_, file_);
      end_ += got;
      // A read of 0 bytes ends the text, whether the file is at its end or the read failed.
      if (got == 0) fileEnd_ = true;
    }
  }
  return end_ > pos_;
}

// Failure state and line counts are not copied: `other` must not have failed, and sources over
// memory drop no bytes, so their counts before the window stay 0.
void TextSource::takePosition(const TextSource& other) {
  pos_ = other.pos_;
  eof_ = other.eof_;
  lowerLength_ = other.lowerLength_;
  std::copy(other.lower_, other.lower_ + kLineCapacity, lower_);
  std::copy(other.raw_, other.raw_ + kLineCapacity, raw_);
  lineStart_ = other.lineStart_;
}

// Counts from the front of the window on each call, so it suits failure reports rather than every
// line. With 40 line feeds dropped earlier and 2 before `pos`, the answer is 43.
int TextSource::lineAt(std::size_t pos) const {
  return 1 + linesBefore_ + countLineFeeds(data_, data_ + pos);
}

void TextSource::fail(std::string reason) {
  if (failed_) return;
  failed_ = true;
  reason_ = std::move(reason);
  failLine_ = lineAt(std::min(pos_, end_));
}

// The start of the line may already have been dropped from the block buffer; then the line that
// fail() found at the current position stands.
void TextSource::failLine(std::string reason) {
  if (failed_) return;
  fail(std::move(reason));
  if (lineStart_ >= consumedBefore_)
    failLine_ = lineAt(static_cast<std::size_t>(lineStart_ - consumedBefore_));
}

void TextSource::fillLine(const char* from, std::size_t length) {
  // The keyword tests see the buffer as a C string: it ends at the first NUL.
  const void* nul = std::memchr(from, 0, length);
  if (nul) length = static_cast<std::size_t>(static_cast<const char*>(nul) - from);
  for (std::size_t i = 0; i < length; ++i) {
    raw_[i] = from[i];
    lower_[i] = lowerOf(from[i]);
  }
  lowerLength_ = length;
}

void TextSource::readLine() {
  // Cleared before the stop check, so that after the end or a failure the keyword tests see an
  // empty line instead of the last one again.
  lowerLength_ = 0;
  if (stopped()) return;
  // Room for the longest line the buffer takes, its CR and its line feed.
  if (!refill(kLineCapacity + 1)) {
    eof_ = true;
    return;
  }
  lineStart_ = consumedBefore_ + pos_;
  const std::size_t window = std::min(end_ - pos_, kLineCapacity + 1);
  const char* start = data_ + pos_;
  const char* nl = static_cast<const char*>(std::memchr(start, '\n', window));
  // No line feed in a full window of 1025 bytes means the line is too long; in a shorter window it
  // means the text ends here, because refill had no more to give.
  std::size_t length = nl ? static_cast<std::size_t>(nl - start) : window;
  if (nl && length > 0 && start[length - 1] == '\r') --length;
  // 1023 characters with CR LF put the line feed at index 1024, and dropping the CR leaves 1023,
  // which fits. 1024 characters with a bare line feed are refused.
  if (length >= kLineCapacity) {
    fail("line longer than 1023 characters");
    return;
  }
  fillLine(start, length);
  if (nl) {
    pos_ += static_cast<std::size_t>(nl - start) + 1;
  } else {
    pos_ = end_;  // a last line without line feed
    eof_ = true;
    return;
  }
  joinOpeningBrace();
}

void TextSource::joinOpeningBrace() {
  // Many writers put a block's "{" alone on the line after its keyword. Reading that line as
  // the end of the keyword line keeps every block recognisable; otherwise the "{" line would
  // pass over the whole block, and with it the model.
  if (line().find('{') != std::string_view::npos || lowerLength_ + 2 >= kLineCapacity) return;
  refill(kTokenWindow);
  std::size_t p = pos_;
  while (p < end_ && (data_[p] == ' ' || data_[p] == '\t')) ++p;
  if (p >= end_ || data_[p] != '{') return;
  ++p;
  while (p < end_ && (data_[p] == ' ' || data_[p] == '\t' || data_[p] == '\r')) ++p;
  // Anything else after the brace leaves pos_ untouched, so that line is read on its own by the
  // next readLine.
  if (p < end_ && data_[p] != '\n') return;
  pos_ = p < end_ ? p + 1 : p;
  raw_[lowerLength_] = lower_[lowerLength_] = ' ';
  raw_[lowerLength_ + 1] = lower_[lowerLength_ + 1] = '{';
  lowerLength_ += 2;
  if (p >= end_ && fileEnd_) eof_ = true;
}

void TextSource::readUntil(char delim) {
  lowerLength_ = 0;
  if (stopped()) return;
  // Each of the 1023 characters may be a line feed written as CR LF, 2046 bytes plus the
  // delimiter, so reaching end_ in the loop means the end of the text and not just of the block.
  if (!refill(2 * kLineCapacity + 1)) {
    eof_ = true;
    return;
  }
  // Copy character by character, reading CR LF as one line feed, up to the delimiter.
  std::size_t p = pos_;
  std::size_t n = 0;
  char buf[kLineCapacity] = {};
  while (p < end_ && data_[p] != delim) {
    if (data_[p] == '\r' && p + 1 < end_ && data_[p + 1] == '\n') ++p;
    if (n == kLineCapacity - 1) {
      // Moves to the character that did not fit, so the failure is reported at its line and not
      // where the read began.
      pos_ = p;
      fail("more than 1023 characters before the next \"" + std::string(1, delim) + "\"");
      return;
    }
    buf[n++] = data_[p++];
  }
  fillLine(buf, n);
  if (p < end_) {
    pos_ = p + 1;
  } else {
    pos_ = end_;
    eof_ = true;
  }
}

// The search runs over the lower-cased copy, so an upper-case `c` is not found. Both copies change
// at the same index to stay in step.
void TextSource::overwriteInLine(char c, char with) {
  for (std::size_t i = 0; i < lowerLength_; ++i) {
    if (lower_[i] == c) {
      lower_[i] = with;
      raw_[i] = with;
      return;
    }
  }
}

// Quotes at most 16 bytes of the offending token and leaves pos_ on it, so the reported line is
// the token's own.
void TextSource::badNumber() {
  std::size_t n = 0;
  while (pos_ + n < end_ && n < 16 && !kSpace[static_cast<unsigned char>(data_[pos_ + n])]) ++n;
  fail("a number was expected, found \"" + std::string(data_ + pos_, n) + "\"");
}

bool TextSource::tooLong(const char* tokenEnd) {
  // Longer than any number can be: the load ends here rather than hold the whole token.
  if (static_cast<std::size_t>(tokenEnd - (data_ + pos_)) <= kMaxNumberLength) return false;
  fail("a number longer than " + std::to_string(kMaxNumberLength) + " characters");
  return true;
}

// Pointers are taken afresh in each round because refill may move the window. pos_ advances only
// on success.
int TextSource::readIntSlow() {
  for (;;) {
    refill(kTokenWindow);
    const char* p = data_ + pos_;
    const char* const limit = data_ + end_;
    const char* e = data_ + std::min(end_, pos_ + kMaxNumberLength + 1);
    bool negative = false;
    if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    std::int64_t value = 0;
    while (p < e && x::text::isDigit(*p)) {
      value = value * 10 + (*p - '0');
      // Stops one past the largest int, long before 64 bits overflow, and leaves p on a digit,
      // which the test below refuses. 2147483648 itself gets through the loop and is accepted only
      // with a minus sign.
      if (value > std::int64_t{std::numeric_limits<int>::max()} + 1) break;
      ++p;
    }
    if (tooLong(p)) return 0;
    // The token touches the end of the loaded bytes while the file may go on, so its last digits
    // could be missing; accepting it here would split one number into two.
    if (p == limit && !fileEnd_ && end_ - pos_ >= kTokenWindow) {
      refill(2 * (end_ - pos_));  // a token longer than the window: widen it and look again
      continue;
    }
    if (p == digits || (p < e && x::text::isDigit(*p)) ||
        value > std::int64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0)) {
      badNumber();
      return 0;
    }
    pos_ = static_cast<std::size_t>(p - data_);
    return static_cast<int>(negative ? -value : value);
  }
}

float TextSource::readRealSlow() {
  for (;;) {
    refill(kTokenWindow);
    const char* start = data_ + pos_;
    const char* const limit = data_ + end_;
    const char* e = data_ + std::min(end_, pos_ + kMaxNumberLength + 1);
    const char* p = start;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    const char* mantissa = p;
    while (p < e && x::text::isDigit(*p)) ++p;
    // A digit on either side of the point is enough: "5." and ".5" are numbers, "." and "-" are
    // not.
    bool anyDigit = p != mantissa;
    if (p < e && *p == '.') {
      ++p;
      const char* fraction = p;
      while (p < e && x::text::isDigit(*p)) ++p;
      anyDigit = anyDigit || p != fraction;
    }
    bool badExponent = false;
    if (anyDigit && p < e && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < e && (*p == '+' || *p == '-')) ++p;
      const char* exponent = p;
      while (p < e && x::text::isDigit(*p)) ++p;
      // An "e" must be followed by digits, so "1e" and "1e+" are bad numbers instead of a 1 with
      // text left behind.
      badExponent = p == exponent;
    }
    if (tooLong(p)) return 0;
    if (p == limit && !fileEnd_ && end_ - pos_ >= kTokenWindow) {
      refill(2 * (end_ - pos_));
      continue;
    }
    if (!anyDigit || badExponent) {
      badNumber();
      return 0;
    }
    // std::from_chars takes a minus sign but no plus.
    const char* first = *start == '+' ? start + 1 : start;
    float value = 0;
    const auto [ptr, ec] = std::from_chars(first, p, value);
    if (ec == std::errc::result_out_of_range) {
      // Underflow reads as the nearest float; overflow is a bad number.
      const double d = std::strtod(std::string(first, p).c_str(), nullptr);
      if (std::isinf(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        badNumber();
        return 0;
      }
      value = static_cast<float>(d);
    } else if (ec != std::errc() || ptr != p) {
      badNumber();
      return 0;
    }
    pos_ = static_cast<std::size_t>(p - data_);
    return value;
  }
}

// `n` must not exceed 4, the size of the local array. After a failed or ended read the remaining
// values are set to 0, so callers check stopped() before using them.
void TextSource::readSeparatedReals(float* out, int n) {
  if (stopped()) return;
  if (end_ - pos_ < 4 * kTokenWindow) refill(4 * kTokenWindow);
  if (end_ - pos_ >= 4 * kTokenWindow) {
    // Nothing is committed until every value has been read the plain way.
    const char* limit = data_ + end_ - kTokenWindow;
    const char* p = skipSpaceIn(data_ + pos_, limit);
    float values[4];
    int i = 0;
    if (p) {
      for (++p; i < n; ++i) {
        if (!(p = skipSpaceIn(p, limit)) || !(p = scanReal(p, values[i])) ||
            !(p = skipSpaceIn(p, limit))) {
          break;
        }
        ++p;
      }
    }
    if (i == n) {
      std::memcpy(out, values, sizeof(float) * static_cast<std::size_t>(n));
      pos_ = static_cast<std::size_t>(p - data_);
      return;
    }
  }
  // pos_ has not moved if the quick pass gave up, so the whole record is read again from its
  // leading separator.
  readSeparator();
  for (int i = 0; i < n; ++i) {
    out[i] = readReal();
    readSeparator();
  }
}

// Works across block borders by consuming all loaded bytes before asking for more. If the text
// ends before the closing quote, what was gathered is returned and eof() is set.
std::string TextSource::readQuoted() {
  std::string text;
  if (stopped()) return text;
  for (;;) {  // discard up to the opening quote
    if (!refill(1)) {
      eof_ = true;
      return text;
    }
    const char* q = static_cast<const char*>(std::memchr(data_ + pos_, '"', end_ - pos_));
    if (q) {
      pos_ = static_cast<std::size_t>(q - data_) + 1;
      break;
    }
    pos_ = end_;
  }
  for (;;) {
    if (!refill(1)) {
      eof_ = true;
      return text;
    }
    const char* start = data_ + pos_;
    const char* q = static_cast<const char*>(std::memchr(start, '"', end_ - pos_));
    const std::size_t n = q ? static_cast<std::size_t>(q - start) : end_ - pos_;
    text.append(start, n);
    pos_ += n;
    // Tested before the closing quote is consumed, so 1023 characters pass and 1024 fail even when
    // the quote follows.
    if (text.size() >= kLineCapacity) {
      fail("a text in quotes longer than 1023 characters");
      return text;
    }
    if (q) {
      ++pos_;
      return text;
    }
  }
}

}  // namespace cme
