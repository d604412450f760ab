#include "core/mesh/optimise.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cstdint>

#include "core/mesh/mesh_lists.h"

namespace cme {

namespace {

bool positionsInside(const Frame& frame, const IndexList& corners) {
  if (corners.size() < 3) return false;
  for (int v : corners)
    if (v < 0 || static_cast<std::size_t>(v) >= frame.vertices.size()) return false;
  return true;
}

// The faces' fans of triangles, as one index list; the triangles of a face follow each other.
std::vector<unsigned> fans(const Frame& frame, const std::vector<std::uint32_t>& faces) {
  std::vector<unsigned> out;
  for (std::uint32_t f : faces) {
    const IndexList& c = frame.faces[f].indices;
    for (std::size_t k = 1; k + 1 < c.size(); ++k) {
      out.insert(out.end(), {static_cast<unsigned>(c[0]), static_cast<unsigned>(c[k]),
                             static_cast<unsigned>(c[k + 1])});
    }
  }
  return out;
}

float missesPerTriangle(const std::vector<unsigned>& indices, std::size_t vertexCount) {
  if (indices.empty()) return 0;
  return meshopt_analyzeVertexCache(indices.data(), indices.size(), vertexCount, 16, 0, 0).acmr;
}

// Cache misses of a group before and after, weighted by its triangles.
struct Misses {
  double before = 0, after = 0, triangles = 0;
};

// Orders `faces` (all drawable) for the vertex cache and then for overdraw. The optimisers
// move whole triangles with their corners as given, so each triangle is found again by them.
void orderForDrawing(const Frame& frame, std::vector<std::uint32_t>& faces, Misses& misses) {
  const std::vector<unsigned> indices = fans(frame, faces);
  const std::size_t vertexCount = frame.vertices.size();
  std::vector<unsigned> cached(indices.size()), drawn(indices.size());
  meshopt_optimizeVertexCache(cached.data(), indices.data(), indices.size(), vertexCount);
  meshopt_optimizeOverdraw(drawn.data(), cached.data(), cached.size(), &frame.vertices[0].x,
                           vertexCount, sizeof(Vector), 1.05f);
  const double count = static_cast<double>(indices.size()) / 3;
  misses.before += missesPerTriangle(indices, vertexCount) * count;
  misses.after += missesPerTriangle(drawn, vertexCount) * count;
  misses.triangles += count;
  // The input's triangles listed by their first corner, to find each output triangle again.
  const std::size_t triangles = indices.size() / 3;
  std::vector<std::uint32_t> start(vertexCount + 1, 0), faceOf(triangles), byCorner(triangles);
  {
    std::size_t t = 0;
    for (std::uint32_t f : faces) {
      const std::size_t n = frame.faces[f].indices.size() - 2;
      for (std::size_t k = 0; k < n; ++k, ++t) {
        faceOf[t] = f;
        ++start[indices[t * 3] + 1];
      }
    }
  }
  for (std::size_t v = 0; v < vertexCount; ++v) start[v + 1] += start[v];
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t t = 0; t < triangles; ++t)
      byCorner[fill[indices[t * 3]]++] = static_cast<std::uint32_t>(t);
  }
  std::vector<char> taken(triangles, 0), placed(frame.faces.size(), 0);
  std::vector<std::uint32_t> order;
  order.reserve(faces.size());
  for (std::size_t i = 0; i + 2 < drawn.size(); i += 3) {
    std::uint32_t found = ~0u;
    for (std::uint32_t j = start[drawn[i]]; j < start[drawn[i] + 1] && found == ~0u; ++j) {
      const std::uint32_t t = byCorner[j];
      if (!taken[t] && indices[t * 3 + 1] == drawn[i + 1] && indices[t * 3 + 2] == drawn[i + 2])
        found = t;
    }
    if (found == ~0u) continue;
    taken[found] = 1;
    const std::uint32_t f = faceOf[found];
    if (!placed[f]) {
      placed[f] = 1;
      order.push_back(f);
    }
  }
  // Should a triangle not be found again, its face keeps its place after the others.
  for (std::uint32_t f : faces)
    if (!placed[f]) order.push_back(f);
  faces = std::move(order);
}

}  // namespace

OptimiseResult OptimiseMesh(Frame& frame, const std::vector<MaterialData>& materials) {
  OptimiseResult result;
  result.faces = frame.faces.size();
  result.verticesBefore = frame.vertices.size();
  const std::size_t faceCount = frame.faces.size();
  std::vector<std::uint32_t> all(faceCount);
  for (std::size_t f = 0; f < faceCount; ++f) all[f] = static_cast<std::uint32_t>(f);
  Misses misses;

  // The groups by slot, in slot order; faces of no slot the renderers draw go last.
  const std::vector<int> slots = FaceSlots(frame);
  const int slotCount =
      frame.hasMaterialList ? static_cast<int>(frame.materialList.materials.size()) : 0;
  const auto groupOf = [&](std::size_t f) {
    if (slots.empty()) return 0;
    const int s = slots[f];
    return s >= 0 && s < slotCount ? s : slotCount;
  };
  const auto groupCount = static_cast<std::size_t>(slotCount + 1);
  std::vector<std::vector<std::uint32_t>> groups(groupCount);
  for (std::uint32_t f : all) groups[static_cast<std::size_t>(groupOf(f))].push_back(f);
  std::vector<std::uint32_t> order;
  order.reserve(faceCount);
  for (std::size_t g = 0; g < groupCount; ++g) {
    std::vector<std::uint32_t>& group = groups[g];
    bool opaque = g < static_cast<std::size_t>(slotCount) || slots.empty();
    if (opaque && !slots.empty()) {
      const int m = frame.materialList.materials[g];
      opaque = m >= 0 && static_cast<std::size_t>(m) < materials.size() &&
               materials[static_cast<std::size_t>(m)].alpha == 1.0f;
    }
    if (opaque) {
      std::vector<std::uint32_t> drawable, rest;
      for (std::uint32_t f : group)
        (positionsInside(frame, frame.faces[f].indices) ? drawable : rest).push_back(f);
      if (!drawable.empty()) orderForDrawing(frame, drawable, misses);
      drawable.insert(drawable.end(), rest.begin(), rest.end());
      group = std::move(drawable);
    }
    order.insert(order.end(), group.begin(), group.end());
  }
  ReorderFaces(frame, order);

  // Vertices in the order of first use.
  std::vector<unsigned> used;
  for (const FaceP& face : frame.faces) {
    for (int v : face.indices)
      if (v >= 0 && static_cast<std::size_t>(v) < frame.vertices.size())
        used.push_back(static_cast<unsigned>(v));
  }
  // The optimiser reads whole triangles; repeating the last corner changes no first use.
  while (used.size() % 3) used.push_back(used.back());
  std::vector<unsigned> remap(frame.vertices.size());
  const std::size_t kept =
      meshopt_optimizeVertexFetchRemap(remap.data(), used.data(), used.size(), remap.size());
  std::vector<int> newIndex(remap.size());
  for (std::size_t v = 0; v < remap.size(); ++v)
    newIndex[v] = remap[v] == ~0u ? -1 : static_cast<int>(remap[v]);
  // The bounds stay, and the face normals moved with their faces.
  RenumberVertices(frame, newIndex, kept);
  if (misses.triangles > 0) {
    result.cacheMissesBefore = static_cast<float>(misses.before / misses.triangles);
    result.cacheMissesAfter = static_cast<float>(misses.after / misses.triangles);
  }
  result.verticesAfter = frame.vertices.size();
  return result;
}

}  // namespace cme
