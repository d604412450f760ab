// The 2D views: the plane mapping, what PaintPlane draws (compared with golden pictures) and how
// it treats frames it must not or cannot draw.
#include "core/render/plane2d/two_d_win_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/animation/frame_pose.h"
#include "support/golden.h"

namespace cme {
namespace {

FrameTransformMatrix Placed(float angleZ, Vector t) {
  FrameTransformMatrix m;
  const float c = std::cos(angleZ), s = std::sin(angleZ);
  m.m[0] = c, m.m[1] = s, m.m[4] = -s, m.m[5] = c;
  m.m[12] = t.x, m.m[13] = t.y, m.m[14] = t.z;
  return m;
}

Frame Box(const std::string& name, Vector lo, Vector hi) {
  Frame f(name);
  f.hasMesh = true;
  for (int i = 0; i < 8; ++i) {
    f.vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  }
  f.faces = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  return f;
}

Frame Triangle(const std::string& name, Vector a, Vector b, Vector c) {
  Frame f(name);
  f.hasMesh = true;
  f.vertices = {a, b, c};
  f.faces = {{0, 1, 2}};
  return f;
}

// A selected, rotated body with a child, an unselected sibling and an invisible frame whose
// child is visible; the orbit centre and the pan both off the origin.
struct Scene {
  Model model;
  ViewState view;
  Scene() {
    Frame body = Box("body", {-1, -0.75f, -0.5f}, {1, 0.75f, 0.5f});
    body.frameMatrix = Placed(0.5f, {1, 0.5f, -0.5f});
    body.selectState = 1;
    Frame arm = Triangle("arm", {0, 0, 0}, {1, 0.5f, 0.5f}, {0.5f, 1, -0.5f});
    arm.frameMatrix = Placed(0, {1.5f, 0, 0});
    arm.selectState = 2;
    body.children.push_back(arm);
    Frame other = Triangle("other", {0, 0, 0}, {-1, 0, 1}, {0, -1.5f, 0.5f});
    other.frameMatrix = Placed(0, {-1.5f, -1, 1});
    Frame hidden = Box("hidden", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    hidden.frameMatrix = Placed(0, {-1.5f, 1.5f, -1});
    hidden.visibleA = false;
    Frame shown = Triangle("shown", {0, 0, 0}, {0.5f, 0, 0}, {0, -0.5f, 0});
    hidden.children.push_back(shown);
    model.root.children = {body, other, hidden};
    view.TwoDScale = 10;
    view.TwoDCenter = {-0.5f, -0.25f, 0.25f};
    view.cameraCenter = {-0.5f, 1, 0.25f};
  }
};

TEST(TwoDPlaneTest, ProjectsAndUnprojectsByPlane) {
  Model model;
  ViewState view;
  struct Case {
    int plane;
    TwoDVect projected;
    Vector unprojected;
  };
  const Case cases[] = {{kPlaneXY, {-1, 2}, {-5, 6, 0}},
                        {kPlaneXZ, {-1, 3}, {-5, 0, 6}},
                        {kPlaneZY, {3, 2}, {0, 6, 5}}};
  for (const Case& c : cases) {
    TwoDWinControl v(model, view, 1, 1, c.plane);
    EXPECT_EQ(v.ProjectPoint({1, 2, 3}), c.projected) << c.plane;
    EXPECT_EQ(v.UnprojectDelta({5, 6}), c.unprojected) << c.plane;
  }
}

TEST(TwoDPlaneTest, MapsWorldPointsToPixels) {
  // (1, 2, 3) at 20 pixels per unit in a 200 x 100 image, no pan.
  Model model;
  ViewState view;
  struct Case {
    int plane;
    int column, row;
  };
  for (const Case& c : {Case{kPlaneXY, 80, 10}, Case{kPlaneXZ, 80, -10}, Case{kPlaneZY, 160, 10}}) {
    TwoDWinControl v(model, view, 100, 200, c.plane);
    v.PaintPlane();
    const TwoDVect p = v.ProjectPoint({1, 2, 3});
    EXPECT_EQ(static_cast<int>(v.PixelColumn(p.u)), c.column) << c.plane;
    EXPECT_EQ(static_cast<int>(v.PixelRow(p.v)), c.row) << c.plane;
  }
}

TEST(TwoDPlaneTest, PaintsEveryPlaneAsItsGolden) {
  Scene scene;
  const char* names[] = {"2d_xy", "2d_xz", "2d_zy"};
  for (int plane = 0; plane < 3; ++plane) {
    TwoDWinControl v(scene.model, scene.view, 1, 1, plane);
    EXPECT_TRUE(test::MatchesGolden(v.ResizePlane(80, 60), names[plane]));
  }
}

TEST(TwoDPlaneTest, PaintsWithTheColoursItIsGiven) {
  Scene scene;
  TwoDWinControl v(scene.model, scene.view, 60, 80, kPlaneXY);
  v.TwoDWinColor = 0x202020;
  v.WireRenderSelected = 0x00FFFF;
  v.WireRenderSelectedChild = 0xFF00FF;
  v.WireRenderUnselected = 0xFFFF00;
  v.WorldAxes = 0x606060;
  EXPECT_TRUE(test::MatchesGolden(v.PaintPlane(), "2d_xy_colours"));
}

TEST(TwoDPlaneTest, WorldAxesCrossAtTheCentreAndTheRootsAxesShowWhenNothingIsSelected) {
  Model model;
  model.root.frameMatrix = Placed(0, {0, 0, 0});
  ViewState view;
  TwoDWinControl v(model, view, 41, 61, kPlaneXY);
  const Image& image = v.PaintPlane();
  ASSERT_EQ(v.halfW, 30);
  ASSERT_EQ(v.halfH, 20);
  // The root's x axis (red) runs from far left up to the origin, its y axis (green) from the
  // origin upwards; the world axes show where those do not cover them.
  EXPECT_EQ(image.at(0, 20), PixelFromColor(0x0000FF));
  EXPECT_EQ(image.at(26, 20), PixelFromColor(0x0000FF));
  EXPECT_EQ(image.at(60, 20), PixelFromColor(v.WorldAxes));
  EXPECT_EQ(image.at(30, 0), PixelFromColor(0x008000));
  EXPECT_EQ(image.at(30, 40), PixelFromColor(v.WorldAxes));
  // The orbit-centre marker surrounds the origin.
  EXPECT_EQ(image.at(28, 17), PixelFromColor(0x007FFF));
  EXPECT_EQ(image.at(32, 22), PixelFromColor(v.TwoDWinColor));
  EXPECT_EQ(image.at(29, 19), PixelFromColor(v.TwoDWinColor));  // inside: the axes are covered
}

TEST(TwoDPlaneTest, SkipsHiddenFramesButNotTheirChildren) {
  Scene scene;
  Frame& hidden = scene.model.root.children[2];
  TwoDWinControl v(scene.model, scene.view, 60, 80, kPlaneXY);
  const std::uint32_t unselected = PixelFromColor(v.WireRenderUnselected);
  const std::uint32_t paper = PixelFromColor(v.TwoDWinColor);
  // (65, 12) is a corner of the hidden box, (60, 17) the first corner of its child's triangle.
  struct Case {
    bool boxA, boxC, child;
    std::uint32_t corner, childCorner;
  };
  const Case cases[] = {{true, true, true, unselected, unselected},
                        {false, true, true, paper, unselected},
                        {true, false, true, paper, unselected},
                        {false, false, false, paper, paper}};
  for (const Case& c : cases) {
    hidden.visibleA = c.boxA;
    hidden.visibleC = c.boxC;
    hidden.children[0].visibleA = c.child;
    const Image& image = v.PaintPlane();
    EXPECT_EQ(image.at(65, 12), c.corner) << c.boxA << c.boxC << c.child;
    EXPECT_EQ(image.at(60, 17), c.childCorner) << c.boxA << c.boxC << c.child;
  }
}

TEST(TwoDPlaneTest, DrawsAPoseThatFitsTheTreeAndBonesAsLines) {
  Scene scene;
  Frame bone("bone");  // no mesh: drawn only as a bone
  bone.frameMatrix = Placed(0, {2, -2, 0});
  scene.model.root.children.push_back(bone);
  TwoDWinControl v(scene.model, scene.view, 60, 80, kPlaneXY);
  const Image rest = v.PaintPlane();
  // The rest pose handed in draws the same picture, and so does a pose of another tree.
  FramePose pose;
  RestPose(scene.model.root, pose);
  v.pose = &pose;
  EXPECT_EQ(v.PaintPlane(), rest);
  FramePose other = pose;
  other.world.pop_back();
  other.world[3].m[12] += 3;
  v.pose = &other;
  EXPECT_EQ(v.PaintPlane(), rest);
  // With bones, a line from the root's origin to the bone's, half way along it.
  v.pose = &pose;
  v.drawBones = true;
  const TwoDVect mid = v.ProjectPoint({1, -1, 0});
  const Image& withBones = v.PaintPlane();
  EXPECT_EQ(
      withBones.at(static_cast<int>(v.PixelColumn(mid.u)), static_cast<int>(v.PixelRow(mid.v))),
      PixelFromColor(v.WireRenderUnselected));
  // A posed frame is drawn where the pose puts it: "other" moved away leaves its corner blank.
  const Image bones = withBones;
  pose.world[3].m[12] += 3;
  EXPECT_NE(v.PaintPlane(), bones);
  EXPECT_EQ(scene.model.root.children[1].frameMatrix, Placed(0, {-1.5f, -1, 1}));
}

TEST(TwoDPlaneTest, LeavesOutFacesThatNameMissingVertices) {
  Model model;
  Frame f = Triangle("t", {-1, -1, 0}, {1, -1, 0}, {0, 1, 0});
  f.faces.push_back({0, 7, 1});
  f.faces.push_back({-1, 2});
  f.faces.push_back({});
  model.root.children.push_back(f);
  Model reference = model;
  reference.root.children[0].faces.resize(1);
  ViewState view;
  TwoDWinControl v(model, view, 40, 40, kPlaneXY);
  TwoDWinControl r(reference, view, 40, 40, kPlaneXY);
  EXPECT_EQ(v.PaintPlane(), r.PaintPlane());
  // Painting only reads the model (the views of a window paint on threads of their own).
  EXPECT_TRUE(model.root.children[0].worldVertices.empty());
}

TEST(TwoDPlaneTest, ResizingToNothingLeavesAnEmptyPicture) {
  Scene scene;
  TwoDWinControl v(scene.model, scene.view, 1, 1, kPlaneZY);
  EXPECT_EQ(v.ResizePlane(0, 0).width(), 0);
  EXPECT_EQ(v.ResizePlane(-5, 10).width(), 0);
  EXPECT_EQ(v.height, 10);
  const Image& image = v.ResizePlane(7, 3);
  EXPECT_EQ(image.width(), 7);
  EXPECT_EQ(image.height(), 3);
  EXPECT_EQ(v.halfW, 3);
  EXPECT_EQ(v.halfH, 1);
}

TEST(TwoDPlaneTest, SurvivesExtremeZoomAndFarGeometry) {
  Scene scene;
  scene.model.root.children[1].vertices[1] = {1e30f, -1e30f, 1e30f};
  scene.model.root.children[1].vertices[2] = {std::nanf(""), 0, 0};
  for (float scale : {5000.0f, 0.01f, 0.0f}) {
    scene.view.TwoDScale = scale;
    for (int plane = 0; plane < 3; ++plane) {
      TwoDWinControl v(scene.model, scene.view, 30, 40, plane);
      EXPECT_EQ(v.PaintPlane().width(), 40);
    }
  }
}

}  // namespace
}  // namespace cme
