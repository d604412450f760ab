/*
 * Replaces a mesh's normals with ones computed from its faces. Flat mode gives each face one
 * normal for all its corners. Smooth mode groups the corners that meet at each position, then
 * gives every corner the angle-weighted sum of the face normals close enough to its own, scaled to
 * unit length. A vertex's first normal is stored at the vertex's own index and further ones go at
 * the end, so a mesh without creases keeps one normal per vertex.
 */
#include "core/mesh/normals.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/mesh/mesh_lists.h"
#include "core/mesh/weld.h"
#include "core/render/view3d/drawing_normals.h"

namespace cme {

namespace {

// The face's angle at corner k, in radians; 0 where an edge has no length.
double cornerAngle(const Frame& frame, const IndexList& corners, std::size_t k) {
  const std::size_t n = corners.size();
  const Vector& p = frame.vertices[static_cast<std::size_t>(corners[k])];
  // The neighbours wrap round the face: corner 0 of a triangle looks at corners 2 and 1. The
  // corner indices must have passed cornersInside.
  const Vector& a = frame.vertices[static_cast<std::size_t>(corners[(k + n - 1) % n])];
  const Vector& b = frame.vertices[static_cast<std::size_t>(corners[(k + 1) % n])];
  const double ax = double{a.x} - p.x, ay = double{a.y} - p.y, az = double{a.z} - p.z;
  const double bx = double{b.x} - p.x, by = double{b.y} - p.y, bz = double{b.z} - p.z;
  const double la = std::sqrt(ax * ax + ay * ay + az * az);
  const double lb = std::sqrt(bx * bx + by * by + bz * bz);
  if (!(la > 0) || !(lb > 0)) return 0;
  const double c = (ax * bx + ay * by + az * bz) / (la * lb);
  // Rounding can push the cosine just past 1 or -1, where acos would return NaN and spoil the
  // whole sum.
  return std::acos(c < -1 ? -1 : c > 1 ? 1 : c);
}

bool cornersInside(const Frame& frame, const IndexList& corners) {
  for (int v : corners)
    if (v < 0 || static_cast<std::size_t>(v) >= frame.vertices.size()) return false;
  return true;
}

}  // namespace

std::size_t RecomputeNormals(Frame& frame, NormalMode mode, float angleDegrees) {
  const std::size_t faceCount = frame.faces.size();
  std::vector<Vector> faceNormal(faceCount);
  for (std::size_t f = 0; f < faceCount; ++f) faceNormal[f] = FaceNormal(frame, f);

  MeshNormals out;
  out.faceNormalIndices.resize(faceCount);
  if (mode == NormalMode::Flat) {
    out.normals = faceNormal;
    for (std::size_t f = 0; f < faceCount; ++f) {
      const std::size_t n = frame.faces[f].indices.size();
      // Every corner names its face's entry: face 3 with four corners gets 3, 3, 3, 3.
      out.faceNormalIndices[f].indices.resize(n, static_cast<int>(f));
    }
  } else {
    // The corners round each place, as (face, corner) pairs in face order: vertices at the same
    // position (a texture seam) smooth together.
    const std::size_t vertexCount = frame.vertices.size();
    const std::vector<int> place = WeldTargets(frame, 0, false);
    // Counts are stored one place up so that the running sum turns them into start offsets. Places
    // with 2, 0 and 3 corners give 0, 2, 0, 3 and then 0, 2, 2, 5, so place 2 owns entries 2 to 4.
    std::vector<std::uint32_t> start(vertexCount + 1, 0);
    for (const FaceP& face : frame.faces) {
      if (!cornersInside(frame, face.indices)) continue;
      for (int v : face.indices)
        ++start[static_cast<std::size_t>(place[static_cast<std::size_t>(v)]) + 1];
    }
    for (std::size_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
    struct Corner {
      std::uint32_t face;
      std::uint32_t corner;
      double weight;
    };
    std::vector<Corner> around(start[vertexCount]);
    // A second copy of the offsets moves on as corners are stored, while start keeps the bounds
    // for the loops below.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t f = 0; f < faceCount; ++f) {
      const IndexList& corners = frame.faces[f].indices;
      // This pass must skip the same faces as the counting pass, or the corners would overrun
      // their places' ranges.
      if (!cornersInside(frame, corners)) continue;
      for (std::size_t k = 0; k < corners.size(); ++k) {
        const auto p = static_cast<std::size_t>(place[static_cast<std::size_t>(corners[k])]);
        // Weighting by angle makes the result independent of how a flat area is split: two
        // triangles with 45 degrees each at a corner count as much as one quad with 90.
        around[fill[p]++] = {static_cast<std::uint32_t>(f), static_cast<std::uint32_t>(k),
                             corners.size() < 3 ? 0.0 : cornerAngle(frame, corners, k)};
      }
    }
    // Comparing cosines saves an acos per pair. The test reverses with it: 60 degrees gives 0.5,
    // and a face joins when its cosine is at least that.
    const double limit = std::cos(double{angleDegrees} * 3.14159265358979323846 / 180.0);
    out.normals.resize(vertexCount);
    std::vector<char> own(vertexCount, 0);  // the vertex's own entry is taken
    struct Made {
      int vertex;
      Vector normal;
      int index;
    };
    std::vector<Made> made;  // the normals given at the place in hand
    for (std::size_t p = 0; p < vertexCount; ++p) {
      made.clear();
      for (std::uint32_t i = start[p]; i < start[p + 1]; ++i) {
        const Vector& mine = faceNormal[around[i].face];
        double x = 0, y = 0, z = 0;
        for (std::uint32_t j = start[p]; j < start[p + 1]; ++j) {
          const Vector& other = faceNormal[around[j].face];
          const double cosine =
              double{mine.x} * other.x + double{mine.y} * other.y + double{mine.z} * other.z;
          // A corner always counts its own face, since at a limit of 0 degrees rounding could put
          // even a normal's product with itself below 1.
          if (j != i && cosine < limit) continue;
          x += around[j].weight * other.x;
          y += around[j].weight * other.y;
          z += around[j].weight * other.z;
        }
        // The sum is zero when normals cancel out or all weights are 0; the corner then takes its
        // own face's normal.
        const double length = std::sqrt(x * x + y * y + z * z);
        const Vector normal =
            length > 0 ? Vector{static_cast<float>(x / length), static_cast<float>(y / length),
                                static_cast<float>(z / length)}
                       : mine;
        const IndexList& face = frame.faces[around[i].face].indices;
        const int vertex = face[around[i].corner];
        int index = -1;
        // Only an equal normal at the same vertex is reused. Two vertices at one position each get
        // their own entry, so the list can still follow the vertices.
        for (const Made& m : made)
          if (m.vertex == vertex && m.normal == normal) index = m.index;
        if (index < 0) {
          const auto v = static_cast<std::size_t>(vertex);
          // On a cube of 8 vertices and 6 quads with a 30 degree limit, each vertex needs three
          // normals: one at its own index and two appended, 24 in all.
          if (!own[v]) {
            own[v] = 1;
            index = vertex;
            out.normals[v] = normal;
          } else {
            index = static_cast<int>(out.normals.size());
            out.normals.push_back(normal);
          }
          made.push_back({vertex, normal, index});
        }
        IndexList& corners = out.faceNormalIndices[around[i].face].indices;
        // The -1 marks corners not yet reached. Every corner of a face stored here belongs to some
        // place, so none is left when the loop ends.
        if (corners.size() != face.size()) corners.resize(face.size(), -1);
        corners[around[i].corner] = index;
      }
    }
    // A face with a corner outside the vertex list takes its face normal at every corner.
    for (std::size_t f = 0; f < faceCount; ++f) {
      const IndexList& corners = frame.faces[f].indices;
      if (cornersInside(frame, corners)) continue;
      out.faceNormalIndices[f].indices.resize(corners.size(), static_cast<int>(out.normals.size()));
      out.normals.push_back(faceNormal[f]);
    }
  }
  frame.normals = std::move(out);
  frame.hasNormals = true;
  RefreshDerived(frame);
  return frame.normals.normals.size();
}

}  // namespace cme
