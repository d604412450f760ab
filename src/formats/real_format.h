// Numbers as the dotXSI writer prints them: integers in decimal and reals exactly as printf "%g"
// writes them (6 significant digits, trailing zeros dropped, exponent form below 1e-4 and from
// 1e6), but without going through printf, which dominates the time of writing large models.
#pragma once

#include <string>

namespace cme {

// Appends the "%g" form of `value`.
void AppendReal(std::string& out, float value);
// Appends the decimal form of `value`.
void AppendInt(std::string& out, long long value);

}  // namespace cme
