#include "formats/real_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace cme {

namespace {

// Powers of ten that are exact in a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

void appendSlow(std::string& out, float value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  out.append(buf, r.ptr);
}

// The six significant digits of a (> 0) and its decimal exponent, correctly rounded (half to
// even, as printf rounds the exact binary value). False when the double arithmetic cannot
// decide the rounding or the exponent lies outside the exact powers; the caller then falls back.
bool sixDigits(double a, std::uint32_t& digits, int& exponent) {
  int binary = 0;
  std::frexp(a, &binary);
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

void AppendInt(std::string& out, long long value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void AppendReal(std::string& out, float value) {
  if (value == 0) {
    out += std::signbit(value) ? "-0" : "0";
    return;
  }
  if (!std::isfinite(value)) {
    appendSlow(out, value);
    return;
  }
  std::uint32_t digits = 0;
  int e = 0;
  if (!sixDigits(std::fabs(static_cast<double>(value)), digits, e)) {
    appendSlow(out, value);
    return;
  }
  char d[6];
  for (int i = 5; i >= 0; --i) {
    d[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  int last = 5;  // the last significant digit once trailing zeros are dropped
  while (last > 0 && d[last] == '0') --last;

  char buf[32];
  char* p = buf;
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
  out.append(buf, p);
}

}  // namespace cme
