// The software renderer's steps one by one (lighting, clip interpolation, projection, the
// back-face threshold, the flat colour) and its handling of damaged or unusual meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/render/software/render_fixtures.h"
#include "support/face_normals.h"

namespace cme::test {
namespace {

vectd Vertex(Vector p, Vector n = {0, 0, -1}, TwoDVect uv = {}, Vector colour = {},
             float specular = 0) {
  vectd v;
  v.position = p;
  v.normal = n;
  v.uv = uv;
  v.colour = colour;
  v.specular = specular;
  return v;
}

TEST(SoftwarePipeline, LightVertex) {
  SoftwareRenderer r;
  r.diffuse = {0.5f, 1.0f, 0.8f};
  r.ambient = {0.1f, 0.2f, 0.3f};
  const float c60 = 0.5f, s60 = std::sqrt(0.75f);
  struct Case {
    Vector normal;
    float power;
    bool backwards;
    Vector colour;
    float specular;
    Vector normalOut;
  };
  const Case cases[] = {
      // Facing the head light: full diffuse (clamped to 1) and full specular.
      {{0, 0, -1}, 20, false, {0.6f, 1.0f, 1.0f}, 1.0f, {0, 0, -1}},
      // 60 degrees off: half the diffuse, the specular cosine raised to the power.
      {{0, s60, -c60}, 2, false, {0.35f, 0.7f, 0.7f}, 0.25f, {0, s60, -c60}},
      // Power 0 turns the highlight off.
      {{0, 0, -1}, 0, false, {0.6f, 1.0f, 1.0f}, 0.0f, {0, 0, -1}},
      // Facing away: ambient only.
      {{0, 0, 1}, 20, false, {0.1f, 0.2f, 0.3f}, 0.0f, {0, 0, 1}},
      // Rendered backwards, a normal facing away is turned round and carried so.
      {{0, 0, 1}, 20, true, {0.6f, 1.0f, 1.0f}, 1.0f, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    r.power = c.power;
    r.renderBackwards = c.backwards;
    const vectd lit = r.LightVertex(Vertex({1, 2, 3}, c.normal, {0.5f, 0.25f}));
    EXPECT_NEAR(lit.colour.x, c.colour.x, 1e-6) << c.power;
    EXPECT_NEAR(lit.colour.y, c.colour.y, 1e-6) << c.power;
    EXPECT_NEAR(lit.colour.z, c.colour.z, 1e-6) << c.power;
    EXPECT_NEAR(lit.specular, c.specular, 1e-6) << c.power;
    EXPECT_EQ(lit.normal, c.normalOut);
    EXPECT_EQ(lit.position, (Vector{1, 2, 3}));
    EXPECT_EQ(lit.uv, (TwoDVect{0.5f, 0.25f}));
  }
}

// The highlight is the halfway cosine raised to the material's power; whole powers are worked
// out without pow, and must still give pow's float to the last bit, near 0, near 1 and between.
TEST(SoftwarePipeline, SpecularPowerMatchesPowExactly) {
  SoftwareRenderer r;
  const Vector halfway{0, 0, -1};  // of the default eye and light directions
  for (const float power : {1.0f, 2.0f, 5.0f, 20.0f, 33.0f, 64.0f, 65.0f, 2.5f}) {
    r.power = power;
    for (int i = 1; i < 4000; ++i) {
      const float z = -static_cast<float>(i) / 4000 - (i % 7 == 0 ? 1e-7f : 0.0f);
      const Vector n{std::sqrt(std::max(0.0f, 1 - z * z)), 0, z};
      const double cosine = std::min(1.0f, dotproduct(n, halfway));
      const float expected = static_cast<float>(std::pow(cosine, double{power}));
      ASSERT_EQ(r.LightVertex(Vertex({0, 0, 1}, n)).specular, expected)
          << "power " << power << " cosine " << cosine;
    }
  }
}

TEST(SoftwarePipeline, LineclipInterpolatesEveryValue) {
  const vectd a = Vertex({0, 4, 8}, {1, 0, 0}, {0, 1}, {0, 0.4f, 1}, 0);
  const vectd b = Vertex({4, 0, 0}, {0, 1, 0}, {1, 0}, {1, 0, 0}, 1);
  const vectd m = SoftwareRenderer::lineclip(a, b, 0.25f);
  EXPECT_EQ(m.position, (Vector{1, 3, 6}));
  EXPECT_EQ(m.normal, (Vector{0.75f, 0.25f, 0}));
  EXPECT_EQ(m.uv, (TwoDVect{0.25f, 0.75f}));
  EXPECT_NEAR(m.colour.x, 0.25f, 1e-7);
  EXPECT_NEAR(m.colour.y, 0.3f, 1e-7);
  EXPECT_NEAR(m.colour.z, 0.75f, 1e-7);
  EXPECT_EQ(m.specular, 0.25f);
}

TEST(SoftwarePipeline, NearPlaneCutsAndCarriesTheValues) {
  SoftwareRenderer r;
  const ClipPlane nearPlane{0, 0, 1, 0.25f};
  // Corner 0 lies on the eye; the cut points sit a quarter of the way to the others.
  r.clipBuffer = {Vertex({0, 0, 0}, {}, {0, 0}, {1, 1, 1}, 1),
                  Vertex({4, 0, 1}, {}, {1, 0}, {0, 0, 0}, 0),
                  Vertex({0, 4, 1}, {}, {0, 1}, {0, 0, 0}, 0)};
  ASSERT_EQ(r.polyclip(1, nearPlane), 1);
  ASSERT_EQ(r.clipBuffer.size(), 4u);
  const vectd& toLast = r.clipBuffer[0];  // towards the previous corner first
  const vectd& toNext = r.clipBuffer[1];
  EXPECT_EQ(toLast.position, (Vector{0, 1, 0.25f}));
  EXPECT_EQ(toLast.uv, (TwoDVect{0, 0.25f}));
  EXPECT_EQ(toNext.position, (Vector{1, 0, 0.25f}));
  EXPECT_EQ(toNext.uv, (TwoDVect{0.25f, 0}));
  EXPECT_EQ(toNext.colour, (Vector{0.75f, 0.75f, 0.75f}));
  EXPECT_EQ(toNext.specular, 0.75f);
  EXPECT_EQ(r.clipBuffer[2].position, (Vector{4, 0, 1}));

  // Wholly behind the eye: gone, and a vanished polygon stays gone.
  r.clipBuffer = {Vertex({0, 0, -1}), Vertex({1, 0, 0.2f}), Vertex({0, 1, 0})};
  EXPECT_EQ(r.polyclip(1, nearPlane), 0);
  EXPECT_EQ(r.polyclip(0, ClipPlane{0, 0, 1, -100}), 0);
  // A lone point is no polygon.
  r.clipBuffer = {Vertex({0, 0, 5})};
  EXPECT_EQ(r.polyclip(1, nearPlane), 0);
}

TEST(SoftwarePipeline, ProjectionRoundsToPixels) {
  SoftwareRenderer r;
  r.halfW = 50;
  r.halfH = 40;
  r.projScale = 100;
  r.clipBuffer = {Vertex({0.5f, 0.2f, 1}), Vertex({0.504f, -0.1f, 1}), Vertex({-0.5f, 0.4f, 2})};
  r.ProjectPolygon();
  EXPECT_EQ(r.clipBuffer[0].position, (Vector{0, 20, 1}));
  EXPECT_EQ(r.clipBuffer[1].position, (Vector{0, 50, 1}));  // -0.4 rounds to column 0
  EXPECT_EQ(r.clipBuffer[2].position, (Vector{75, 20, 2}));
}

TEST(SoftwarePipeline, BackFaceThreshold) {
  struct Case {
    float x2, y0;  // P0 = (0, y0), P1 = (0, 0), P2 = (x2, 0): the cross product is -x2·y0
    bool normals, backwards, translucent, showHidden;
    int mode;
    bool culled;
  };
  const Case cases[] = {
      {3, 2, true, false, false, true, 2, false},   // -6: drawn
      {1, 7, true, false, false, true, 2, true},    // -7: culled
      {-3, 2, true, false, false, true, 2, false},  // front facing
      {1, 7, false, false, false, true, 2, false},  // no normals
      {1, 7, true, true, false, true, 2, false},    // rendered backwards
      {1, 7, true, false, false, true, 0, false},   // wireframe
      {1, 7, true, false, false, true, 1, true},    // flat
      {1, 7, true, false, true, true, 2, false},    // translucent, hidden shown
      {1, 7, true, false, true, false, 2, true},    // translucent, hidden not shown
      {1, 7, true, false, true, true, 1, true},     // translucent but flat
  };
  for (const Case& c : cases) {
    SoftwareRenderer r;
    Frame frame;
    frame.hasNormals = c.normals;
    r.renderBackwards = c.backwards;
    r.alpha = c.translucent ? 0.5f : 1.0f;
    r.settings.showHiddenTransparent = c.showHidden;
    r.settings.renderMode = static_cast<RenderMode>(c.mode);
    r.clipBuffer = {Vertex({0, c.y0, 1}), Vertex({0, 0, 1}), Vertex({c.x2, 0, 1})};
    EXPECT_EQ(r.BackFacing(frame), c.culled) << c.x2 << " " << c.y0 << " mode " << c.mode;
  }
}

// One triangle facing the eye at 36.87 degrees (cosine 0.8), covering the image centre.
Model TiltedTriangle(int material = 0) {
  Model model;
  MaterialData m = Material({0.5f, 0.25f, 1.0f}, 1, 2);
  m.ambient = {0, 0, 0};
  m.specular = {1, 0, 0};
  model.materials = {m};
  model.root = Frame("tri");
  model.root.hasMesh = true;
  model.root.vertices = {{-2, -2, 0}, {0, 2, 0}, {2, -2, 0}};
  model.root.faces = {{0, 1, 2}};
  model.root.hasNormals = true;
  model.root.normals.normals = {{0, 0.6f, -0.8f}};
  model.root.normals.faceNormalIndices = {{0, 0, 0}};
  UseSlot(model.root, 0, material);
  return model;
}

Shot Straight() {
  Shot s;
  s.angleX = s.angleY = s.angleZ = 0;
  s.distance = 4;
  return s;
}

TEST(SoftwarePipeline, FlatColourMixesDiffuseAndSpecular) {
  Model model = TiltedTriangle();
  Shot shot = Straight();
  shot.renderMode = 1;
  const Image image = Render(model, shot);
  // diffuse 0.8, specular 0.8² = 0.64: red = 0.36·0.4·255 + 0.64·255, green 0.36·0.2·255,
  // blue 0.36·0.8·255.
  EXPECT_EQ(ColorFromPixel(image.at(32, 24)), (73u << 16) | (18u << 8) | 199u);
}

TEST(SoftwarePipeline, DamagedMeshPartsAreSkipped) {
  Model good = TiltedTriangle();
  Model damaged = TiltedTriangle();
  Frame& f = damaged.root;
  f.vertices.push_back({9, 9, 0});
  f.faces.push_back({0, 1, 99});  // vertex outside the list
  f.normals.faceNormalIndices.push_back({0, 0, 0});
  f.faces.push_back({0, 1, 3});  // normal entry too short
  f.normals.faceNormalIndices.push_back({0, 0});
  f.faces.push_back({3, 1, 2});  // normal index outside the list
  f.normals.faceNormalIndices.push_back({0, 7, 0});
  f.faces.push_back({0, 3, 2});  // no material entry at all
  f.materialList.faceIndexes.resize(4, 0);
  f.materialList.faceIndexes[3] = 1;  // slot 1 names material 5, which does not exist
  f.materialList.materials.push_back(5);
  f.hasTextureCoords = true;  // texture coordinates only for the good face
  f.textureCoords.textureCoords = {{0, 0}};
  f.textureCoords.textureFaces = {{0, 0, 0}};
  good.root.hasTextureCoords = true;
  good.root.textureCoords = f.textureCoords;
  for (int mode = 0; mode < 3; ++mode) {
    Shot shot = Straight();
    shot.renderMode = mode;
    EXPECT_EQ(Render(damaged, shot), Render(good, shot)) << mode;
  }
}

// A regular polygon of `corners` corners around the view axis, facing the eye.
Model Disc(int corners, float radius, bool asFan) {
  Model model;
  model.materials = {Material({0.2f, 0.6f, 0.9f})};
  model.root = Frame("disc");
  model.root.hasMesh = true;
  FaceP polygon;
  for (int i = 0; i < corners; ++i) {
    const double a = -2 * 3.14159265358979 * i / corners;
    model.root.vertices.push_back(
        {static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)), 0});
    polygon.indices.push_back(i);
  }
  if (asFan) {
    for (int i = 1; i + 1 < corners; ++i) model.root.faces.push_back({0, i, i + 1});
  } else {
    model.root.faces = {polygon};
  }
  UseSlot(model.root, 0, 0);
  return model;
}

TEST(SoftwarePipeline, PolygonsOfManyCornersAreDrawnWhole) {
  // 24 corners: the same triangles as the fan of separate faces.
  Model polygon = Disc(24, 1.5f, false), fan = Disc(24, 1.5f, true);
  for (int mode = 1; mode < 3; ++mode) {
    Shot shot = Straight();
    shot.renderMode = mode;
    const Image image = Render(polygon, shot);
    EXPECT_EQ(image, Render(fan, shot)) << mode;
    EXPECT_NE(image.at(32, 24), 0xFF000000u);
  }
  // Larger than the view: clipped by all four edges into more than 20 corners, and still
  // covering every pixel.
  Model big = Disc(24, 40, false);
  Shot shot = Straight();
  shot.renderMode = 1;
  const Image image = Render(big, shot);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ASSERT_NE(image.at(x, y), 0xFF000000u) << x << "," << y;
  }
}

