/*
 * Counts a mesh's size and its weak spots without changing it: one pass over the faces marks used
 * vertices and finds faces without area, then WeldTargets tells which vertices would merge.
 */
#include "core/mesh/mesh_report.h"

#include <vector>

#include "core/mesh/weld.h"
#include "core/render/view3d/drawing_normals.h"

namespace cme {

MeshReport MeasureMesh(const Frame& frame) {
  MeshReport r;
  r.faces = frame.faces.size();
  r.vertices = frame.vertices.size();
  std::vector<char> used(r.vertices, 0);
  for (std::size_t f = 0; f < r.faces; ++f) {
    const IndexList& corners = frame.faces[f].indices;
    for (int v : corners)
      if (v >= 0 && static_cast<std::size_t>(v) < r.vertices) used[static_cast<std::size_t>(v)] = 1;
    const Vector area = corners.size() < 3 ? Vector{} : FaceAreaVector(frame, f);
    if (area.x == 0 && area.y == 0 && area.z == 0) ++r.degenerateFaces;
  }
  for (char u : used) r.unusedVertices += u ? 0 : 1;
  const std::vector<int> target = WeldTargets(frame, 0, true);
  // A vertex that is its own target stays, so targets 0, 0, 2 count one weldable vertex.
  for (std::size_t v = 0; v < target.size(); ++v)
    if (target[v] != static_cast<int>(v)) ++r.weldable;
  return r;
}

}  // namespace cme
