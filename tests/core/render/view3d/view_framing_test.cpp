// Fit All and Fit Selected: the box of a frame and all below it in world space, and a fit that
// keeps that box inside all four views with a margin.
#include "core/render/view3d/view_framing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/base/view_math.h"
#include "core/render/view3d/three_d_view.h"
#include "core/scene/derived.h"

namespace cme {
namespace {

Frame Cube(const std::string& name, float half) {
  Frame f(name);
  f.hasMesh = true;
  for (int k = 0; k < 8; ++k)
    f.vertices.push_back({k & 1 ? half : -half, k & 2 ? half : -half, k & 4 ? half : -half});
  f.faces = {{0, 1, 3, 2}, {4, 6, 7, 5}};
  Nonfiledata(f);
  return f;
}

TEST(ViewFraming, TheBoxOfAFrameTakesItsPlaceAndEverythingBelowIt) {
  Frame root("root");
  root.frameMatrix.m[12] = 10;  // the whole tree moved 10 along x
  root.children.push_back(Cube("a", 1));
  root.children[0].frameMatrix.m[13] = 5;
  root.children[0].children.push_back(Cube("b", 2));
  root.children[0].children[0].frameMatrix.m[14] = -4;
  root.children.push_back(Cube("c", 1));  // beside "a": not in its box
  root.children[1].frameMatrix.m[12] = 100;
  Frame empty("empty");
  empty.frameMatrix.m[12] = 3;
  root.children.push_back(empty);

  const WorldBox a = FramesBox(root, root.children[0]);
  ASSERT_FALSE(a.empty);
  EXPECT_EQ(a.lo, (Vector{8, 3, -6}));
  EXPECT_EQ(a.hi, (Vector{12, 7, 1}));
  // A frame without any mesh below it: its origin.
  const WorldBox e = FramesBox(root, root.children[2]);
  EXPECT_EQ(e.lo, (Vector{13, 0, 0}));
  EXPECT_EQ(e.hi, (Vector{13, 0, 0}));
  const WorldBox all = FramesBox(root, root);
  EXPECT_EQ(all.hi.x, 111);
}

TEST(ViewFraming, AFitKeepsTheBoxInsideEveryViewWithAMargin) {
  struct Case {
    Vector lo, hi;
    int width3D, height3D;
  };
  const Case cases[] = {{{-1, -1, -1}, {1, 1, 1}, 400, 300},
                        {{0, 0, 0}, {40, 1, 2}, 300, 400},
                        {{-5, 10, 3}, {-4, 30, 3}, 640, 200}};
  for (const Case& c : cases) {
    TwoDViewSizes sizes;
    sizes.width[0] = sizes.width[1] = 300;
    sizes.width[2] = 320;
    sizes.height[0] = sizes.height[2] = 200;
    sizes.height[1] = 210;
    ViewState view;
    FitViewsToBox({c.lo, c.hi, false}, sizes, c.width3D, c.height3D, view);
    const Vector centre{(c.lo.x + c.hi.x) / 2, (c.lo.y + c.hi.y) / 2, (c.lo.z + c.hi.z) / 2};
    EXPECT_EQ(view.TwoDCenter, (Vector{-centre.x, -centre.y, -centre.z}));
    EXPECT_EQ(view.cameraCenter, view.TwoDCenter);
    // 2D: each extent within kFitFill of its view, and one of them at it.
    const Vector e{c.hi.x - c.lo.x, c.hi.y - c.lo.y, c.hi.z - c.lo.z};
    const float pairs[6][2] = {{e.x, 300}, {e.x, 300}, {e.y, 200},
                               {e.y, 200}, {e.z, 210}, {e.z, 320}};
    float tightest = 0;
    for (const auto& [extent, pixels] : pairs) {
      EXPECT_LE(extent * view.TwoDScale, kFitFill * pixels + 1e-3f);
      tightest = std::max(tightest, extent * view.TwoDScale / pixels);
    }
    EXPECT_NEAR(tightest, kFitFill, 1e-4);
    // 3D: every corner of the box inside the picture, from any side.
    for (const float angleY : {0.0f, 1.0f, 2.5f, 4.168f}) {
      Model model;
      ThreeDView threeD;
      threeD.Attach(model, view);
      threeD.graphicsInterface = kSoftwareInterface;
      threeD.FrameResize(c.width3D, c.height3D);
      threeD.angleY = angleY;
      const FrameTransformMatrix eye = EyeMatrix({}, view.cameraCenter, threeD.ViewMatrix());
      for (int k = 0; k < 8; ++k) {
        const Vector p = VectorMatrix(
            {k & 1 ? c.hi.x : c.lo.x, k & 2 ? c.hi.y : c.lo.y, k & 4 ? c.hi.z : c.lo.z}, eye);
        ASSERT_GT(p.z, kNearPlane);
        EXPECT_LE(std::abs(p.x / p.z * threeD.projScale), threeD.halfW);
        EXPECT_LE(std::abs(p.y / p.z * threeD.projScale), threeD.halfH);
      }
    }
  }
}

TEST(ViewFraming, APointIsCentredOnAndAnEmptyBoxChangesNothing) {
  ViewState view;
  view.TwoDScale = 33;
  view.cameraDistance = 7;
  TwoDViewSizes sizes;
  FitViewsToBox({}, sizes, 100, 100, view);
  EXPECT_EQ(view.TwoDCenter, (Vector{}));
  FitViewsToBox({{1, 2, 3}, {1, 2, 3}, false}, sizes, 100, 100, view);
  EXPECT_EQ(view.TwoDCenter, (Vector{-1, -2, -3}));
  EXPECT_EQ(view.TwoDScale, 33);
  EXPECT_EQ(view.cameraDistance, 7);
}

}  // namespace
}  // namespace cme