TEST(SoftwarePipeline, TranslucentDrawingLeavesTheDepthBuffer) {
  Model model = TiltedTriangle();
  model.materials[0].alpha = 0.5f;
  ViewState state;
  state.cameraDistance = 4;
  ThreeDView view;
  view.Attach(model, state);
  view.graphicsInterface = kSoftwareInterface;
  view.angleX = view.angleY = 0;
  SoftwareRenderer renderer;
  view.SetRenderer(&renderer);
  view.FrameResize(64, 48);
  view.Render();
  EXPECT_NE(renderer.picture().at(32, 24), 0xFF000000u);  // drawn, blended
  for (float d : renderer.depthBuffer) ASSERT_EQ(d, 1 / 5000.0f);

  view.settings.allowTransparent = false;  // now opaque, in the opaque pass
  view.Render();
  EXPECT_GT(renderer.depthBuffer[24 * 64 + 32], 1 / 5000.0f);
}

}  // namespace
}  // namespace cme::test

namespace cme::test {
namespace {

TEST(SoftwarePipeline, ShortMaterialListCoversTheRestOfTheMesh) {
  Model whole = Disc(6, 1.5f, true);  // four triangles, one slot entry each
  Model single = whole;
  single.root.materialList.faceIndexes = {0};  // as DirectX files write a one-material mesh
  Model none = whole;
  none.root.materialList.faceIndexes.clear();
  Shot shot = Straight();
  shot.renderMode = 1;
  const Image expected = Render(whole, shot);
  EXPECT_EQ(Render(single, shot), expected);
  EXPECT_EQ(Render(none, shot), Image(64, 48, 0xFF000000u));
}

TEST(SoftwarePipeline, ScaledFramesAreLitLikeUnscaledOnes) {
  Model plain = TiltedTriangle();
  Model scaled = TiltedTriangle();
  for (int i : {0, 5, 10}) scaled.root.frameMatrix.m[i] = 3;
  Shot near = Straight(), far = Straight();
  far.distance = 12;
  for (int mode : {1, 2}) {
    near.renderMode = far.renderMode = mode;
    EXPECT_EQ(Render(scaled, far).at(32, 24), Render(plain, near).at(32, 24)) << mode;
  }
}

TEST(SoftwarePipeline, FacingNormalOfMeshesWithoutNormals) {
  const std::vector<vectd> towards = {Vertex({0, 0, 2}), Vertex({0, 1, 2}), Vertex({1, 0, 2})};
  const std::vector<vectd> away = {Vertex({0, 0, 2}), Vertex({1, 0, 2}), Vertex({0, 1, 2})};
  const std::vector<vectd> slanted = {Vertex({0, 0, 2}), Vertex({1, 0, 3}), Vertex({0, 1, 2})};
  const std::vector<vectd> line = {Vertex({0, 0, 2}), Vertex({1, 0, 2}), Vertex({2, 0, 2})};
  EXPECT_EQ(FacingNormal(towards), (Vector{0, 0, -1}));
  EXPECT_EQ(FacingNormal(away), (Vector{0, 0, -1}));
  const Vector n = FacingNormal(slanted);
  EXPECT_NEAR(n.x, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(n.z, -std::sqrt(0.5), 1e-6);
  EXPECT_EQ(FacingNormal(line), (Vector{0, 0, 1}));

  // Drawn lit, not black: the triangle without normals shows its diffuse colour.
  Model model = TiltedTriangle();
  model.root.hasNormals = false;
  model.root.vertices = {{-2, -2, 0}, {0, 2, 0}, {2, -2, 0}};
  model.materials[0].specular = {0, 0, 0};
  Shot shot = Straight();
  shot.renderMode = 1;
  // Facing the head light: diffuse 1, specular 1 (of a black specular colour).
  EXPECT_EQ(ColorFromPixel(Render(model, shot).at(32, 24)), 0u);
  model.materials[0].power = 0;  // no highlight: the diffuse colour shows
  EXPECT_EQ(ColorFromPixel(Render(model, shot).at(32, 24)), (255u << 16) | (63u << 8) | 127u);
}

TEST(SoftwarePipeline, MeshesWithoutNormalsAreLitByTheNormalsOfTheirFaces) {
  // A roof of two slopes of different steepness facing the eye. Without normals it looks as it
  // does with the normals its faces give it: each face its own in flat shading, the vertices the
  // average of their faces' in smooth shading (the ridge is shared).
  const auto roof = [] {
    Model model = TiltedTriangle();
    model.materials[0].specular = {0, 0, 0};
    Frame& f = model.root;
    f.hasNormals = false;
    f.normals = {};
    f.vertices = {{-2, -2, 0}, {2, -2, 0}, {2, 1, -1}, {-2, 1, -1}, {2, 2, 0}, {-2, 2, 0}};
    f.faces = {{0, 3, 2, 1}, {3, 5, 4, 2}};
    UseSlot(f, 0, 0);
    return model;
  };
  for (int mode : {1, 2}) {
    Model bare = roof(), given = roof();
    GiveNormalsOfTheFaces(given.root, mode == 1);
    Shot shot = Straight();
    shot.renderMode = mode;
    const Image a = Render(bare, shot), b = Render(given, shot);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const std::uint32_t p = a.at(x, y), q = b.at(x, y);
        for (int shift : {0, 8, 16}) {
          const int d =
              static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
          ASSERT_LE(std::abs(d), 1) << "mode " << mode << " at " << x << "," << y;
        }
        colours.insert(p & 0xFFFFFF);
      }
    }
    // Background, two slopes and (smooth) what lies between them: never a silhouette.
    EXPECT_GE(colours.size(), 3u) << mode;
  }
}

}  // namespace
}  // namespace cme::test

