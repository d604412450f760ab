// The 3D view without any drawing: its defaults, which frames reach the renderer in which pass
// and with which eye matrix, the projection kept on resize, and the camera drags.
#include "core/render/view3d/three_d_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace cme {
namespace {

// Records what the view hands to a renderer.
struct RecordingRenderer : ThreeDRenderer {
  bool translucent = true;
  int resized = 0;
  std::vector<std::string> calls;
  std::vector<FrameTransformMatrix> matrices;

  void Resize(ThreeDView&) override { ++resized; }
  void BeginRender(ThreeDView&) override { calls.push_back("begin"); }
  bool WantsTranslucentPass(const ThreeDView&) const override { return translucent; }
  void RenderFrame(ThreeDView& view, Frame& frame, const FrameTransformMatrix& mv) override {
    calls.push_back(std::to_string(view.renderPass) + ":" + frame.name);
    matrices.push_back(mv);
  }
  void RenderBones(ThreeDView&, const std::vector<BoneLine>& lines) override { bones = lines; }
  void EndRender(ThreeDView&) override { calls.push_back("end"); }
  std::vector<BoneLine> bones;
};

Frame MeshFrame(const std::string& name) {
  Frame f(name);
  f.hasMesh = true;
  return f;
}

struct Fixture {
  Model model;
  ViewState state;
  ThreeDView view;
  RecordingRenderer renderer;
  Fixture() {
    view.Attach(model, state);
    view.SetRenderer(&renderer);
  }
};

TEST(ThreeDView, AttachSetsTheDefaults) {
  Fixture f;
  f.view.angleX = 1;
  f.view.settings.renderMode = RenderMode::Wireframe;
  f.view.settings.allowTransparent = false;
  f.view.settings.ThreeDWinColor = 0x123456;
  f.view.Attach(f.model, f.state);
  EXPECT_FLOAT_EQ(f.view.angleX, 0.574f);
  EXPECT_FLOAT_EQ(f.view.angleY, 4.168f);
  EXPECT_FLOAT_EQ(f.view.angleZ, 0.0f);
  EXPECT_EQ(f.view.settings.renderMode, RenderMode::Smooth);
  EXPECT_TRUE(f.view.settings.allowTransparent);
  EXPECT_TRUE(f.view.settings.showHiddenTransparent);
  EXPECT_EQ(f.view.graphicsInterface, kOpenGLInterface);
  EXPECT_EQ(f.view.settings.ThreeDWinColor, 0x000000u);
  EXPECT_EQ(f.view.settings.WireRenderSelected, 0x0000FFu);
  EXPECT_EQ(f.view.settings.WireRenderSelectedChild, 0x00FF00u);
  EXPECT_EQ(f.view.settings.WireRenderUnselected, 0xFF0000u);
  EXPECT_EQ(f.view.settings.lightDirection, (Vector{0, 0, -1}));
  EXPECT_EQ(f.view.settings.eyeDirection, (Vector{0, 0, -1}));
  EXPECT_EQ(f.view.cameraCenter, &f.state.cameraCenter);
  EXPECT_EQ(f.view.cameraDistance, &f.state.cameraDistance);
}

TEST(ThreeDView, WalksVisibleMeshFramesInTwoPasses) {
  Fixture f;
  f.model.root = MeshFrame("root");
  Frame a = MeshFrame("a");
  a.visibleC = false;  // skipped, but its child is still visited
  a.children.push_back(MeshFrame("a1"));
  Frame b("b");  // no mesh: nothing to draw
  b.children.push_back(MeshFrame("b1"));
  Frame c = MeshFrame("c");
  c.visibleA = false;
  f.model.root.children = {a, b, c};

  f.view.Render();
  const std::vector<std::string> both = {"begin",  "0:root", "0:a1", "0:b1",
                                         "1:root", "1:a1",   "1:b1", "end"};
  EXPECT_EQ(f.renderer.calls, both);

  f.renderer.calls.clear();
  f.renderer.translucent = false;
  f.view.Render();
  const std::vector<std::string> opaque = {"begin", "0:root", "0:a1", "0:b1", "end"};
  EXPECT_EQ(f.renderer.calls, opaque);
}

TEST(ThreeDView, DrawsNothingWithoutModelOrRenderer) {
  ThreeDView unbound;
  RecordingRenderer renderer;
  unbound.SetRenderer(&renderer);
  unbound.Render();
  EXPECT_TRUE(renderer.calls.empty());

  Fixture f;
  f.view.SetRenderer(nullptr);
  f.view.Render();  // must not crash
  EXPECT_TRUE(f.renderer.calls.empty());
}

TEST(ThreeDView, HandsTheFrameItsEyeMatrix) {
  Fixture f;
  f.model.root = MeshFrame("root");
  Frame child = MeshFrame("child");
  child.frameMatrix.m[12] = 1;  // one unit along x under the root
  f.model.root.frameMatrix.m[13] = 2;
  f.model.root.children.push_back(child);
  f.state.cameraCenter = {0, 0, -3};
  f.state.cameraDistance = 10;
  f.view.graphicsInterface = kSoftwareInterface;
  f.view.angleX = f.view.angleY = f.view.angleZ = 0;
  f.renderer.translucent = false;
  f.view.Render();
  ASSERT_EQ(f.renderer.matrices.size(), 2u);
  // With all angles 0 the software view only pushes the scene along z by the distance.
  const Vector p = VectorMatrix({0, 0, 0}, f.renderer.matrices[1]);
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 7);

