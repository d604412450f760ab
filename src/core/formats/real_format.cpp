#include "core/formats/real_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cme {

namespace {

// Powers of ten that are exact in a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// "00" to "99": two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* formatSlow(char* out, float value) {
  return std::to_chars(out, out + kMaxNumberText, value, std::chars_format::general, 6).ptr;
}

// The six significant digits of a (> 0) and its decimal exponent, correctly rounded (half to
// even, as printf rounds the exact binary value). False when the double arithmetic cannot
// decide the rounding or the exponent lies outside the exact powers; the caller then falls back.
bool sixDigits(double a, std::uint32_t& digits, int& exponent) {
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int binary = static_cast<int>((bits >> 52) & 0x7FF) - 1022;  // as frexp gives it
  // log10(2) times the binary exponent: the decimal exponent or one below it.
  int e = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int shift = 5 - e;
    if (shift > 22 || shift < -22) return false;
    // One correctly rounded operation with an exact power: the error stays far below 1e-9.
    const double y = shift >= 0 ? a * kPow10[shift] : a / kPow10[-shift];
    if (y < 1e5) {
      --e;
      continue;
    }
    if (y >= 1e6) {
      ++e;
      continue;
    }
    const double whole = std::floor(y);
    const double frac = y - whole;
    if (std::fabs(frac - 0.5) < 1e-6) return false;  // a tie or too close to one to tell
    std::uint32_t d = static_cast<std::uint32_t>(whole) + (frac > 0.5 ? 1 : 0);
    if (d == 1000000) {
      d = 100000;
      ++e;
    }
    digits = d;
    exponent = e;
    return true;
  }
  return false;
}

}  // namespace

char* FormatInt(char* out, long long value) {
  unsigned long long v = static_cast<unsigned long long>(value);
  if (value < 0) {
    *out++ = '-';
    v = 0 - v;
  }
  char buf[20];
  char* p = buf + sizeof buf;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * v, 2);
  } else {
    *--p = static_cast<char>('0' + v);
  }
  const std::size_t n = static_cast<std::size_t>(buf + sizeof buf - p);
  std::memcpy(out, p, n);
  return out + n;
}

void AppendReal(std::string& out, float value) {
  char buf[kMaxNumberText];
  out.append(buf, FormatReal(buf, value));
}

char* FormatReal(char* out, float value) {
  if (value == 0) {
    if (std::signbit(value)) *out++ = '-';
    *out++ = '0';
    return out;
  }
  if (!std::isfinite(value)) return formatSlow(out, value);
  std::uint32_t digits = 0;
  int e = 0;
  if (!sixDigits(std::fabs(static_cast<double>(value)), digits, e)) {
    return formatSlow(out, value);
  }
  char d[6];
  std::memcpy(d, kDigitPairs + 2 * (digits / 10000), 2);
  std::memcpy(d + 2, kDigitPairs + 2 * (digits / 100 % 100), 2);
  std::memcpy(d + 4, kDigitPairs + 2 * (digits % 100), 2);
  int last = 5;  // the last significant digit once trailing zeros are dropped
  while (last > 0 && d[last] == '0') --last;

  char* p = out;
  if (value < 0) *p++ = '-';
  if (e >= -4 && e < 6) {
    if (e >= 0) {
      for (int i = 0; i <= e; ++i) *p++ = d[i];
      if (last > e) {
        *p++ = '.';
        for (int i = e + 1; i <= last; ++i) *p++ = d[i];
      }
    } else {
      *p++ = '0';
      *p++ = '.';
      for (int i = 0; i < -e - 1; ++i) *p++ = '0';
      for (int i = 0; i <= last; ++i) *p++ = d[i];
    }
  } else {
    *p++ = d[0];
    if (last > 0) {
      *p++ = '.';
      for (int i = 1; i <= last; ++i) *p++ = d[i];
    }
    *p++ = 'e';
    *p++ = e < 0 ? '-' : '+';
    const int ae = e < 0 ? -e : e;
    if (ae >= 100) *p++ = static_cast<char>('0' + ae / 100);
    *p++ = static_cast<char>('0' + ae / 10 % 10);
    *p++ = static_cast<char>('0' + ae % 10);
  }
  return p;
}

}  // namespace cme
