// Products, transforms, normalisation, rounding and the camera matrix.
#include "core/base/view_math.h"

#include <gtest/gtest.h>

#include <bit>

#include "support/matrices.h"

namespace cme {
namespace {

using test::Translation;

// Small matrices with hand-worked results pin down the conventions: points are row vectors,
// translation sits in m[12] to m[14], and the left factor of a product acts first. Setting four
// entries is enough for the turn because a default matrix is the identity, which the product test
// also relies on. Results are compared exactly where the arithmetic is in small whole numbers, and
// with a tolerance where sines, cosines or division come in.
FrameTransformMatrix QuarterTurnZ() {  // rotates +x to +y for row vectors
  FrameTransformMatrix m;
  m.m[0] = 0;
  m.m[1] = 1;
  m.m[4] = -1;
  m.m[5] = 0;
  return m;
}

TEST(ViewMathTest, PiIsOneStepBelowTheNearestFloat) {
  // Compares bits because a float comparison with tolerance would also accept the neighbour
  // 0x40490FDB, the float nearest to pi.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(kPi), 0x40490FDAu);
}

TEST(ViewMathTest, ProductsFollowRowVectorOrder) {
  const FrameTransformMatrix t = Translation(1, 0, 0), r = QuarterTurnZ(), id;
  EXPECT_EQ(MatrixMatrix(id, r), r);
  EXPECT_EQ(MatrixMatrix(r, id), r);
  // translate then rotate: the origin ends at (0, 1, 0); rotate then translate: at (1, 0, 0).
  const Vector o{};
  EXPECT_EQ(VectorMatrix(o, MatrixMatrix(t, r)), (Vector{0, 1, 0}));
  EXPECT_EQ(VectorMatrix(o, MatrixMatrix(r, t)), (Vector{1, 0, 0}));
}

TEST(ViewMathTest, VectorAndNormTransforms) {
  const FrameTransformMatrix m = MatrixMatrix(QuarterTurnZ(), Translation(4, 5, 6));
  EXPECT_EQ(VectorMatrix({0, 0, 0}, m), (Vector{4, 5, 6}));
  // Directions ignore the translation: (1, 0, 0) only turns to (0, 1, 0), while as a point it
  // would land at (4, 6, 6).
  EXPECT_EQ(NormMatrix({1, 0, 0}, m), (Vector{0, 1, 0}));
  EXPECT_EQ(dotproduct({1, 2, 3}, {4, 5, 6}), 32.0f);
}

TEST(ViewMathTest, Normalize) {
  // A zero vector has no direction and comes back as zero, not as the NaN that 0 / 0 would give.
  EXPECT_EQ(Normalize({0, 0, 0}), (Vector{0, 0, 0}));
  const Vector n = Normalize({0, 3, 4});
  EXPECT_FLOAT_EQ(n.y, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
}

TEST(ViewMathTest, Round) {
  struct Case {
    float in;
    int out;
  };
  // The results are those of adding a half and cutting toward zero: -1.7 becomes -1.2 and then -1,
  // not the nearest integer -2.
  for (Case c : {Case{2.5f, 3}, {2.49f, 2}, {-2.5f, -2}, {-0.4f, 0}, {-1.7f, -1}, {0.f, 0}}) {
    EXPECT_EQ(round(c.in), c.out) << c.in;
  }
}

TEST(ViewMathTest, CameraMatrixForBothInterfaces) {
  const FrameTransformMatrix s = ViewMatrix(0, 0, 0, 30, kSoftwareInterface);
  FrameTransformMatrix expected = Translation(0, 0, 30);
  EXPECT_EQ(s, expected);
  const FrameTransformMatrix g = ViewMatrix(0, 0, 0, 30, kOpenGLInterface);
  EXPECT_EQ(g.m[14], -30);
  // The x and z rows change sign and the y row stays, so the two interfaces differ by a half turn
  // about y.
  for (int i : {0, 1, 2, 8, 9, 10}) EXPECT_NEAR(g.m[i], -s.m[i], 1e-6) << i;
  EXPECT_NEAR(g.m[5], 1, 1e-6);
  // angleY of exactly pi takes the first branch: b = 2 pi, so cos b is about 1.
  const FrameTransformMatrix h = ViewMatrix(0, kPi, 0, 1, kOpenGLInterface);
  EXPECT_NEAR(h.m[0], 1, 1e-5);
}

TEST(ViewMathTest, EyeMatrixShiftsByCameraCenterBeforeTheView) {
  const FrameTransformMatrix v = ViewMatrix(0, 0, 0, 10, kSoftwareInterface);
  const FrameTransformMatrix e = EyeMatrix(Translation(1, 0, 0), {0, 2, 0}, v);
  // With zero angles the view only adds 10 to z: the origin goes to (1, 0, 0), then (1, 2, 0),
  // then (1, 2, 10).
  EXPECT_EQ(VectorMatrix({0, 0, 0}, e), (Vector{1, 2, 10}));
}

}  // namespace
}  // namespace cme