  f.renderer.matrices.clear();
  f.view.graphicsInterface = kOpenGLInterface;
  f.view.Render();
  EXPECT_FLOAT_EQ(f.renderer.matrices[0].m[14], -10 - 3 * f.renderer.matrices[0].m[10]);
}

TEST(ThreeDView, DrawsFramesAtAPoseThatFitsTheTree) {
  Fixture f;
  f.model.root = MeshFrame("root");
  f.model.root.children.push_back(MeshFrame("child"));
  f.state.cameraDistance = 10;
  f.view.graphicsInterface = kSoftwareInterface;
  f.view.angleX = f.view.angleY = f.view.angleZ = 0;
  f.renderer.translucent = false;
  FramePose pose;
  pose.world.resize(2);
  pose.parent = {-1, 0};
  pose.world[1].m[12] = 5;  // the child posed five units along x
  f.view.pose = &pose;
  f.view.Render();
  ASSERT_EQ(f.renderer.matrices.size(), 2u);
  EXPECT_FLOAT_EQ(VectorMatrix({0, 0, 0}, f.renderer.matrices[1]).x, 5);
  EXPECT_EQ(f.model.root.children[0].frameMatrix, FrameTransformMatrix{});
  // A frame without a mesh is a bone from its parent's origin to its own, drawn only when
  // asked for.
  EXPECT_TRUE(f.renderer.bones.empty());
  f.model.root.children.push_back(Frame("bone"));
  pose.world.resize(3);
  pose.parent = {-1, 0, 0};
  pose.world[2].m[13] = 3;
  f.view.drawBones = true;
  f.renderer.matrices.clear();
  f.view.Render();
  ASSERT_EQ(f.renderer.bones.size(), 1u);
  EXPECT_FLOAT_EQ(f.renderer.bones[0].from.y, 0);
  EXPECT_FLOAT_EQ(f.renderer.bones[0].to.y, 3);
  EXPECT_FLOAT_EQ(f.renderer.bones[0].to.z, 10);  // the software eye looks along +z
  EXPECT_EQ(f.renderer.bones[0].color, f.view.settings.WireRenderUnselected);
  f.model.root.children.pop_back();
  f.view.drawBones = false;
  // A pose made for another tree is not used.
  f.renderer.matrices.clear();
  pose.world.resize(3);
  f.renderer.matrices.clear();
  f.view.Render();
  ASSERT_EQ(f.renderer.matrices.size(), 2u);
  EXPECT_FLOAT_EQ(VectorMatrix({0, 0, 0}, f.renderer.matrices[1]).x, 0);
}

