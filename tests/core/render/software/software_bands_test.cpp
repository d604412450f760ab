// A big mesh is filled in bands of rows on several threads: the picture is the one a single
// thread draws, pixel for pixel, whatever the faces are (triangles, polygons, faces cut by the
// near plane or the picture's edges, damaged ones) and wherever they overlap.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/base/parallel.h"
#include "core/render/software/render_fixtures.h"

#include "support/processors.h"

namespace cme::test {
namespace {

// A textured globe of triangles with every seventh quad left whole and a few damaged faces,
// seen from so near that the near plane and the picture's edges cut it, and a grid behind it.
Model BigScene() {
  Model model;
  model.materials = {Material({0.8f, 0.7f, 0.5f}), Material({0.2f, 0.4f, 0.9f}, 1, 8)};
  model.materials[0].hasTexture = true;
  std::vector<Texel> checker;
  for (int i = 0; i < 64; ++i) {
    const std::uint8_t v = ((i % 8) / 4 + i / 32) % 2 != 0 ? 60 : 230;
    checker.push_back({v, static_cast<std::uint8_t>(255 - v), v, 255});
  }
  model.materials[0].texture = MakeTexture(8, 8, checker);
  Frame globe = Globe("globe", 1.5f, 240, 160);
  std::vector<FaceP> faces;
  for (std::size_t q = 0; q < globe.faces.size(); ++q) {
    const auto& c = globe.faces[q].indices;
    if (q % 7 == 0) {
      faces.push_back(globe.faces[q]);
    } else {
      faces.push_back({c[0], c[1], c[2]});
      faces.push_back({c[0], c[2], c[3]});
    }
  }
  faces[100] = {0, 1, 1 << 30};  // damaged
  std::vector<FaceP> normalFaces = faces;
  // Two large triangles across the middle, each over the rows of every band.
  const int v = static_cast<int>(globe.vertices.size());
  const int n = static_cast<int>(globe.normals.normals.size());
  globe.vertices.insert(globe.vertices.end(),
                        {{-3, -2.5f, 1}, {0, 2.5f, 1}, {3, -2.5f, 1}, {-3, 2.5f, 0.5f}});
  globe.normals.normals.push_back({0, 0.6f, -0.8f});
  globe.textureCoords.textureCoords.insert(globe.textureCoords.textureCoords.end(),
                                           {{0, 0}, {3, 1}, {0.5f, 7}, {2, 2}});
  faces.push_back({v, v + 1, v + 2});
  faces.push_back({v, v + 3, v + 1});
  normalFaces.push_back({n, n, n});
  normalFaces.push_back({n, n, n});
  globe.faces = faces;
  globe.normals.faceNormalIndices = normalFaces;
  globe.textureCoords.textureFaces = faces;
  UseSlot(globe, 0, 0);
  Frame grid = Square("grid", 6, 2.5f);
  UseSlot(grid, 0, 1);
  model.root = Frame("root");
  model.root.children = {globe, grid};
  return model;
}

TEST(SoftwareBands, SeveralThreadsDrawTheSamePixelsAsOne) {
#ifdef __linux__
  if (AvailableThreads() < 2) GTEST_SKIP() << "one processor: nothing to compare";
  Model model = BigScene();
  ASSERT_GE(model.root.children[0].faces.size(), std::size_t{1} << 16);  // filled in bands
  Processors processors;
  ASSERT_TRUE(ReadProcessors(processors));
  const cpu_set_t &all = processors.all, &one = processors.one;
  for (int mode : {1, 2}) {
    for (float distance : {1.7f, 5.0f}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", distance " << distance);
      Shot shot;
      shot.angleX = shot.angleY = 0;
      shot.width = 160;
      shot.height = 120;
      shot.renderMode = mode;
      shot.distance = distance;
      ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
      const Image single = Render(model, shot);
      ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
      const Image bands = Render(model, shot);
      int drawn = 0, different = 0;
      for (int y = 0; y < single.height(); ++y) {
        for (int x = 0; x < single.width(); ++x) {
          drawn += single.at(x, y) != 0xFF000000u ? 1 : 0;
          different += single.at(x, y) != bands.at(x, y) ? 1 : 0;
        }
      }
      EXPECT_GT(drawn, single.width() * single.height() / 4);
      EXPECT_EQ(different, 0);
    }
  }
#else
  GTEST_SKIP() << "the processors are chosen through the Linux affinity mask";
#endif
}

// Wireframe draws an edge that faces share once, and a big mesh in bands: the picture is still
// the one of every face's outline drawn by itself, on one thread or several.
TEST(SoftwareBands, WireframeIsEveryFaceOutlinedOnItsOwn) {
  Model model = BigScene();
  Frame globe = std::move(model.root.children[0]);
  model.root = std::move(globe);
  model.root.selectState = 1;
#ifdef __linux__
  Processors processors;
  ASSERT_TRUE(ReadProcessors(processors));
  const cpu_set_t &all = processors.all, &one = processors.one;
  for (const cpu_set_t* cpus : {&one, &all}) {
    ASSERT_EQ(sched_setaffinity(0, sizeof *cpus, cpus), 0);
#else
  {
#endif
    ViewState state;
    state.cameraDistance = 5;
    ThreeDView view;
    view.Attach(model, state);
    view.graphicsInterface = kSoftwareInterface;
    view.angleX = view.angleY = view.angleZ = 0;
    view.settings.renderMode = RenderMode::Wireframe;
    SoftwareRenderer renderer;
    view.SetRenderer(&renderer);
    view.FrameResize(160, 120);
    view.Render();
    const Image picture = renderer.picture();
    // Each face by itself, as the renderer outlines a face: its corners projected, then a
    // closed polyline. Every face lies inside the view.
    renderer.ClearImage(0x000000);
    renderer.selectState = 1;
    const Frame& f = model.root;
    std::size_t outlined = 0;
    for (std::size_t i = 0; i < f.faces.size(); ++i) {
      const auto& corners = f.faces[i].indices;
      if (std::any_of(corners.begin(), corners.end(), [&](int c) {
            return static_cast<std::size_t>(c) >= f.worldVertices.size();
          })) {
        continue;  // the damaged face
      }
      renderer.clipBuffer.clear();
      for (int c : corners) {
        vectd v;
        v.position = f.worldVertices[static_cast<std::size_t>(c)];
        ASSERT_GT(v.position.z, 1);
        renderer.clipBuffer.push_back(v);
      }
      renderer.ProjectPolygon();
      renderer.WirePolygon();
      ++outlined;
    }
    ASSERT_GT(outlined, f.faces.size() - 2);
    int drawn = 0, different = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        drawn += picture.at(x, y) != 0xFF000000u ? 1 : 0;
        different += picture.at(x, y) != renderer.picture().at(x, y) ? 1 : 0;
      }
    }
    EXPECT_GT(drawn, picture.width() * picture.height() / 8);
    EXPECT_EQ(different, 0);
  }
#ifdef __linux__
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
#endif
}

}  // namespace
}  // namespace cme::test
