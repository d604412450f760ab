// Small meshes for the mesh tools' tests, and what the tests measure on them.
#pragma once

#include <cmath>
#include <vector>

#include "core/base/view_math.h"
#include "core/render/software/render_fixtures.h"
#include "core/render/view3d/drawing_normals.h"
#include "core/scene/frame_cursor.h"

namespace cme::test {

// Every face in its own vertices (as many exporters write a mesh): a grid of n by n squares in
// the plane z = 0, two triangles each, facing -z, with texture coordinates on their own faces
// that span the grid once.
inline Frame TriangleSoup(int n) {
  Frame f("soup");
  f.hasMesh = true;
  f.hasTextureCoords = true;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const Vector corner[4] = {{float(x), float(y), 0},
                                {float(x + 1), float(y), 0},
                                {float(x + 1), float(y + 1), 0},
                                {float(x), float(y + 1), 0}};
      const int tris[2][3] = {{0, 3, 2}, {0, 2, 1}};
      for (const auto& tri : tris) {
        const int first = static_cast<int>(f.vertices.size());
        for (int k = 0; k < 3; ++k) {
          const Vector& p = corner[tri[k]];
          f.vertices.push_back(p);
          f.textureCoords.textureCoords.push_back({p.x / float(n), p.y / float(n)});
        }
        f.faces.push_back({first, first + 1, first + 2});
      }
    }
  }
  f.textureCoords.textureFaces = f.faces;
  UseSlot(f, 0, 0);
  return f;
}

// The sum of the faces' areas.
inline double TotalArea(const Frame& f) {
  double sum = 0;
  for (std::size_t i = 0; i < f.faces.size(); ++i) {
    const Vector a = FaceAreaVector(f, i);
    sum += 0.5 * std::sqrt(double{a.x} * a.x + double{a.y} * a.y + double{a.z} * a.z);
  }
  return sum;
}

// Six times the volume the faces enclose; positive when they face outwards.
inline double Volume(const Frame& f) {
  double sum = 0;
  for (const FaceP& face : f.faces) {
    const Vector& a = f.vertices[static_cast<std::size_t>(face.indices[0])];
    for (std::size_t k = 1; k + 1 < face.indices.size(); ++k) {
      const Vector& b = f.vertices[static_cast<std::size_t>(face.indices[k])];
      const Vector& c = f.vertices[static_cast<std::size_t>(face.indices[k + 1])];
      sum += double{a.x} * (double{b.y} * c.z - double{b.z} * c.y) +
             double{a.y} * (double{b.z} * c.x - double{b.x} * c.z) +
             double{a.z} * (double{b.x} * c.y - double{b.y} * c.x);
    }
  }
  return sum;
}

// Every corner's world position, frame by frame in walk order, face by face.
inline std::vector<Vector> WorldCorners(Frame& root) {
  std::vector<Vector> out;
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  do {
    const Frame& f = cursor.GetFramePtr();
    const FrameTransformMatrix m = cursor.GetFrameMatrix();
    for (const FaceP& face : f.faces)
      for (int v : face.indices)
        out.push_back(VectorMatrix(f.vertices[static_cast<std::size_t>(v)], m));
  } while (cursor.IncRenderList());
  return out;
}

}  // namespace cme::test
