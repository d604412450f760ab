// Numbers as the dotXSI writer prints them: integers in decimal and reals exactly as printf "%g"
// writes them (6 significant digits, trailing zeros dropped, exponent form below 1e-4 and from
// 1e6), but without going through printf, which dominates the time of writing large models.
#pragma once

#include <cstddef>
#include <string>

namespace cme {

// Room that FormatReal and FormatInt need at `out`.
inline constexpr std::size_t kMaxNumberText = 32;

// Writes the "%g" form of `value` at `out` and returns the end of it.
char* FormatReal(char* out, float value);
// Writes the decimal form of `value` at `out` and returns the end of it.
char* FormatInt(char* out, long long value);

// The same, appended to a string.
void AppendReal(std::string& out, float value);

}  // namespace cme
