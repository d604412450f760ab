// Simplify and optimise, through meshoptimizer: fewer faces in the same shape, or the same faces
// in a faster order that draws the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "core/mesh/mesh_lists.h"
#include "core/mesh/optimise.h"
#include "core/mesh/simplify.h"
#include "core/mesh/weld.h"
#include "mesh_fixtures.h"

namespace cme::test {
namespace {

// A globe of two materials (northern and southern half) in triangles.
Frame TwoMaterialGlobe(int slices, int stacks) {
  Frame f = Globe("globe", 1, slices, stacks);
  std::vector<FaceP> faces, normalFaces;
  std::vector<int> slots;
  for (std::size_t i = 0; i < f.faces.size(); ++i) {
    const IndexList& q = f.faces[i].indices;
    float y = 0;
    for (int v : q) y += f.vertices[static_cast<std::size_t>(v)].y;
    const bool north = y > 0;
    for (const FaceP& t : {FaceP{q[0], q[1], q[2]}, FaceP{q[0], q[2], q[3]}}) {
      faces.push_back(t);
      slots.push_back(north ? 1 : 0);
    }
  }
  f.faces = faces;
  f.normals.faceNormalIndices = faces;
  f.textureCoords.textureFaces = faces;
  f.materialList.materials = {0, 1};
  f.materialList.faceIndexes = slots;
  RefreshDerived(f);
  return f;
}

void ExpectWithin(const Vector& got, const Vector& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(Simplify, KeepsAtMostTheFacesAskedForWithinTheBoundsAndMaterials) {
  // The globe has 9216 faces: about a fifth and a tenth of them.
  for (std::size_t target : {2000u, 920u}) {
    Frame f = TwoMaterialGlobe(96, 48);
    const Frame before = f;
    const SimplifyResult r = SimplifyMesh(f, target);
    EXPECT_EQ(r.facesBefore, before.faces.size());
    EXPECT_LE(f.faces.size(), target);
    EXPECT_GT(f.faces.size(), target / 2) << target;
    EXPECT_EQ(r.facesAfter, f.faces.size());
    // The extent is 2 in each direction: 2 % of it.
    ExpectWithin(f.boundsMin, before.boundsMin, 0.04f);
    ExpectWithin(f.boundsMax, before.boundsMax, 0.04f);
    // Every list still names a corner for every face, and both materials keep their half.
    ASSERT_EQ(f.normals.faceNormalIndices.size(), f.faces.size());
    ASSERT_EQ(f.textureCoords.textureFaces.size(), f.faces.size());
    ASSERT_EQ(f.materialList.faceIndexes.size(), f.faces.size());
    for (std::size_t i = 0; i < f.faces.size(); ++i) {
      EXPECT_TRUE(SoundFace(f, i));
      float y = 0;
      for (int v : f.faces[i].indices) y += f.vertices[static_cast<std::size_t>(v)].y;
      EXPECT_EQ(f.materialList.faceIndexes[i], y > 0 ? 1 : 0) << "face " << i;
    }
    // The normals and coordinates are the corners' own, not made up.
    for (const Vector& n : f.normals.normals) {
      EXPECT_TRUE(std::find(before.normals.normals.begin(), before.normals.normals.end(), n) !=
                  before.normals.normals.end());
    }
  }
}

TEST(Simplify, StopsWhereSeamsBordersOrMaterialEdgesWouldBreak) {
  // A box of flat sides: every edge is a normal seam, so no face can go.
  Frame box = Box("box", {0, 0, 0}, {1, 2, 3});
  RefreshDerived(box);
  const Frame before = box;
  const SimplifyResult r = SimplifyMesh(box, 2);
  EXPECT_EQ(r.facesAfter, 12u);  // its six sides in triangles
  EXPECT_EQ(box.boundsMin, before.boundsMin);
  EXPECT_EQ(box.boundsMax, before.boundsMax);
  // A square of two triangles is all border.
  Frame square = TriangleSoup(1);
  WeldMesh(square, 0);
  SimplifyMesh(square, 1);
  EXPECT_EQ(square.faces.size(), 2u);
  EXPECT_DOUBLE_EQ(TotalArea(square), 1);
}

TEST(Simplify, LeavesAMeshWithinItsTargetAsItIs) {
  Frame f = Globe("g", 1, 8, 6);
  const Frame before = f;
  const SimplifyResult r = SimplifyMesh(f, before.faces.size());
  EXPECT_EQ(r.facesAfter, r.facesBefore);
  EXPECT_TRUE(SameFrameData(f, before));
}

TEST(Simplify, DropsDamagedFaces) {
  Frame f = TwoMaterialGlobe(24, 12);
  f.faces[5].indices[1] = 100000;
  const SimplifyResult r = SimplifyMesh(f, 200);
  EXPECT_EQ(r.damagedFaces, 1u);
  for (std::size_t i = 0; i < f.faces.size(); ++i) EXPECT_TRUE(SoundFace(f, i));
}

// Each face as what it draws: its corners' positions, normals and coordinates, and its slot.
using DrawnFace = std::tuple<std::vector<float>, int>;
std::vector<DrawnFace> DrawnFaces(const Frame& f) {
  std::vector<DrawnFace> out;
  for (std::size_t i = 0; i < f.faces.size(); ++i) {
    std::vector<float> values;
    for (std::size_t k = 0; k < f.faces[i].indices.size(); ++k) {
      const Vector& p = f.vertices[static_cast<std::size_t>(f.faces[i].indices[k])];
      const Vector& n =
          f.normals.normals[static_cast<std::size_t>(f.normals.faceNormalIndices[i].indices[k])];
      const TwoDVect& t =
          f.textureCoords
              .textureCoords[static_cast<std::size_t>(f.textureCoords.textureFaces[i].indices[k])];
      values.insert(values.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.u, t.v});
    }
    out.emplace_back(values, FaceSlot(f.materialList, i));
  }
  return out;
}

// A model of the globe with its faces shuffled, and a translucent pane before it.
Model ShuffledModel() {
  Model model;
  model.materials = {Material({0.8f, 0.6f, 0.3f}), Material({0.2f, 0.5f, 0.9f}),
                     Material({0.9f, 0.9f, 0.9f}, 0.5f)};
  model.root = TwoMaterialGlobe(48, 24);
  std::vector<std::uint32_t> order(model.root.faces.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  ReorderFaces(model.root, order);
  Frame pane = TriangleSoup(4);
  for (Vector& v : pane.vertices) v = {v.x * 0.3f - 0.6f, v.y * 0.3f - 0.6f, -1.2f};
  pane.hasNormals = true;
  pane.normals.normals = {{0, 0, -1}};
  pane.normals.faceNormalIndices.assign(pane.faces.size(), FaceP{0, 0, 0});
  UseSlot(pane, 0, 2);
  model.root.children.push_back(pane);
  return model;
}

Image Picture(Model& model, RenderMode mode) {
  ViewState state;
  state.cameraDistance = 3;
  ThreeDView view;
  view.Attach(model, state);
  view.graphicsInterface = kSoftwareInterface;
  view.settings.renderMode = mode;
  SoftwareRenderer renderer;
  view.SetRenderer(&renderer);
  view.FrameResize(160, 120);
  view.Render();
  return renderer.picture();
}

TEST(Optimise, KeepsEveryFaceAndThePictureAndCutsCacheMisses) {
  Model model = ShuffledModel();
  const Frame before = model.root;
  Frame pane = model.root.children[0];
  const Image pictures[] = {Picture(model, RenderMode::Flat), Picture(model, RenderMode::Smooth)};
  const OptimiseResult r = OptimiseMesh(model.root, model.materials);
  OptimiseMesh(model.root.children[0], model.materials);
  EXPECT_EQ(r.faces, before.faces.size());
  EXPECT_LT(r.cacheMissesAfter, r.cacheMissesBefore * 0.7f);
  std::vector<DrawnFace> was = DrawnFaces(before), is = DrawnFaces(model.root);
  EXPECT_NE(was, is);
  std::sort(was.begin(), was.end());
  std::sort(is.begin(), is.end());
  EXPECT_EQ(was, is);
  // Both materials' faces are together now, the first slot first.
  EXPECT_TRUE(std::is_sorted(model.root.materialList.faceIndexes.begin(),
                             model.root.materialList.faceIndexes.end()));
  // The translucent pane is blended in its order, which stays.
  EXPECT_EQ(model.root.children[0].faces, pane.faces);
  // Smooth shading draws the same picture to the pixel. Flat shading gives faces that meet at
  // the outline one colour each, and where two of them cover a pixel at exactly the same depth
  // the one drawn first keeps it: a handful of pixels, never more than a thousandth.
  const Image flat = Picture(model, RenderMode::Flat);
  int differ = 0;
  for (int y = 0; y < flat.height(); ++y)
    for (int x = 0; x < flat.width(); ++x) differ += flat.at(x, y) != pictures[0].at(x, y);
  EXPECT_LE(differ, flat.width() * flat.height() / 1000);
  EXPECT_EQ(Picture(model, RenderMode::Smooth), pictures[1]);
}

TEST(Optimise, DropsUnusedVerticesAndKeepsDamagedFaces) {
  Frame f = TriangleSoup(3);
  WeldMesh(f, 0);
  f.vertices.push_back({9, 9, 9});
  f.textureCoords.textureCoords.push_back({0, 0});
  f.faces.push_back({0, 1, 77});
  f.textureCoords.textureFaces.push_back({0, 1, 77});
  f.materialList.faceIndexes.push_back(0);
  const std::size_t vertices = f.vertices.size();
  const OptimiseResult r = OptimiseMesh(f, {Material({1, 1, 1})});
  EXPECT_EQ(r.verticesBefore, vertices);
  EXPECT_EQ(r.verticesAfter, vertices - 1);
  EXPECT_EQ(f.textureCoords.textureCoords.size(), vertices - 1);
  EXPECT_EQ(f.faces.back().indices[2], 77);  // still outside the list, where it was
  EXPECT_EQ(f.textureCoords.textureFaces, f.faces);
}

}  // namespace
}  // namespace cme::test
