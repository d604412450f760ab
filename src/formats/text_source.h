// The model reader's input: the text after the header, read in large blocks (or straight from
// memory), with the reading primitives the reader is built on. Line reads keep the classic
// 1024-character line buffer: a line of more than 1023 characters is a failed read, a line is
// lower-cased for the keyword tests, and CR LF counts as one line feed, as a text-mode stream
// reads it. Numbers and separators are read as a stream across lines.
//
// Two things end reading: the end of the text (eof(), every loop simply stops) and a failed
// read (failed(), with a reason and the line where it happened; nothing is read after it).
// A line holding only "{" is read as the end of the line before it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace cme {

class TextSource {
 public:
  static constexpr std::size_t kLineCapacity = 1024;  // characters of the line buffer, NUL too

  // Text already in memory; it must outlive the source.
  explicit TextSource(std::string_view text);
  // The rest of an open file of `totalBytes` bytes, of which `offset` are already read.
  TextSource(std::FILE* file, std::uint64_t totalBytes, std::uint64_t offset);

  bool eof() const { return eof_; }
  bool failed() const { return failed_; }
  bool stopped() const { return eof_ || failed_; }
  const std::string& failReason() const { return reason_; }
  int failLine() const { return failLine_; }
  // Marks the read as failed at the current position (no further reads happen).
  void fail(std::string reason);
  // The same, for a fault of the line last read: reported at that line.
  void failLine(std::string reason);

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
    if (end_ - pos_ < kTokenWindow) return readIntSlow();
    // The common case inline: at most nine digits cannot overflow.
    const char* p = data_ + pos_;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    const char* digits = p;
    int value = 0;
    while (p - digits < 9 && isDigit(*p)) value = value * 10 + (*p++ - '0');
    if (p == digits || isDigit(*p)) return readIntSlow();
    pos_ = static_cast<std::size_t>(p - data_);
    return negative ? -value : value;
  }
  // Skips white space and reads a decimal real (sign, fraction and exponent optional), rounded
  // to the nearest float as strtof rounds it.
  float readReal() {
    if (stopped() || !skipSpace()) return 0;
    if (end_ - pos_ < kTokenWindow) return readRealSlow();
    // The common case inline: up to 18 digits without exponent, one division by an exact
    // power of ten in double; anything else, or a result the double cannot round safely to a
    // float, goes the exact way.
    const char* p = data_ + pos_;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    const char* start = p;
    std::uint64_t mantissa = 0;
    // Each digit loop stops after 19 digits, well inside the window.
    while (isDigit(*p) && p - start < 19)
      mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    const int intDigits = static_cast<int>(p - start);
    int fracDigits = 0;
    if (*p == '.') {
      const char* fraction = ++p;
      while (isDigit(*p) && p - fraction < 19) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
      }
      fracDigits = static_cast<int>(p - fraction);
    }
    if (intDigits + fracDigits == 0 || intDigits + fracDigits > 18 || isDigit(*p) || *p == 'e' ||
        *p == 'E') {
      return readRealSlow();
    }
    const double d = static_cast<double>(mantissa) / kPow10[fracDigits];
    if (!safeToFloat(d)) return readRealSlow();
    pos_ = static_cast<std::size_t>(p - data_);
    const float f = static_cast<float>(d);
    return negative ? -f : f;
  }
  // Skips white space and consumes one character, whatever it is.
  void readSeparator() {
    if (stopped() || !skipSpace()) return;
    ++pos_;
  }
  // Discards input up to the next double quote, then reads the text up to the following one.
  std::string readQuoted();

 private:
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
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  // Whether rounding the double to float gives what rounding the exact decimal would: the
  // double is at most half an ulp off, so it must not lie next to a point halfway between two
  // floats (and must be a normal float).
  static bool safeToFloat(double d) {
    if (d != 0 && (d < 1.17549435e-38 || d > 3.40282346e38)) return false;
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const std::uint64_t low = bits & ((std::uint64_t{1} << 29) - 1);
    const std::uint64_t half = std::uint64_t{1} << 28;
    return low + 1 < half || low > half + 1;
  }
  int readIntSlow();
  float readRealSlow();
  void joinOpeningBrace();
  void badNumber();
  int lineAt(std::size_t pos) const;

  static const std::array<bool, 256> kSpace;
  static const double kPow10[23];
  // A number token longer than this is rare enough to be handled by growing the window.
  static constexpr std::size_t kTokenWindow = 128;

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
};

}  // namespace cme
