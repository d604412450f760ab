// Matrices the tests build their cases from, and their comparison.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/base/vectors.h"

namespace cme::test {

// A move by (x, y, z), for row vectors: the translation stands in the last row.
inline FrameTransformMatrix Translation(float x, float y, float z) {
  FrameTransformMatrix m;
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

// Every element of `got` within 1e-5 of `want`'s; `what` names the case in a failure.
inline void ExpectNear(const FrameTransformMatrix& got, const FrameTransformMatrix& want,
                       const std::string& what = "") {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-5) << what << " element " << i;
}

}  // namespace cme::test