namespace cme::test {
namespace {

// `layers` translucent squares one behind the other, alternately red and blue, the nearest red;
// listed near to far or far to near.
Model Layers(int layers, bool nearFirst) {
  Model model;
  model.materials = {Material({1, 1, 1}, 0.5f, 0)};
  model.materials[0].ambient = {0, 0, 0};
  model.materials[0].hasTexture = true;
  model.materials[0].textureFile = "two.tga";
  model.materials[0].texture = MakeTexture(2, 1, {Texel{255, 0, 0, 255}, Texel{0, 0, 255, 255}});
  Frame& f = model.root;
  f.hasMesh = true;
  f.hasTextureCoords = true;
  f.textureCoords.textureCoords = {{0, 0}, {1, 0}};
  for (int k = 0; k < layers; ++k) {
    const int layer = nearFirst ? k : layers - 1 - k;
    const float z = 0.001f * static_cast<float>(layer);
    const int v = static_cast<int>(f.vertices.size());
    f.vertices.insert(f.vertices.end(), {{-1, -1, z}, {-1, 1, z}, {1, 1, z}, {1, -1, z}});
    f.faces.push_back({v, v + 1, v + 2, v + 3});
    const int t = layer % 2;
    f.textureCoords.textureFaces.push_back({t, t, t, t});
  }
  UseSlot(f, 0, 0);
  return model;
}

TEST(SoftwarePipeline, TranslucentPolygonsAreDrawnFarthestFirst) {
  for (int layers : {40, 5001}) {  // the exchange sort, and the long-list sort
    Model nearFirst = Layers(layers, true), farFirst = Layers(layers, false);
    Shot shot = Straight();
    const Image image = Render(nearFirst, shot);
    EXPECT_EQ(image, Render(farFirst, shot)) << layers;
    const std::uint32_t centre = image.at(32, 24);
    EXPECT_GT((centre >> 16) & 0xFFu, centre & 0xFFu) << layers;  // the nearest, red, on top
  }
}

}  // namespace
}  // namespace cme::test

