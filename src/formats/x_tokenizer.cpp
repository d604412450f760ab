/*
 * Splits the body of an X file, text or binary, into tokens and runs of numbers. ParseHeader
 * settles the encoding and float width beforehand. Single tokens come from scan; bulk reads try
 * runValue on the bytes or copy a binary list, and drop back to tokens for anything unusual. Long
 * text runs can be divided among threads, leaving marks from which keepParallel finds the position
 * after a given value. The methods share pos_, one looked-ahead token (cur_, peeked_) and the
 * state of a half-read binary list. The first failure is final: from then on an End token is
 * pending.
 */
#include "formats/x_tokenizer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <thread>

namespace cme::x {

namespace {

// Character classes of the text encoding.
enum : std::uint8_t { kNameChar = 0, kSpaceChar = 1, kPunctChar = 2 };
// Bytes not listed stay name characters, among them '/' and those from 0x80 up. A slash counts as
// a comment only in a pair, which a table of single bytes cannot express.
constexpr std::array<std::uint8_t, 256> makeClasses() {
  std::array<std::uint8_t, 256> c{};
  for (int i = 0; i <= 0x20; ++i) c[static_cast<std::size_t>(i)] = kSpaceChar;
  for (unsigned char p : std::string_view("{};,()[]<>\"#")) c[p] = kPunctChar;
  return c;
}
constexpr std::array<std::uint8_t, 256> kClass = makeClasses();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Binary tokens.
enum : std::uint16_t {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOBrace = 10,
  kCBrace = 11,
  kComma = 19,
  kSemicolon = 20,
  kTemplate = 31,
};

// Tokens in the binary encoding may start at odd addresses, so the value is copied out instead of
// read through a cast pointer.
std::uint16_t word(const char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;  // little-endian hosts only, like the rest of the file code
}
std::uint32_t dword(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Powers of ten up to 1e22 are exact in a double, so one multiplication or division of an exact
// mantissa by an entry is rounded just once.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whether rounding the (correctly rounded) double to float gives the float nearest to the
// decimal: not when the double lies next to a point halfway between two floats.
bool safeToFloat(double d) {
  // Outside the range of normal floats the bit test below does not apply, since subnormal floats
  // have fewer bits.
  if (d != 0 && (d < 1.17549435e-38 || d > 3.40282346e38)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  // A double has 52 fraction bits and a float 23, so rounding drops the low 29; 2^28 is the
  // halfway point. That value and its two neighbours are refused, because the double's own
  // rounding error could have moved it across the tie.
  const std::uint64_t low = bits & ((std::uint64_t{1} << 29) - 1);
  const std::uint64_t half = std::uint64_t{1} << 28;
  return low + 1 < half || low > half + 1;
}

// A decimal number at p: its end, or null when p holds none. Integers without point or
// exponent set isInt.
const char* parseDecimal(const char* p, const char* e, bool& isInt, std::int64_t& integer,
                         float& real) {
  {
    // The plain form first: sign, up to 18 digits with an optional point, no exponent.
    const char* q = p;
    const bool negative = q < e && *q == '-';
    if (negative || (q < e && *q == '+')) ++q;
    // A long row of digits may wrap this unsigned value; the limit of 18 digits below then
    // discards it.
    std::uint64_t m = 0;
    const char* digits = q;
    while (q < e && isDigit(*q)) m = m * 10 + static_cast<unsigned>(*q++ - '0');
    const std::ptrdiff_t whole = q - digits;
    std::ptrdiff_t fraction = 0;
    const bool point = q < e && *q == '.';
    if (point) {
      const char* f = ++q;
      while (q < e && isDigit(*q)) m = m * 10 + static_cast<unsigned>(*q++ - '0');
      fraction = q - f;
    }
    // Eighteen digits fit in 64 bits, and a mantissa up to 2^53 is exact as a double, so the
    // division is the one rounding before the float. "12.5" gives m = 125 and fraction = 1, hence
    // 125 / 10. An exponent goes to the general form.
    if (whole + fraction > 0 && whole + fraction <= 18 && m <= (std::uint64_t{1} << 53) &&
        (q == e || (*q != 'e' && *q != 'E'))) {
      isInt = !point;
      const auto sm = static_cast<std::int64_t>(m);
      integer = negative ? -sm : sm;
      const double d = static_cast<double>(m) / kPow10[fraction];
      if (isInt || m == 0 || safeToFloat(d)) {
        real = static_cast<float>(negative ? -d : d);
        return q;
      }
    }
  }
  // The general form starts over from p; start is kept because from_chars may need the whole text
  // again.
  const char* const start = p;
  bool negative = false;
  if (p < e && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0, exp10 = 0;
  bool any = false;
  for (; p < e && isDigit(*p); ++p) {
    any = true;
    // The first 19 significant digits are kept, which still fit in 64 bits; leading zeros do not
    // count. Further digits before the point raise the exponent and those after it are dropped.
    // "0.00125" ends as mantissa 125 with exp10 = -5.
    if (digits < 19) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      if (mantissa) ++digits;
    } else {
      ++exp10;
    }
  }
  isInt = true;
  if (p < e && *p == '.') {
    isInt = false;
    for (++p; p < e && isDigit(*p); ++p) {
      any = true;
      if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        if (mantissa) ++digits;
        --exp10;
      }
    }
  }
  // A lone sign or point is no number; scanText then reads it as a name.
  if (!any) return nullptr;
  if (p < e && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool expNegative = false;
    if (q < e && (*q == '-' || *q == '+')) expNegative = *q++ == '-';
    // The exponent is taken only if it has a digit. For "1e" the end stays before the 'e', so
    // endsToken refuses the number and the text becomes a name.
    if (q < e && isDigit(*q)) {
      int x = 0;
      // The cap keeps a long exponent from overflowing the int and is still far beyond any float.
      for (; q < e && isDigit(*q); ++q) x = std::min(x * 10 + (*q - '0'), 100000);
      exp10 += expNegative ? -x : x;
      isInt = false;
      p = q;
    }
  }
  if (isInt) {
    // An integer of more than 18 significant digits saturates at INT64_MAX, or its negation,
    // instead of wrapping.
    const bool fits = digits <= 18 && exp10 == 0;
    const std::int64_t big = fits ? static_cast<std::int64_t>(mantissa) : INT64_MAX;
    integer = negative ? -big : big;
    real = static_cast<float>(integer);
    return p;
  }
  if (mantissa == 0) {
    real = negative ? -0.0f : 0.0f;
  } else if (mantissa <= (std::uint64_t{1} << 53) && exp10 >= -22 && exp10 <= 22) {
    const double d = exp10 < 0 ? static_cast<double>(mantissa) / kPow10[-exp10]
                               : static_cast<double>(mantissa) * kPow10[exp10];
    if (safeToFloat(d)) {
      real = static_cast<float>(negative ? -d : d);
    } else if (std::from_chars(start + (*start == '+'), p, real).ec != std::errc()) {
      real = 0;
    }
  } else {
    // Mantissas cut at 19 digits arrive here too, since they exceed 2^53; from_chars reads the
    // full text, so the dropped digits still count. It accepts no leading '+', hence the step over
    // it.
    const auto r = std::from_chars(start + (*start == '+'), p, real);
    if (r.ec == std::errc::result_out_of_range) {
      // Too large gives the largest float with its sign, too small gives 0. The sign of exp10
      // tells them apart: with at most 19 digits and no positive exponent the number is below 1e19
      // and cannot overflow.
      real = exp10 > 0 ? (negative ? -3.40282347e38f : 3.40282347e38f) : 0.0f;
    }
  }
  integer = static_cast<std::int64_t>(std::clamp(static_cast<double>(real), -9.2e18, 9.2e18));
  return p;
}

// Where a number or name ends: white space, punctuation, a comment or the end.
bool endsToken(const char* p, const char* e) {
  // The end is tested before the byte is read. A single slash does not end a token, so "12/3" is
  // not taken as the number 12.
  return p == e || kClass[static_cast<unsigned char>(*p)] != kNameChar ||
         (*p == '/' && p + 1 < e && p[1] == '/');
}

int toInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// One plain value of a numeric run at p, after white space and separators: its end, or null
// when something else comes (a comment, a name, a brace) or the value would start at `stop`.
// White space and separators, the bytes a run of values passes over.
constexpr std::array<bool, 256> makeSkips() {
  std::array<bool, 256> c{};
  for (int i = 0; i <= 0x20; ++i) c[static_cast<std::size_t>(i)] = true;
  c[';'] = c[','] = true;
  return c;
}
constexpr std::array<bool, 256> kSkip = makeSkips();

// The plain form of a value at p, with at least 64 bytes readable from p, so that no end needs
// testing: an integer of up to nine digits, or a real of up to 18 digits without exponent,
// followed by white space or punctuation. Null for anything else.
template <class T>
const char* plainValue(const char* p, T& value) {
  const bool negative = *p == '-';
  const char* q = p + negative;
  // Unsigned subtraction turns bytes below '0' into huge values, so one comparison rejects all
  // that are not digits.
  std::uint64_t m = static_cast<unsigned char>(*q) - static_cast<unsigned>('0');
  if (m > 9) return nullptr;
  ++q;
  int digits = 1;
  // The limit of 18 digits for both loops together keeps m from overflowing and the reads well
  // inside the 64 bytes the caller promises.
  for (unsigned d;
       (d = static_cast<unsigned char>(*q) - static_cast<unsigned>('0')) <= 9 && digits < 18;
       ++q, ++digits) {
    m = m * 10 + d;
  }
  int fraction = 0;
  if (*q == '.') {
    ++q;
    for (unsigned d;
         (d = static_cast<unsigned char>(*q) - static_cast<unsigned>('0')) <= 9 && digits < 18;
         ++q, ++digits, ++fraction) {
      m = m * 10 + d;
    }
    if constexpr (std::is_same_v<T, int>) return nullptr;
  }
  // A further digit, a second point, an exponent or a name character means the plain form does not
  // cover this value. A slash counts as a name character, so a comment right behind a number is
  // left to the careful path.
  if (isDigit(*q) || *q == '.' || *q == 'e' || *q == 'E' ||
      kClass[static_cast<unsigned char>(*q)] == kNameChar) {
    return nullptr;
  }
  if constexpr (std::is_same_v<T, int>) {
    if (digits > 9) return nullptr;
    value =
        static_cast<int>(negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m));
  } else {
    if (m > (std::uint64_t{1} << 53)) return nullptr;
    const double d = static_cast<double>(m) / kPow10[fraction];
    // Without a fraction d is exact, so the cast to float is the only rounding and needs no test.
    if (m != 0 && fraction != 0 && !safeToFloat(d)) return nullptr;
    value = static_cast<float>(negative ? -d : d);
  }
  return q;
}

// Tries the unchecked plain form while far from the end, then a form that tests the end at each
// byte. Null leaves the caller's position as it was, so the same bytes can be read again as
// tokens, which also passes over comments.
template <class T>
const char* runValue(const char* p, const char* e, const char* stop, T& value) {
  if (e - p > 128) {
    const char* safe = e - 64;
    while (p < safe && kSkip[static_cast<unsigned char>(*p)]) ++p;
    // Skipping may have run up to the last 64 bytes, where plainValue must not be used; the
    // careful path goes on from there.
    if (p < safe) {
      if (p >= stop) return nullptr;
      if (const char* q = plainValue(p, value)) return q;
    }
  }
  while (p < e &&
         (kClass[static_cast<unsigned char>(*p)] == kSpaceChar || *p == ';' || *p == ',')) {
    ++p;
  }
  // The limit is on where a value starts, not on where it ends: one that begins before `stop` is
  // read whole, even beyond it.
  if (p >= stop || p >= e) return nullptr;
  if constexpr (std::is_same_v<T, int>) {
    // Plain integers of up to nine digits straight away.
    const char* q = p + (*p == '-');
    int v = 0;
    const char* digits = q;
    while (q < e && isDigit(*q) && q - digits < 9) v = v * 10 + (*q++ - '0');
    if (q > digits && (q == e || (!isDigit(*q) && *q != '.' && *q != 'e' && *q != 'E')) &&
        endsToken(q, e)) {
      value = *p == '-' ? -v : v;
      return q;
    }
  }
  bool isInt;
  std::int64_t integer;
  float real;
  const char* q = parseDecimal(p, e, isInt, integer, real);
  if (!q || !endsToken(q, e)) return nullptr;
  if constexpr (std::is_same_v<T, int>) {
    if (!isInt || integer < INT32_MIN || integer > INT32_MAX) return nullptr;
    value = static_cast<int>(integer);
  } else {
    value = real;
  }
  return q;
}

// A position is noted after every 256th value, so keepParallel normally has at most 255 values to
// read again. Smaller steps would cost more memory for marks.
constexpr std::size_t kMarkEvery = 256;
constexpr std::size_t kMinShare = std::size_t{1} << 20;

}  // namespace

// Splits the region at line feeds, parses the shares on several threads and joins the values in
// order as far as the chain of shares is unbroken. Returns how many values were stored; 0 means
// that the run does not qualify or gave nothing, and the position has not moved past a value.
template <class T>
std::size_t Tokenizer::inParallel(std::size_t want, std::size_t regionBytes, T* out) {
  run_.clear();
  // Short runs do not repay starting threads. A looked-ahead token would already have moved pos_
  // past a value, so the run cannot start then.
  if (encoding_ != Encoding::Text || peeked_ || failed_ || want < (std::size_t{1} << 16)) return 0;
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* start = b + pos_;
  const char* end = start + std::min(regionBytes, static_cast<std::size_t>(e - start));
  // One thread per full MiB of the region, at most 16 and no more than the hardware has: 5 MiB on
  // 8 threads gives 5 shares, under 2 MiB none.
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
    // In long lines two starting points may find the same line feed; dropping the repeat keeps the
    // bounds strictly rising.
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
  // Resized before the addresses of its lists are taken below, as a later resize could move them.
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
  // Runs once per share, at the same time as the others, and writes only to its own Share and
  // list, so no lock is needed.
  const auto parse = [&](std::size_t k) {
    Share& s = parts[k];
    std::vector<T>& values = *s.valueList;
    try {
      // A guess of four bytes per value; denser text just makes the list grow.
      values.reserve(static_cast<std::size_t>(bounds[k + 1] - bounds[k]) / 4 + 16);
      const char* p = bounds[k];
      s.after = p;
      T v;
      // A share cannot know how many values those before it will yield, so it may read up to the
      // full number wanted.
      while (values.size() < want) {
        const char* q = runValue(p, e, bounds[k + 1], v);
        if (!q) {
          // Up to the next share's start there was only white space and separators.
          while (p < bounds[k + 1] &&
                 (kClass[static_cast<unsigned char>(*p)] == kSpaceChar || *p == ';' || *p == ',')) {
            ++p;
          }
          // Complete means that the next share's values follow directly. The last share has no
          // successor and stays incomplete, as does one stopped by a brace, name or comment.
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
  };
  std::vector<std::thread> running;
  // If a thread cannot be started, the remaining shares stay unread. The joining below counts only
  // the started ones, so the result is shorter but still in sequence.
  for (std::size_t k = 1; k < shares; ++k) {
    try {
      running.emplace_back(parse, k);
    } catch (...) {
      break;
    }
  }
  parse(0);
  for (std::thread& t : running) t.join();
  const std::size_t started = running.size() + 1;
  // The shares count in order, up to the first that did not reach the next one.
  run_.clear();
  runInts_ = std::is_same_v<T, int>;
  std::size_t taken = 0;
  const char* after = start;
  for (std::size_t k = 0; k < started && taken < want; ++k) {
    Share& s = parts[k];
    const std::vector<T>& values = *s.valueList;
    const std::size_t n = std::min(values.size(), want - taken);
    // A share of nothing but white space is complete and still gets its entry in run_; one that
    // stopped before its first value ends the run at the previous share's end.
    if (n == 0 && !s.complete) break;
    if (n) std::memcpy(out + taken, values.data(), n * sizeof(T));
    RunShare& r = run_.emplace_back();
    r.base = taken;
    r.start = static_cast<std::size_t>(bounds[k] - b);
    r.marks.reserve(s.marks.size());
    for (const char* m : s.marks) r.marks.push_back(static_cast<std::size_t>(m - b));
    taken += n;
    if (n < values.size()) {
      after = nullptr;  // found from the marks
      break;
    }
    after = s.after;
    // Values of later shares are dropped here although they were parsed: if share 0 stops at a
    // closing brace, what follows belongs to something else.
    if (!s.complete) break;
  }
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

// Moves the position to just after the first `kept` values of the last parallel run, for a run
// that yielded more than is wanted. It depends on run_ and runInts_ as that run left them.
void Tokenizer::keepParallel(std::size_t kept) {
  if (run_.empty()) return;
  const char* b = data_.data();
  const char* e = b + data_.size();
  std::size_t k = run_.size() - 1;
  while (k > 0 && run_[k].base >= kept) --k;
  const RunShare& r = run_[k];
  // With shares based at 0 and 100000 and kept = 100600, the second share is chosen and local is
  // 600. Two marks apply, so reading resumes after its 512th value and passes 88 more.
  const std::size_t local = kept - std::min(kept, r.base);
  const std::size_t m = std::min(local / kMarkEvery, r.marks.size());
  const char* q = m ? b + r.marks[m - 1] : b + r.start;
  for (std::size_t j = m * kMarkEvery; j < local && q; ++j) {
    // Values are passed over as the type they were first read as, since the int form refuses
    // reals.
    if (runInts_) {
      int v;
      q = runValue(q, e, e, v);
    } else {
      float v;
      q = runValue(q, e, e, v);
    }
  }
  if (q) pos_ = static_cast<std::size_t>(q - b);
  // A token looked ahead before the move belongs to the old position.
  peeked_ = false;
}

// Reads four fields of four characters, as in "xof 0303txt 0032": mark, version, format and float
// width, in either letter case. valid is set last, so a header refused halfway may have some
// fields filled but is still invalid.
Header ParseHeader(std::string_view h) {
  Header out;
  if (h.size() < kHeaderSize) return out;
  std::string lower(h.substr(0, kHeaderSize));
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower.compare(0, 4, "xof ") != 0) return out;
  out.version = lower.substr(4, 4);
  if (!std::all_of(out.version.begin(), out.version.end(), isDigit)) return out;
  const std::string format = lower.substr(8, 4);
  if (format == "txt ") {
    out.encoding = Encoding::Text;
  } else if (format == "bin ") {
    out.encoding = Encoding::Binary;
  } else if (format == "tzip") {
    out.encoding = Encoding::Text;
    out.compressed = true;
  } else if (format == "bzip") {
    out.encoding = Encoding::Binary;
    out.compressed = true;
  } else {
    return out;
  }
  const std::string bits = lower.substr(12, 4);
  if (bits == "0032") {
    out.floatBits = 32;
  } else if (bits == "0064") {
    out.floatBits = 64;
  } else {
    return out;
  }
  out.valid = true;
  return out;
}

// The data is held as a view and token texts point into it, so the bytes must outlive the
// tokenizer and any text taken from it.
Tokenizer::Tokenizer(std::string_view data, Encoding encoding, int floatBits)
    : data_(data), encoding_(encoding), floatBits_(floatBits) {}

// Only the first failure is recorded; later ones are mostly its consequences. A pending list is
// dropped, and cur_ becomes the End token that the scanners return after calling this.
void Tokenizer::fail(std::size_t pos, std::string reason) {
  if (failed_) return;
  failed_ = true;
  failPos_ = pos;
  reason_ = std::move(reason);
  list_ = List::None;
  cur_ = Token{Tok::End, {}, 0, 0, pos};
  peeked_ = true;  // every later read sees the end
}

// Where the next token starts: the looked-ahead one if there is one, the next value inside a
// binary list, or the first byte after white space and comments in text.
std::size_t Tokenizer::position() {
  if (peeked_) return cur_.pos;
  if (encoding_ == Encoding::Text) skipSpaceText();
  return list_ != List::None ? listPos_ : pos_;
}

std::uint64_t Tokenizer::lineOf(std::size_t pos) {
  pos = std::min(pos, data_.size());
  if (pos < linePos_) {
    linePos_ = 0;
    line_ = 1;
  }
  line_ += static_cast<std::uint64_t>(
      std::count(data_.begin() + static_cast<std::ptrdiff_t>(linePos_),
                 data_.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
  linePos_ = pos;
  return line_;
}

Token Tokenizer::scan() {
  if (failed_) return Token{Tok::End, {}, 0, 0, failPos_};
  return encoding_ == Encoding::Text ? scanText() : scanBinary();
}

bool Tokenizer::skipSpaceText() {
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* p = b + pos_;
  for (;;) {
    while (p < e && kClass[static_cast<unsigned char>(*p)] == kSpaceChar) ++p;
    // The loop repeats after a comment, since more white space or another comment may follow.
    if (p < e && (*p == '#' || (*p == '/' && p + 1 < e && p[1] == '/'))) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(e - p));
      p = nl ? static_cast<const char*>(nl) + 1 : e;
      continue;
    }
    break;
  }
  pos_ = static_cast<std::size_t>(p - b);
  return p < e;
}

Token Tokenizer::scanText() {
  Token t;
  if (!skipSpaceText()) {
    t.pos = pos_;
    return t;
  }
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* p = b + pos_;
  t.pos = pos_;
  const char c = *p;
  const auto punct = [&](Tok kind) {
    t.kind = kind;
    t.text = std::string_view(p, 1);
    pos_ += 1;
    return t;
  };
  switch (c) {
    case '{':
      return punct(Tok::OBrace);
    case '}':
      return punct(Tok::CBrace);
    case ',':
      return punct(Tok::Comma);
    case ';':
      return punct(Tok::Semicolon);
    case '"': {
      // The closing quote may lie on a later line, and a backslash does not escape one.
      const void* close = std::memchr(p + 1, '"', static_cast<std::size_t>(e - p - 1));
      if (!close) {
        fail(pos_, "a string without its closing quote");
        return cur_;
      }
      const char* q = static_cast<const char*>(close);
      t.kind = Tok::String;
      t.text = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
      pos_ = static_cast<std::size_t>(q + 1 - b);
      return t;
    }
    case '<': {
      // The search for '>' stops after 64 bytes, so a stray '<' becomes a token of its own instead
      // of swallowing the text up to some distant bracket.
      const std::size_t span = std::min<std::size_t>(static_cast<std::size_t>(e - p), 64);
      const void* close = std::memchr(p, '>', span);
      if (!close) return punct(Tok::Other);
      const char* q = static_cast<const char*>(close);
      t.kind = Tok::Guid;
      t.text = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
      pos_ = static_cast<std::size_t>(q + 1 - b);
      return t;
    }
    default:
      break;
  }
  if (kClass[static_cast<unsigned char>(c)] == kPunctChar) return punct(Tok::Other);
  if (isDigit(c) || c == '-' || c == '+' || c == '.') {
    bool isInt;
    const char* q = parseDecimal(p, e, isInt, t.integer, t.real);
    if (q && endsToken(q, e)) {
      t.kind = isInt ? Tok::Int : Tok::Real;
      t.text = std::string_view(p, static_cast<std::size_t>(q - p));
      pos_ = static_cast<std::size_t>(q - b);
      return t;
    }
  }
  // A name: anything up to white space, punctuation or a comment ("1Box" too).
  const char* q = p + 1;
  while (!endsToken(q, e)) ++q;
  t.kind = Tok::Name;
  t.text = std::string_view(p, static_cast<std::size_t>(q - p));
  // The length is tested first, so that most names are not copied just to compare them without
  // regard to case.
  if (t.text.size() == 8) {
    std::string lower(t.text);
    for (char& ch : lower) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    if (lower == "template") t.kind = Tok::Template;
  }
  pos_ = static_cast<std::size_t>(q - b);
  return t;
}

// Takes one value from the pending binary list and converts it to whichever types the caller asks
// for. It checks no bounds: scanBinary opens a list only after making sure that its values lie
// within the data.
bool Tokenizer::listValue(float* real, int* integer) {
  if (list_ == List::None) return false;
  const char* p = data_.data() + listPos_;
  if (list_ == List::Ints) {
    const auto v = static_cast<std::int32_t>(dword(p));
    if (real) *real = static_cast<float>(v);
    if (integer) *integer = v;
    listPos_ += 4;
  } else {
    float f;
    if (floatBits_ == 64) {
      double d;
      std::memcpy(&d, p, 8);
      f = static_cast<float>(d);
      listPos_ += 8;
    } else {
      std::memcpy(&f, p, 4);
      listPos_ += 4;
    }
    if (real) *real = f;
    // The float is clamped before the cast, because converting one out of range, or a NaN, to an
    // integer is undefined; a NaN gives 0.
    if (integer) {
      *integer = f != f ? 0 : toInt(static_cast<std::int64_t>(std::clamp(f, -2.2e9f, 2.2e9f)));
    }
  }
  // pos_ already lies behind the list, so clearing list_ is enough to resume with the token after
  // it.
  if (--listLeft_ == 0) list_ = List::None;
  return true;
}

// While a list is open its values are handed out one at a time as Int or Real tokens, so the
// parser need not know how numbers were grouped. A list header gives no token itself: the loop
// goes round again, which also passes over an empty list.
Token Tokenizer::scanBinary() {
  Token t;
  for (;;) {
    if (list_ != List::None) {
      t.pos = listPos_;
      const bool ints = list_ == List::Ints;
      int i = 0;
      float f = 0;
      listValue(&f, &i);
      t.kind = ints ? Tok::Int : Tok::Real;
      t.integer = ints || f != f ? i : static_cast<std::int64_t>(std::clamp(f, -9.2e18f, 9.2e18f));
      t.real = f;
      return t;
    }
    t.pos = pos_;
    const std::size_t left = data_.size() - pos_;
    if (left == 0) return t;
    if (left < 2) {
      fail(pos_, "a token cut short by the end of the data");
      return cur_;
    }
    const char* p = data_.data() + pos_;
    const std::uint16_t token = word(p);
    // Counts the bytes after the two-byte token code. On a shortfall it has already called fail,
    // so returning cur_ gives the End token.
    const auto need = [&](std::size_t bytes) {
      if (left - 2 >= bytes) return true;
      fail(pos_, "the data ends inside a token");
      return false;
    };
    switch (token) {
      case kName:
      case kString: {
        if (!need(4)) return cur_;
        const std::uint32_t count = dword(p + 2);
        // Checked a second time with the length just read, before a view of that many bytes is
        // made.
        if (!need(4 + static_cast<std::size_t>(count))) return cur_;
        t.kind = token == kName ? Tok::Name : Tok::String;
        t.text = std::string_view(p + 6, count);
        pos_ += 6 + count;
        // A string's separator may be written as a DWORD: its upper half is passed over.
        if (token == kString && data_.size() - pos_ >= 4) {
          const std::uint16_t sep = word(data_.data() + pos_);
          if ((sep == kComma || sep == kSemicolon) && word(data_.data() + pos_ + 2) == 0) {
            pos_ += 4;
          }
        }
        return t;
      }
      case kInteger:
        if (!need(4)) return cur_;
        t.kind = Tok::Int;
        t.integer = static_cast<std::int32_t>(dword(p + 2));
        t.real = static_cast<float>(t.integer);
        pos_ += 6;
        return t;
      case kGuid:
        if (!need(16)) return cur_;
        t.kind = Tok::Guid;
        t.text = std::string_view(p + 2, 16);
        pos_ += 18;
        return t;
      case kIntegerList:
      case kFloatList: {
        if (!need(4)) return cur_;
        const std::uint32_t count = dword(p + 2);
        const std::size_t size =
            token == kIntegerList ? 4 : static_cast<std::size_t>(floatBits_ / 8);
        // Dividing the bytes left avoids a product that could overflow for a huge count. With 20
        // bytes after the count and 4-byte values, 5 values pass and 6 fail.
        if ((left - 6) / size < count) {
          fail(pos_,
               "a list of " + std::to_string(count) + " values runs past the end of the data");
          return cur_;
        }
        pos_ += 6;
        if (count > 0) {
          list_ = token == kIntegerList ? List::Ints : List::Reals;
          listPos_ = pos_;
          listLeft_ = count;
          // pos_ jumps over the whole list at once while listPos_ walks through it, so skipObject
          // can drop the rest just by clearing list_.
          pos_ += count * size;
        }
        continue;
      }
      case kOBrace:
        t.kind = Tok::OBrace;
        pos_ += 2;
        return t;
      case kCBrace:
        t.kind = Tok::CBrace;
        pos_ += 2;
        return t;
      case kComma:
        t.kind = Tok::Comma;
        pos_ += 2;
        return t;
      case kSemicolon:
        t.kind = Tok::Semicolon;
        pos_ += 2;
        return t;
      case kTemplate:
        t.kind = Tok::Template;
        pos_ += 2;
        return t;
      default:
        // Other punctuation (12 to 18) and the type keywords of templates (40 to 53).
        if ((token >= 12 && token <= 18) || (token >= 40 && token <= 53)) {
          t.kind = Tok::Other;
          pos_ += 2;
          return t;
        }
        fail(pos_, "unknown token " + std::to_string(token));
        return cur_;
    }
  }
}

void Tokenizer::skipSeparators() {
  while (peek().kind == Tok::Comma || peek().kind == Tok::Semicolon) next();
}

// The route through tokens: it passes separators, accepts both Int and Real, and reports a failure
// for anything else. The values are copied out before next(), because t refers to the looked-ahead
// token.
bool Tokenizer::slowNumber(float* real, int* integer) {
  skipSeparators();
  const Token& t = peek();
  if (t.kind != Tok::Int && t.kind != Tok::Real) {
    if (!failed_) fail(t.pos, "a number was expected");
    return false;
  }
  if (real) *real = t.real;
  if (integer) *integer = toInt(t.integer);
  next();
  return true;
}

bool Tokenizer::readInt(int& value) {
  // The shortcut into the list is barred while a token is looked ahead, as that token comes before
  // the list's next value.
  if (!peeked_ && encoding_ == Encoding::Binary && listValue(nullptr, &value)) return true;
  return slowNumber(nullptr, &value);
}

bool Tokenizer::readReal(float& value) {
  if (!peeked_ && encoding_ == Encoding::Binary && listValue(&value, nullptr)) return true;
  return slowNumber(&value, nullptr);
}

// Reads up to n values by the quickest way open at each step: a block copy from a binary list,
// runValue on text, or a single token read, which handles comments and reports faults. After a
// token read the loop tries the quick ways again. A result below n means a failure, with the
// values before it stored.
template <class T>
std::size_t Tokenizer::readValues(T* out, std::size_t n) {
  constexpr bool ints = std::is_same_v<T, int>;
  const char* b = data_.data();
  const char* e = b + data_.size();
  std::size_t i = 0;
  while (i < n) {
    // A block copy needs the same four-byte type on both sides; 64-bit reals and lists of the
    // other kind are converted one by one.
    if (!peeked_ && encoding_ == Encoding::Binary && list_ == (ints ? List::Ints : List::Reals) &&
        (ints || floatBits_ == 32)) {
      // A binary list of the very kind: copied as it is.
      const std::size_t take = std::min<std::size_t>(n - i, listLeft_);
      std::memcpy(out + i, data_.data() + listPos_, take * 4);
      i += take;
      takeListInts(take);
      continue;
    }
    if (!peeked_ && encoding_ == Encoding::Text) {
      if (const char* q = runValue(b + pos_, e, e, out[i])) {
        pos_ = static_cast<std::size_t>(q - b);
        ++i;
        continue;
      }
    }
    bool ok;
    if constexpr (ints) {
      ok = readInt(out[i]);
    } else {
      ok = readReal(out[i]);
    }
    if (!ok) return i;
    ++i;
  }
  return i;
}

std::size_t Tokenizer::readReals(float* out, std::size_t n) { return readValues(out, n); }
std::size_t Tokenizer::readInts(int* out, std::size_t n) { return readValues(out, n); }

// Names pass as strings too. The result is a view into the data, not a copy.
bool Tokenizer::readString(std::string_view& value) {
  skipSeparators();
  const Token& t = peek();
  if (t.kind != Tok::String && t.kind != Tok::Name) {
    if (!failed_) fail(t.pos, "a string was expected");
    return false;
  }
  value = t.text;
  next();
  return true;
}

// Passes over the rest of an object whose opening brace has been read, hence the starting depth of
// 1. From "a { b } }" the depth goes to 2, 1 and 0, and the position ends after the last brace.
void Tokenizer::skipObject() {
  int depth = 1;
  // A looked-ahead token lies before pos_, so a brace in it has to be counted before the scan goes
  // on.
  if (peeked_) {
    const Tok k = next().kind;
    if (k == Tok::End) return;
    if (k == Tok::OBrace) ++depth;
    if (k == Tok::CBrace && --depth == 0) return;
  }
  if (encoding_ == Encoding::Binary) {
    for (;;) {
      // The rest of a list is passed over by its count.
      listLeft_ = 0;
      list_ = List::None;
      const Tok k = next().kind;
      if (k == Tok::End) return;
      if (k == Tok::OBrace) ++depth;
      if (k == Tok::CBrace && --depth == 0) return;
    }
  }
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* p = b + pos_;
  // Text is scanned by bytes, without forming tokens. Strings and comments are stepped over whole,
  // so that braces inside them do not change the depth.
  while (p < e) {
    const char c = *p;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) {
        pos_ = static_cast<std::size_t>(p + 1 - b);
        return;
      }
    } else if (c == '"') {
      const void* close = std::memchr(p + 1, '"', static_cast<std::size_t>(e - p - 1));
      if (!close) {
        fail(static_cast<std::size_t>(p - b), "a string without its closing quote");
        return;
      }
      p = static_cast<const char*>(close);
    } else if (c == '#' || (c == '/' && p + 1 < e && p[1] == '/')) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(e - p));
      // Without a final line feed p goes to the last byte, and the step below then ends the loop
      // exactly at e.
      p = nl ? static_cast<const char*>(nl) : e - 1;
    }
    ++p;
  }
  // The text ended before the closing brace: the position goes to the end, and no failure is
  // recorded here.
  pos_ = data_.size();
}

}  // namespace cme::x
