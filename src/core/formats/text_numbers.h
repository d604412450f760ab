// The numbers of the text encoding, shared by the tokenizer's single reads and its reads of
// long lists on several threads: the character classes, and decimal numbers read exactly as
// the nearest float (or as an integer) without going through the C library where the plain
// form allows.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace cme::x::text {

// Character classes of the text encoding.
enum : std::uint8_t { kNameChar = 0, kSpaceChar = 1, kPunctChar = 2 };
constexpr std::array<std::uint8_t, 256> makeClasses() {
  std::array<std::uint8_t, 256> c{};
  for (int i = 0; i <= 0x20; ++i) c[static_cast<std::size_t>(i)] = kSpaceChar;
  for (unsigned char p : std::string_view("{};,()[]<>\"#")) c[p] = kPunctChar;
  return c;
}
constexpr std::array<std::uint8_t, 256> kClass = makeClasses();

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whether rounding the (correctly rounded) double to float gives the float nearest to the
// decimal: not when the double lies next to a point halfway between two floats.
inline bool safeToFloat(double d) {
  if (d != 0 && (d < 1.17549435e-38 || d > 3.40282346e38)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const std::uint64_t low = bits & ((std::uint64_t{1} << 29) - 1);
  const std::uint64_t half = std::uint64_t{1} << 28;
  return low + 1 < half || low > half + 1;
}

// A decimal number at p: its end, or null when p holds none. Integers without point or
// exponent set isInt.
inline const char* parseDecimal(const char* p, const char* e, bool& isInt, std::int64_t& integer,
                                float& real) {
  {
    // The plain form first: sign, up to 18 digits with an optional point, no exponent.
    const char* q = p;
    const bool negative = q < e && *q == '-';
    if (negative || (q < e && *q == '+')) ++q;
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
  const char* const start = p;
  bool negative = false;
  if (p < e && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t mantissa = 0;
  int digits = 0, exp10 = 0;
  bool any = false;
  for (; p < e && isDigit(*p); ++p) {
    any = true;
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
  if (!any) return nullptr;
  if (p < e && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool expNegative = false;
    if (q < e && (*q == '-' || *q == '+')) expNegative = *q++ == '-';
    if (q < e && isDigit(*q)) {
      int x = 0;
      for (; q < e && isDigit(*q); ++q) x = std::min(x * 10 + (*q - '0'), 100000);
      exp10 += expNegative ? -x : x;
      isInt = false;
      p = q;
    }
  }
  if (isInt) {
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
    const auto r = std::from_chars(start + (*start == '+'), p, real);
    if (r.ec == std::errc::result_out_of_range) {
      real = exp10 > 0 ? (negative ? -3.40282347e38f : 3.40282347e38f) : 0.0f;
    }
  }
  integer = static_cast<std::int64_t>(std::clamp(static_cast<double>(real), -9.2e18, 9.2e18));
  return p;
}

// Where a number or name ends: white space, punctuation, a comment or the end.
inline bool endsToken(const char* p, const char* e) {
  return p == e || kClass[static_cast<unsigned char>(*p)] != kNameChar ||
         (*p == '/' && p + 1 < e && p[1] == '/');
}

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
inline const char* plainValue(const char* p, T& value) {
  const bool negative = *p == '-';
  const char* q = p + negative;
  std::uint64_t m = static_cast<unsigned char>(*q) - static_cast<unsigned>('0');
  if (m > 9) return nullptr;
  ++q;
  int digits = 1;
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
    if (m != 0 && fraction != 0 && !safeToFloat(d)) return nullptr;
    value = static_cast<float>(negative ? -d : d);
  }
  return q;
}

// One plain value of a numeric run at p, after white space and separators: its end, or null
// when something else comes (a comment, a name, a brace) or the value would start at `stop`.
template <class T>
inline const char* runValue(const char* p, const char* e, const char* stop, T& value) {
  if (e - p > 128) {
    const char* safe = e - 64;
    while (p < safe && kSkip[static_cast<unsigned char>(*p)]) ++p;
    if (p < safe) {
      if (p >= stop) return nullptr;
      if (const char* q = plainValue(p, value)) return q;
    }
  }
  while (p < e &&
         (kClass[static_cast<unsigned char>(*p)] == kSpaceChar || *p == ';' || *p == ',')) {
    ++p;
  }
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

}  // namespace cme::x::text