namespace cme::test {
namespace {

TEST(SoftwarePipeline, WildCoordinatesNeitherHangNorSpoilTheRest) {
  const float inf = INFINITY, nan = NAN;
  for (int mode = 0; mode < 3; ++mode) {
    Model model = TiltedTriangle();
    Frame& f = model.root;
    model.materials[0].hasTexture = true;
    model.materials[0].textureFile = "wild.tga";
    model.materials[0].texture = MakeTexture(2, 2, std::vector<Texel>(4, Texel{0, 255, 0, 255}));
    f.hasTextureCoords = true;
    f.textureCoords.textureCoords = {{0, 0}, {1e30f, -1e30f}, {nan, 3e9f}};
    f.textureCoords.textureFaces = {{0, 1, 2}};
    const Vector wild[] = {{nan, 0, 1}, {inf, -inf, 1}, {1e30f, 1e30f, 1e-30f}, {0, 0, -inf}};
    for (const Vector& w : wild) {
      const int v = static_cast<int>(f.vertices.size());
      f.vertices.push_back(w);
      f.faces.push_back({0, v, 2});
      f.faces.push_back({v, 1, 2});
      f.normals.faceNormalIndices.push_back({0, 0, 0});
      f.normals.faceNormalIndices.push_back({0, 0, 0});
      f.textureCoords.textureFaces.push_back({1, 2, 0});
      f.textureCoords.textureFaces.push_back({2, 0, 1});
    }
    f.materialList.faceIndexes.assign(f.faces.size(), 0);
    Shot shot = Straight();
    shot.renderMode = mode;
    const Image image = Render(model, shot);
    if (mode == 0) {
      EXPECT_NE(image, Image(64, 48, 0xFF000000u));  // outlines were drawn
    } else {
      EXPECT_NE(image.at(32, 30), 0xFF000000u) << mode;  // the sound triangle is there
    }
  }
}

}  // namespace
}  // namespace cme::test