TEST(ThreeDView, ResizeKeepsTheProjection) {
  struct Case {
    int w, h;
    int halfW, halfH;
    float projScale;
  };
  const Case cases[] = {
      {1024, 768, 512, 384, static_cast<float>(512 / std::tan(kFieldOfView * 0.5) * 0.75)},
      {101, 51, 50, 25, static_cast<float>(50 / std::tan(kFieldOfView * 0.5) * (51.0 / 101))},
      {0, 0, 0, 0, 1.0f},  // a zero-sized view projects as if 1 by 1 and d 0 becomes 1
      {1, 1, 0, 0, 1.0f},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.view.FrameResize(c.w, c.h);
    EXPECT_EQ(f.view.halfW, c.halfW) << c.w;
    EXPECT_EQ(f.view.halfH, c.halfH) << c.w;
    EXPECT_FLOAT_EQ(f.view.projScale, c.projScale) << c.w;
    EXPECT_FLOAT_EQ(f.view.zoomScale, 100 / c.projScale) << c.w;
    EXPECT_EQ(f.view.clientWidth, c.w);
    EXPECT_EQ(f.view.width, c.w == 0 ? 1 : c.w);
    EXPECT_EQ(f.renderer.resized, 1);
    EXPECT_TRUE(f.renderer.calls.empty());  // the caller asks for the picture
  }
}

TEST(ThreeDView, LeftDragOrbitsAndStopsAtStraightDown) {
  Fixture f;
  f.view.FrameResize(200, 100);
  f.view.angleX = 0;
  f.view.angleY = 1;
  f.view.mouseDown(ThreeDButton::Left, 100, 50);
  EXPECT_EQ(f.view.dragButtons, kDragLeft);
  // Half the width to the left turns by pi; a tenth of the height up pitches by pi/5.
  EXPECT_TRUE(f.view.mouseMove(0, 40));
  EXPECT_NEAR(f.view.angleY, 1 + kPi, 1e-5);
  EXPECT_NEAR(f.view.angleX, -kPi / 5, 1e-6);
  // Far past the top: held at -pi/2, no flip.
  EXPECT_TRUE(f.view.mouseMove(0, -400));
  EXPECT_FLOAT_EQ(f.view.angleX, -kPi / 2);
  EXPECT_TRUE(f.view.mouseUp(0, 500));
  EXPECT_FLOAT_EQ(f.view.angleX, kPi / 2);
  EXPECT_EQ(f.view.dragButtons, 0);
  EXPECT_FALSE(f.view.mouseMove(10, 10));
  EXPECT_FLOAT_EQ(f.view.angleX, kPi / 2);
  EXPECT_FLOAT_EQ(f.view.angleZ, 0);
}

TEST(ThreeDView, RightDragZoomsAndNeverGoesNegative) {
  Fixture f;
  f.view.FrameResize(200, 100);
  f.state.cameraDistance = 5;
  f.view.mouseDown(ThreeDButton::Right, 10, 10);
  f.view.mouseMove(10, 20);  // down moves the eye away
  EXPECT_FLOAT_EQ(f.state.cameraDistance, 5 + 10 * f.view.zoomScale);
  f.view.mouseMove(10, -100000);
  EXPECT_EQ(f.state.cameraDistance, 0.0f);
  EXPECT_TRUE(f.view.mouseUp(10, 10));
  EXPECT_FLOAT_EQ(f.state.cameraDistance, 5);
  // Released where the last move was: the picture of that move stands.
  f.view.mouseDown(ThreeDButton::Right, 10, 10);
  EXPECT_TRUE(f.view.mouseMove(10, 30));
  EXPECT_FALSE(f.view.mouseUp(10, 30));
  EXPECT_EQ(f.view.dragButtons, 0);
}

