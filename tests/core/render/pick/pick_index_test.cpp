// The pick index against what the views show: the software picture's pixels, the 2D planes'
// front-most faces, one-sided faces, and the hierarchy against a plain search of every triangle.
#include "core/render/pick/pick_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "core/render/plane2d/two_d_win_control.h"
#include "core/render/software/render_fixtures.h"
#include "core/render/software/software_renderer.h"
#include "core/render/view3d/three_d_view.h"
#include "core/render/view3d/view_framing.h"

namespace cme {
namespace {

using test::Box;
using test::Material;

// Two boxes side by side and a third behind them, each in a colour of its own, under a root
// that only groups them.
Model ThreeBoxes() {
  Model model;
  model.materials = {Material({1, 0, 0}), Material({0, 1, 0}), Material({0, 0, 1})};
  model.root.name = "root";
  model.root.children.push_back(Box("left", {-3, -1, -1}, {-1, 1, 1}));
  model.root.children.push_back(Box("right", {1, -1, -1}, {3, 1, 1}));
  model.root.children.push_back(Box("back", {-4, -2, 4}, {4, 2, 5}));
  for (int i = 0; i < 3; ++i) test::UseSlot(model.root.children[i], 0, i);
  // The right box sits in a moved frame, so world places count.
  model.root.children[1].frameMatrix.m[13] = 0.5f;
  return model;
}

TEST(PickIndex, HitsTheFrameThatTheSoftwarePictureShowsAtEveryPixel) {
  Model model = ThreeBoxes();
  ViewState state;
  state.cameraDistance = 14;
  for (const auto& [angleX, angleY] : {std::pair{0.574f, 4.168f}, {0.3f, 3.3f}, {-0.4f, 2.8f}}) {
    ThreeDView view;
    view.Attach(model, state);
    view.graphicsInterface = kSoftwareInterface;
    view.settings.renderMode = RenderMode::Flat;
    view.angleX = angleX;
    view.angleY = angleY;
    SoftwareRenderer renderer;
    view.SetRenderer(&renderer);
    view.FrameResize(160, 120);
    view.Render();
    const Image& picture = renderer.picture();
    PickIndex index;
    index.Build(model.root);
    std::map<std::uint32_t, std::string> names;  // colour -> frame, learnt as the pixels go
    int compared = 0;
    for (int y = 1; y + 1 < 120; ++y) {
      for (int x = 1; x + 1 < 160; ++x) {
        // Only pixels inside one colour: on an edge the half pixel of a pixel's centre decides.
        const std::uint32_t c = picture.at(x, y);
        bool uniform = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) uniform = uniform && picture.at(x + dx, y + dy) == c;
        if (!uniform) continue;
        const PickHit hit = index.Cast(PixelRay(view, x, y));
        ++compared;
        if (c == PixelFromColor(view.settings.ThreeDWinColor)) {
          EXPECT_FALSE(hit) << x << "," << y;
          continue;
        }
        ASSERT_TRUE(hit) << x << "," << y;
        const auto [it, fresh] = names.emplace(c, hit.frame->name);
        EXPECT_EQ(it->second, hit.frame->name) << x << "," << y;
      }
    }
    EXPECT_GT(compared, 160 * 120 / 2);
    std::set<std::string> seen;
    for (const auto& [colour, name] : names) seen.insert(name);
    EXPECT_GE(seen.size(), 2u) << "more than one box in the picture";
  }
}

TEST(PickIndex, OpenGLAndSoftwareRaysMeetTheSameFace) {
  Model model = ThreeBoxes();
  ViewState state;
  state.cameraDistance = 14;
  state.cameraCenter = {0.5f, -0.25f, 0};
  ThreeDView soft, gl;
  soft.Attach(model, state);
  gl.Attach(model, state);
  soft.graphicsInterface = kSoftwareInterface;
  gl.graphicsInterface = kOpenGLInterface;
  soft.FrameResize(160, 120);
  gl.FrameResize(160, 120);
  PickIndex index;
  index.Build(model.root);
  int hits = 0;
  for (int y = 2; y < 120; y += 4) {
    for (int x = 2; x < 160; x += 4) {
      const PickHit a = index.Cast(PixelRay(soft, x, y));
      // The two pictures may differ by half a pixel: edges are left out.
      bool inside = true;
      for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
        const PickHit n = index.Cast(PixelRay(soft, x + dx, y + dy));
        inside = inside && n.frame == a.frame && n.face == a.face;
      }
      if (!inside) continue;
      const PickHit b = index.Cast(PixelRay(gl, x, y));
      EXPECT_EQ(a.frame, b.frame) << x << "," << y;
      EXPECT_EQ(a.face, b.face) << x << "," << y;
      hits += a ? 1 : 0;
    }
  }
  EXPECT_GT(hits, 50);
}