namespace cme::test {
namespace {

// An n by n grid of triangles in the plane z = 0, from −half to half, facing −z, slot 0.
Frame Grid(const std::string& name, float half, int n) {
  Frame f(name);
  f.hasMesh = true;
  f.hasNormals = true;
  f.normals.normals = {{0, 0, -1}};
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      f.vertices.push_back({half * (2.0f * static_cast<float>(i) / static_cast<float>(n) - 1),
                            half * (2.0f * static_cast<float>(j) / static_cast<float>(n) - 1), 0});
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      f.faces.push_back({a, d, c});
      f.faces.push_back({a, c, b});
      f.normals.faceNormalIndices.push_back({0, 0, 0});
      f.normals.faceNormalIndices.push_back({0, 0, 0});
    }
  }
  UseSlot(f, 0, 0);
  return f;
}

// Depth follows the surface in perspective: seen at a grazing angle, a large floor polygon hides
// a red box that lies just under it, in every shaded mode.
TEST(SoftwarePipeline, NearestSurfaceWinsUnderALargePolygon) {
  Model model;
  model.materials = {Material({0.5f, 0.5f, 0.5f}), Material({1, 0, 0}, 1, 0)};
  model.materials[1].ambient = {1, 0, 0};
  const Frame floor = LaidDown(Square("floor", 20, 0));  // facing up
  Frame box = Box("box", {-1.5f, -0.3f, 2}, {1.5f, -0.02f, 6});
  UseSlot(box, 0, 1);
  model.root = Frame("root");
  model.root.children = {floor, box};
  for (int mode : {1, 2}) {
    Shot shot = AlongTheFloor();
    shot.renderMode = mode;
    const Image image = Render(model, shot);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const std::uint32_t p = image.at(x, y);
        red += ((p >> 16) & 0xFFu) > 2 * ((p >> 8) & 0xFFu) + 20 ? 1 : 0;
      }
    }
    EXPECT_EQ(red, 0) << "mode " << mode;
  }
}