// The pixel where a world point appears, by each interface's projection: the software one
// divides by a positive eye depth, OpenGL's looks down negative z.
std::pair<double, double> Pixel(const ThreeDView& view, const Vector& world) {
  FrameTransformMatrix at;
  at.m[12] = world.x, at.m[13] = world.y, at.m[14] = world.z;
  const FrameTransformMatrix eye = EyeMatrix(at, *view.cameraCenter, view.ViewMatrix());
  const double ex = eye.m[12], ey = eye.m[13], ez = eye.m[14], d = view.projScale;
  if (view.graphicsInterface == kOpenGLInterface)
    return {view.halfW + ex / -ez * d, view.halfH - ey / -ez * d};
  return {view.halfW - ex / ez * d, view.halfH - ey / ez * d};
}

TEST(ThreeDView, MiddleDragCarriesTheOrbitCentreWithThePointer) {
  for (int gi : {kSoftwareInterface, kOpenGLInterface}) {
    Fixture f;
    f.view.FrameResize(200, 100);
    f.view.graphicsInterface = gi;
    f.view.angleX = 0.4f, f.view.angleY = 2.1f;
    f.state.cameraCenter = {1, -2, 0.5f};
    f.state.cameraDistance = 12;
    const float x = f.view.angleX, y = f.view.angleY;
    const Vector orbit{-1, 2, -0.5f};  // the orbit centre is -cameraCenter
    const auto start = Pixel(f.view, orbit);
    EXPECT_NEAR(start.first, 100, 1e-3);
    EXPECT_NEAR(start.second, 50, 1e-3);
    f.view.mouseDown(ThreeDButton::Middle, 100, 50);
    EXPECT_TRUE(f.view.mouseMove(120, 40));
    EXPECT_TRUE(f.view.mouseUp(130, 70));
    const auto moved = Pixel(f.view, orbit);
    EXPECT_NEAR(moved.first, 130, 1e-2) << gi;
    EXPECT_NEAR(moved.second, 70, 1e-2) << gi;
    EXPECT_EQ(f.view.angleX, x);
    EXPECT_EQ(f.view.angleY, y);
    EXPECT_EQ(f.state.cameraDistance, 12);
    EXPECT_EQ(f.view.dragButtons, 0);
  }
}

TEST(ThreeDView, WheelZoomsByARatioAndOutOfZero) {
  Fixture f;
  f.state.cameraDistance = 10;
  EXPECT_TRUE(f.view.wheelZoom(1));
  EXPECT_FLOAT_EQ(f.state.cameraDistance, 8);
  EXPECT_TRUE(f.view.wheelZoom(-2));
  EXPECT_FLOAT_EQ(f.state.cameraDistance, 12.5f);
  EXPECT_FALSE(f.view.wheelZoom(0));
  f.state.cameraDistance = 0;
  EXPECT_FALSE(f.view.wheelZoom(3));  // nearer than 0 it cannot go
  EXPECT_TRUE(f.view.wheelZoom(-1));
  EXPECT_GT(f.state.cameraDistance, 0);
}

TEST(ThreeDView, TwoButtonsAtOnceDoNothing) {
  Fixture f;
  f.view.FrameResize(200, 100);
  const float x = f.view.angleX, y = f.view.angleY, d = f.state.cameraDistance;
  f.view.mouseDown(ThreeDButton::Left, 10, 10);
  f.view.mouseDown(ThreeDButton::Right, 10, 10);
  EXPECT_FALSE(f.view.mouseMove(50, 50));  // nothing moves, so no redraw
  EXPECT_EQ(f.view.angleX, x);
  EXPECT_EQ(f.view.angleY, y);
  EXPECT_EQ(f.state.cameraDistance, d);
  f.view.mouseUp(50, 50);
  const Vector centre = f.state.cameraCenter;
  f.view.mouseDown(ThreeDButton::Middle, 10, 10);
  f.view.mouseDown(ThreeDButton::Left, 10, 10);
  f.view.mouseMove(50, 50);
  EXPECT_EQ(f.state.cameraCenter, centre);
  EXPECT_EQ(f.view.angleY, y);
}

}  // namespace
}  // namespace cme
