// Arrays that grow from small to large and back keep their elements, whichever kind of room
// they are in (the sanitizer build checks that each room goes back the way it came).
#include "core/base/large_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace cme {
namespace {

TEST(LargeArrays, GrowingPastTheLargeSizeKeepsTheElements) {
  LargeArray<std::uint32_t> a;
  for (std::uint32_t i = 0; i < 3'000'000; ++i) a.push_back(i * 7);  // past 4 MB, in steps
  ASSERT_EQ(a.size(), 3'000'000u);
  for (std::uint32_t i = 0; i < a.size(); i += 4099) ASSERT_EQ(a[i], i * 7);
  a.resize(10);
  a.shrink_to_fit();  // back to small room
  EXPECT_EQ(a[9], 63u);
  a.resize(5'000'000);  // new elements unset; those before stay
  a[4'999'999] = 1;
  EXPECT_EQ(a[9], 63u);
  EXPECT_EQ(a[4'999'999], 1u);
}

}  // namespace
}  // namespace cme