// Faces that share edges are blended once per pixel: a translucent grid of triangles, flat
// towards the eye and evenly lit, shows one colour wherever it covers the background.
TEST(SoftwarePipeline, TranslucentSurfacesShowNoSeams) {
  Model model;
  model.materials = {Material({1, 1, 1}, 0.4f, 0)};
  model.root = Grid("grid", 1.2f, 7);
  model.root.frameMatrix.m[0] = 0.8f;  // turned a little, so that the edges run at slants
  model.root.frameMatrix.m[1] = 0.6f;
  model.root.frameMatrix.m[4] = -0.6f;
  model.root.frameMatrix.m[5] = 0.8f;
  const Image image = Render(model, Straight());
  std::uint32_t seen = 0;
  int covered = 0, other = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t p = image.at(x, y);
      if (p == 0xFF000000u) continue;
      if (seen == 0) seen = p;
      ++covered;
      other += p != seen ? 1 : 0;
    }
  }
  EXPECT_GT(covered, 500);
  EXPECT_EQ(other, 0) << "of " << covered << " covered pixels";
}

// A texture is laid on with its x along u and its y along v, not transposed: on a square seen
// face on, red's neighbour across is green and its neighbour up or down is blue, whichever way
// the picture is turned.
TEST(SoftwarePipeline, TextureAxesFollowTheCoordinates) {
  const Texel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
      yellow{255, 255, 0, 255};
  Model model;
  model.materials = {Material({1, 1, 1}, 1, 0)};
  model.materials[0].ambient = {1, 1, 1};
  model.materials[0].hasTexture = true;
  model.materials[0].textureFile = "quarters.tga";
  // Texel columns and rows 0 and 1 take two thirds of the square, 2 and 3 the rest.
  std::vector<Texel> texels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x)
      texels.push_back(y < 2 ? (x < 2 ? red : green) : (x < 2 ? blue : yellow));
  }
  model.materials[0].texture = MakeTexture(4, 4, texels);
  model.root = Square("quarters", 1, 0);
  const Shot shot{.angleX = 0, .angleY = 0, .distance = 2.2f};
  const Image image = Render(model, shot);
  // The colour of the quarter around (x, y), by which channels are lit.
  const auto colour = [&image](int x, int y) {
    const std::uint32_t p = image.at(x, y);
    return std::string(((p >> 16) & 0xFF) > 128 ? "r" : "") + (((p >> 8) & 0xFF) > 128 ? "g" : "") +
           ((p & 0xFF) > 128 ? "b" : "");
  };
  const int cx = shot.width / 2, cy = shot.height / 2, d = 8;
  const std::string quarter[2][2] = {{colour(cx - d, cy - d), colour(cx + d, cy - d)},
                                     {colour(cx - d, cy + d), colour(cx + d, cy + d)}};
  int redRow = -1, redColumn = -1;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) {
      if (quarter[r][c] == "r") redRow = r, redColumn = c;
    }
  }
  ASSERT_GE(redRow, 0) << quarter[0][0] << " " << quarter[0][1] << " / " << quarter[1][0] << " "
                       << quarter[1][1];
  EXPECT_EQ(quarter[redRow][1 - redColumn], "g");
  EXPECT_EQ(quarter[1 - redRow][redColumn], "b");
  EXPECT_EQ(quarter[1 - redRow][1 - redColumn], "rg");
}

}  // namespace
}  // namespace cme::test