TEST(PickIndex, BackFacesCountOnlyOnFramesThatRenderBackwards) {
  // A square seen from either side, one-sided or rendering backwards: it is hit exactly where
  // the software picture draws it.
  int drawnCount = 0;
  for (const bool reversed : {false, true}) {
    for (const bool backwards : {false, true}) {
      Model model;
      model.materials = {Material({1, 1, 1})};
      model.root.children.push_back(test::Square("square", 2, 0));
      Frame& square = model.root.children[0];
      if (reversed) square.faces = {{0, 1, 2, 3}};
      square.renderBackwards = backwards;
      ViewState state;
      state.cameraDistance = 10;
      ThreeDView view;
      view.Attach(model, state);
      view.graphicsInterface = kSoftwareInterface;
      view.settings.renderMode = RenderMode::Flat;
      SoftwareRenderer renderer;
      view.SetRenderer(&renderer);
      view.FrameResize(100, 100);
      view.Render();
      const bool drawn =
          renderer.picture().at(50, 50) != PixelFromColor(view.settings.ThreeDWinColor);
      drawnCount += drawn ? 1 : 0;
      PickIndex index;
      index.Build(model.root);
      EXPECT_EQ(bool(index.Cast(PixelRay(view, 50, 50))), drawn) << reversed << backwards;
    }
  }
  EXPECT_EQ(drawnCount, 3) << "one winding is culled unless the frame renders backwards";
}

TEST(PickIndex, APlaneSeesTheFaceNearestTheSideTheThreeDViewSeesItFrom) {
  // Two boxes one behind the other along each axis in turn; the XY view sees from -z, XZ from
  // +y (above) and ZY from -x, as the 3D view shows the same pictures.
  struct Case {
    int plane;
    Vector farShift, nearShift;
  };
  const Case cases[] = {{kPlaneXY, {0, 0, 3}, {0, 0, -2}},
                        {kPlaneXZ, {0, -2, 0}, {0, 3, 0}},
                        {kPlaneZY, {3, 0, 0}, {-2, 0, 0}}};
  for (const Case& c : cases) {
    Model model;
    model.materials = {Material({1, 1, 1})};
    model.root.children.push_back(Box("far", {-1, -1, -1}, {1, 1, 1}));
    model.root.children.push_back(Box("near", {-1, -1, -1}, {1, 1, 1}));
    model.root.children.push_back(Box("hidden", {-1, -1, -1}, {1, 1, 1}));
    auto& m = model.root.children;
    m[0].frameMatrix.m[12] = c.farShift.x, m[0].frameMatrix.m[13] = c.farShift.y;
    m[0].frameMatrix.m[14] = c.farShift.z;
    m[1].frameMatrix.m[12] = c.nearShift.x, m[1].frameMatrix.m[13] = c.nearShift.y;
    m[1].frameMatrix.m[14] = c.nearShift.z;
    m[2].frameMatrix.m[12] = 5 * c.nearShift.x, m[2].frameMatrix.m[13] = 5 * c.nearShift.y;
    m[2].frameMatrix.m[14] = 5 * c.nearShift.z;
    m[2].visibleA = false;
    ViewState state;
    TwoDWinControl plane(model, state, 100, 100, c.plane);
    PickIndex index;
    index.Build(model.root);
    const PickHit hit = index.Cast(PlaneRay(plane, 50, 50));
    ASSERT_TRUE(hit) << c.plane;
    EXPECT_EQ(hit.frame->name, "near") << c.plane;
    // 3 units off the centre, at 20 pixels a unit, lies outside both squares.
    EXPECT_FALSE(index.Cast(PlaneRay(plane, 50 + 60, 50))) << c.plane;
  }
}

