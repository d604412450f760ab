// Weld and the report of what a weld would do.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/mesh/mesh_report.h"
#include "core/mesh/weld.h"
#include "mesh_fixtures.h"

namespace cme::test {
namespace {

// The texture coordinate every corner shows, face by face.
std::vector<TwoDVect> CornerUVs(const Frame& f) {
  std::vector<TwoDVect> out;
  for (const FaceP& face : f.textureCoords.textureFaces)
    for (int i : face.indices)
      out.push_back(f.textureCoords.textureCoords[static_cast<std::size_t>(i)]);
  return out;
}

TEST(Weld, ATriangleSoupBecomesOneSurfaceWithItsFacesAndArea) {
  Frame f = TriangleSoup(4);
  const double area = TotalArea(f);
  const std::vector<TwoDVect> uvs = CornerUVs(f);
  const WeldResult r = WeldMesh(f, 0);
  EXPECT_EQ(r.verticesBefore, 96u);
  EXPECT_EQ(r.verticesAfter, 25u);
  EXPECT_EQ(r.facesBefore, 32u);
  EXPECT_EQ(r.facesAfter, 32u);
  EXPECT_EQ(f.vertices.size(), 25u);
  EXPECT_DOUBLE_EQ(TotalArea(f), area);
  // The coordinates agreed wherever positions did, so they stay indexed like the vertices.
  EXPECT_EQ(f.textureCoords.textureFaces, f.faces);
  EXPECT_EQ(CornerUVs(f), uvs);
  EXPECT_EQ(f.materialList.faceIndexes.size(), 32u);
}

TEST(Weld, KeepsVerticesApartWhoseSharedAttributesDisagree) {
  // The same four corners twice, with other texture coordinates: a seam that must stay.
  Frame f = Square("a", 1, 0);
  const Frame g = Square("b", 1, 0, 0.5f, 1);
  for (const Vector& v : g.vertices) f.vertices.push_back(v);
  for (const TwoDVect& t : g.textureCoords.textureCoords)
    f.textureCoords.textureCoords.push_back(t);
  f.faces.push_back({4, 7, 6, 5});
  f.textureCoords.textureFaces = f.faces;
  f.normals.faceNormalIndices.push_back({0, 0, 0, 0});
  UseSlot(f, 0, 0);
  // The coordinates on faces of their own (the second square's first): positions merge, and
  // every corner keeps its coordinate.
  Frame h = f;
  std::rotate(h.textureCoords.textureCoords.begin(), h.textureCoords.textureCoords.begin() + 4,
              h.textureCoords.textureCoords.end());
  h.textureCoords.textureFaces = {{4, 7, 6, 5}, {0, 3, 2, 1}};
  const std::vector<TwoDVect> uvs = CornerUVs(h);

  EXPECT_EQ(WeldMesh(f, 0).verticesAfter, 6u);  // the corners at u = 1 agree in both squares
  EXPECT_EQ(WeldMesh(h, 0).verticesAfter, 4u);
  EXPECT_EQ(CornerUVs(h), uvs);
  EXPECT_EQ(h.faces[0], h.faces[1]);
}

TEST(Weld, ATolerancePullsNearVerticesTogetherAndDropsCollapsedFaces) {
  Frame f("f");
  f.hasMesh = true;
  f.vertices = {{0, 0, 0}, {1, 0, 0},       {0, 1, 0},      {1.0004f, 0, 0},
                {1, 1, 0}, {0.0003f, 1, 0}, {0, 0.0002f, 0}};
  f.faces = {{0, 2, 1}, {3, 5, 4}, {0, 6, 2}};
  f.hasMaterialList = true;
  f.materialList.materials = {0, 1, 2};
  f.materialList.faceIndexes = {0, 1, 2};
  struct Case {
    float eps;
    std::size_t vertices, faces;
  } cases[] = {{0, 7, 3}, {1e-4f, 7, 3}, {1e-3f, 4, 2}};
  for (const Case& c : cases) {
    Frame g = f;
    const WeldResult r = WeldMesh(g, c.eps);
    EXPECT_EQ(r.verticesAfter, c.vertices) << c.eps;
    EXPECT_EQ(r.facesAfter, c.faces) << c.eps;
    EXPECT_EQ(g.faces.size(), c.faces);
    EXPECT_EQ(g.materialList.faceIndexes.size(), c.faces);
  }
  // The sliver (0, 6, 2) has gone and the other two faces kept their slots.
  WeldMesh(f, 1e-3f);
  EXPECT_EQ(f.materialList.faceIndexes, (std::vector<int>{0, 1}));
  EXPECT_EQ(f.faces[1], (FaceP{1, 2, 3}));
}

TEST(Weld, NegativeZeroIsTheSamePlace) {
  Frame f("f");
  f.hasMesh = true;
  f.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.0f, 0, -0.0f}};
  f.faces = {{0, 2, 1}, {3, 1, 2}};
  EXPECT_EQ(WeldMesh(f, 0).verticesAfter, 3u);
}

TEST(MeshReport, CountsDegenerateFacesUnusedVerticesAndWhatWeldWouldMerge) {
  Frame f("f");
  f.hasMesh = true;
  f.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}};
  f.faces = {{0, 2, 1}, {0, 1, 4}, {0, 3, 2}, {1, 2}};
  const MeshReport r = MeasureMesh(f);
  EXPECT_EQ(r.faces, 4u);
  EXPECT_EQ(r.vertices, 6u);
  EXPECT_EQ(r.degenerateFaces, 2u);  // the one in a line and the one of two corners
  EXPECT_EQ(r.unusedVertices, 1u);
  EXPECT_EQ(r.weldable, 1u);
}

}  // namespace
}  // namespace cme::test
