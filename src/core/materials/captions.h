// Joining caption and status texts piece by piece. (Chained operator+ on temporaries trips a
// false -Wrestrict warning of GCC 12 at -O3; appending does not.)
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace cme {

inline std::string Caption(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const auto part : parts) text.append(part);
  return text;
}

}  // namespace cme