TEST(PickIndex, ThePresetsOfTheThreeDViewLookAsThePlanesPick) {
  // The centre pixel's ray of the Front, Top and Left presets runs along the ray of the XY, XZ
  // and ZY views, in both interfaces.
  const std::pair<ViewPreset, int> cases[] = {
      {ViewPreset::Front, kPlaneXY}, {ViewPreset::Top, kPlaneXZ}, {ViewPreset::Left, kPlaneZY}};
  Model model;
  ViewState state;
  for (const int api : {kSoftwareInterface, kOpenGLInterface}) {
    for (const auto& [preset, planeIndex] : cases) {
      ThreeDView view;
      view.Attach(model, state);
      view.graphicsInterface = api;
      view.FrameResize(101, 81);
      ApplyViewPreset(view, preset);
      TwoDWinControl plane(model, state, 100, 100, planeIndex);
      const Vector d = PixelRay(view, 50, 40).direction;
      const Vector want = PlaneRay(plane, 50, 50).direction;
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      EXPECT_NEAR(d.x / length, want.x, 1e-3) << api << " " << planeIndex;
      EXPECT_NEAR(d.y / length, want.y, 1e-3) << api << " " << planeIndex;
      EXPECT_NEAR(d.z / length, want.z, 1e-3) << api << " " << planeIndex;
    }
  }
}

TEST(PickIndex, LeavesOutDamagedFacesAndPointsAndLines) {
  Model model;
  Frame f = Box("box", {-1, -1, -1}, {1, 1, 1});
  f.faces = {{0, 1}, {0, 2, 99}, {0}};
  model.root.children.push_back(f);
  PickIndex index;
  index.Build(model.root);
  EXPECT_TRUE(index.empty());
  ViewState state;
  TwoDWinControl plane(model, state, 100, 100, kPlaneXY);
  EXPECT_FALSE(index.Cast(PlaneRay(plane, 50, 50)));
}

TEST(PickIndex, TheHierarchyFindsWhatASearchOfEveryTriangleFinds) {
  // Many small random triangles in frames of their own; random rays through the cloud.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-10, 10), size(-0.8f, 0.8f);
  Model model;
  for (int frame = 0; frame < 20; ++frame) {
    Frame f("f" + std::to_string(frame));
    f.hasMesh = true;
    f.renderBackwards = frame % 2 == 0;
    for (int t = 0; t < 200; ++t) {
      const Vector c{place(random), place(random), place(random)};
      const int base = static_cast<int>(f.vertices.size());
      for (int k = 0; k < 3; ++k)
        f.vertices.push_back({c.x + size(random), c.y + size(random), c.z + size(random)});
      f.faces.push_back({base, base + 1, base + 2});
    }
    model.root.children.push_back(std::move(f));
  }
  PickIndex index;
  index.Build(model.root);
  ASSERT_EQ(index.triangleCount(), 4000u);
  // The plain search: every triangle in an index of its own.
  struct Solo {
    PickIndex index;
    Frame* frame;
    int face;
  };
  std::vector<Solo> solos;
  for (Frame& f : model.root.children) {
    for (std::size_t t = 0; t < f.faces.size(); ++t) {
      Frame one;
      one.hasMesh = true;
      one.renderBackwards = f.renderBackwards;
      for (int i : f.faces[t].indices) one.vertices.push_back(f.vertices[i]);
      one.faces = {{0, 1, 2}};
      solos.push_back({PickIndex{}, &f, static_cast<int>(t)});
      solos.back().index.Build(one);
    }
  }
  int hits = 0;
  for (int r = 0; r < 300; ++r) {
    PickRay ray;
    ray.origin = {place(random) * 2, place(random) * 2, place(random) * 2};
    const Vector target{place(random) * 0.5f, place(random) * 0.5f, place(random) * 0.5f};
    ray.direction = {target.x - ray.origin.x, target.y - ray.origin.y, target.z - ray.origin.z};
    ray.tMin = 0;
    ray.tMax = 10;
    ray.frontOnly = r % 2 == 0;
    const PickHit got = index.Cast(ray);
    PickHit want;
    for (const Solo& solo : solos) {
      const PickHit h = solo.index.Cast(ray);
      if (h && (!want || h.t < want.t)) want = {solo.frame, solo.face, h.t};
    }
    EXPECT_EQ(got.frame, want.frame) << r;
    EXPECT_EQ(got.face, want.face) << r;
    hits += got ? 1 : 0;
  }
  EXPECT_GT(hits, 20);
}

}  // namespace
}  // namespace cme
