// Face normals, frame bounds and the first fit of the views.
#include "core/scene/derived.h"

#include <gtest/gtest.h>

namespace cme {
namespace {

// The corner normals of a face are added up and brought to length 1. Face 0 sums to (0, 1, 2),
// whose length is the root of 5, giving 0.447214 and 0.894427. In face 1 the two normals cancel,
// and a sum of length zero must give the zero vector, not a division by zero.
TEST(NonfiledataTest, FaceNormalsAverageTheCornerNormals) {
  Frame f;
  f.normals.normals = {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  f.normals.faceNormalIndices = {FaceP{0, 1, 2}, FaceP{3, 4}};
  Nonfiledata(f);
  ASSERT_EQ(f.faceNormals.normals.size(), 2u);
  EXPECT_NEAR(f.faceNormals.normals[0].x, 0, 1e-6);
  EXPECT_NEAR(f.faceNormals.normals[0].y, 0.447214, 1e-6);
  EXPECT_NEAR(f.faceNormals.normals[0].z, 0.894427, 1e-6);
  EXPECT_EQ(f.faceNormals.normals[1], (Vector{0, 0, 0}));
}

// Vertex 0 is used by no face, so its 100s must not widen the bounds. The index 99 has to be
// skipped before the vertex list is read.
TEST(NonfiledataTest, BoundsCoverTheFaceVerticesOnly) {
  Frame f;
  f.vertices = {{100, 100, 100}, {1, 2, 3}, {-1, 0, 5}, {0, -4, 1}};
  f.faces = {FaceP{2, 1, 3}, FaceP{1, 99}};  // 99 points outside the list
  Nonfiledata(f);
  EXPECT_EQ(f.boundsMin, (Vector{-1, -4, 1}));
  EXPECT_EQ(f.boundsMax, (Vector{1, 2, 5}));
}

// A default root gives a box of one point, which has no extent to divide by. The flag stays false,
// so a later call can still fit.
TEST(FitViewsToModelTest, SinglePointChangesNothing) {
  Frame root;
  ViewState v;
  FitViewsToModel(root, TwoDViewSizes{}, v);
  EXPECT_FALSE(v.ViewsFitted);
  EXPECT_EQ(v.TwoDScale, 20.0f);
  EXPECT_EQ(v.cameraDistance, 30.0f);
}

TEST(FitViewsToModelTest, ViewsWithoutSizeStayUnfitted) {
  Frame root;
  root.boundsMax = {1, 1, 1};
  TwoDViewSizes sizes;
  for (int i = 0; i < 3; ++i) sizes.width[i] = sizes.height[i] = 0;
  ViewState v;
  FitViewsToModel(root, sizes, v);
  EXPECT_FALSE(v.ViewsFitted);
  EXPECT_EQ(v.TwoDScale, 20.0f);
  // The first call left the flag unset, so this one does the fit: 10 pixels over an extent of 1
  // give a scale of 10.
  for (int i = 0; i < 3; ++i) sizes.width[i] = sizes.height[i] = 10;
  FitViewsToModel(root, sizes, v);
  EXPECT_TRUE(v.ViewsFitted);
  EXPECT_EQ(v.TwoDScale, 10.0f);
}

// Only x has an extent, so the scale is 400 / 2 = 200 and the distance is that extent, 2. The tiny
// sizes 7, 9 and 11 belong to flat axes and must not limit the scale.
TEST(FitViewsToModelTest, FlatModelUsesTheXYWidthOnly) {
  Frame root;
  root.boundsMin = {-1, 0, 0};
  root.boundsMax = {1, 0, 0};
  TwoDViewSizes sizes;
  sizes.width[0] = 400;
  sizes.height[0] = 7;
  sizes.height[1] = 9;
  sizes.width[2] = 11;
  ViewState v;
  FitViewsToModel(root, sizes, v);
  EXPECT_TRUE(v.ViewsFitted);
  EXPECT_EQ(v.TwoDScale, 200.0f);
  EXPECT_EQ(v.cameraDistance, 2.0f);
  // A second fit changes nothing.
  root.boundsMax = {9, 0, 0};
  // ViewsFitted is already set, so the wider box is ignored; fitting it would have given 400 / 10
  // = 40.
  FitViewsToModel(root, sizes, v);
  EXPECT_EQ(v.TwoDScale, 200.0f);
}

TEST(FitViewsToModelTest, ChildOriginsWidenTheBoxAndCentreIsNegated) {
  Frame root;
  root.boundsMin = {0, 0, 0};
  root.boundsMax = {2, 2, 2};
  Frame child;
  child.frameMatrix.m[12] = 10;  // a mesh-less frame contributes its origin
  root.children.push_back(child);
  TwoDViewSizes sizes;
  for (int i = 0; i < 3; ++i) sizes.width[i] = sizes.height[i] = 100;
  ViewState v;
  FitViewsToModel(root, sizes, v);
  // The child's origin stretches the box to (0, 0, 0) to (10, 2, 2). Its centre (5, 1, 1) is
  // stored negated, and the longest extent, 10, sets the distance and the scale 100 / 10.
  EXPECT_EQ(v.TwoDCenter, (Vector{-5, -1, -1}));
  EXPECT_EQ(v.cameraCenter, v.TwoDCenter);
  EXPECT_EQ(v.cameraDistance, 10.0f);
  EXPECT_EQ(v.TwoDScale, 10.0f);
}

}  // namespace
}  // namespace cme
