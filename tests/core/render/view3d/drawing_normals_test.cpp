// The normals both renderers give a mesh that has none: per face, and per vertex as the average
// of the faces around it.
#include "core/render/view3d/drawing_normals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cme {
namespace {

void ExpectNear(const Vector& a, const Vector& b) {
  EXPECT_NEAR(a.x, b.x, 1e-6);
  EXPECT_NEAR(a.y, b.y, 1e-6);
  EXPECT_NEAR(a.z, b.z, 1e-6);
}

TEST(DrawingNormals, FacesAndTheVerticesAroundThem) {
  // A symmetric roof: two slopes meeting at a ridge (vertices 2 and 3), a face of no area and a
  // face naming a vertex that does not exist; vertex 6 belongs to no face.
  Frame f;
  f.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 1, 0}, {-1, 1, 0}, {5, 5, 5}};
  f.faces = {{0, 1, 2, 3}, {3, 2, 4, 5}, {0, 0, 1}, {0, 1, 99, 2, 3}};
  const float r = static_cast<float>(std::sqrt(0.5));
  ExpectNear(FaceNormal(f, 0), {0, -r, r});
  ExpectNear(FaceNormal(f, 1), {0, r, r});
  ExpectNear(FaceNormal(f, 2), {0, 0, 1});   // no area
  ExpectNear(FaceNormal(f, 3), {0, -r, r});  // the missing corner is left out

  std::vector<Vector> n;
  VertexNormals(f, n);
  ASSERT_EQ(n.size(), f.vertices.size());
  ExpectNear(n[0], {0, -r, r});
  ExpectNear(n[4], {0, r, r});
  // On the ridge: faces 0, 1 and 3, each counted with unit weight.
  const float len = std::sqrt(1.0f + 9.0f);
  ExpectNear(n[2], {0, -1 / len, 3 / len});
  ExpectNear(n[6], {0, 0, 1});
}

}  // namespace
}  // namespace cme
