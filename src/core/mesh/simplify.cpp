/*
 * Breaks a mesh into triangles over distinct corners, lets meshoptimizer collapse them, and
 * rebuilds the frame's lists from the triangles that are left. Each corner gets an id standing for
 * its position, attribute indices and slot, and everything after the simplifier is read back
 * through that id, so attributes are carried over and not interpolated. The frame's vertices and
 * faces are replaced only after all steps that read the old ones. For several meshes, one budget
 * is split among them and the same steps run on each.
 */
#include "core/mesh/simplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/mesh/mesh_lists.h"

namespace cme {

namespace {

// What tells the corners of one position apart: the attribute indices and the material slot.
struct CornerKey {
  // A list the frame lacks leaves its field at -1 in every key, so it splits no position. Indices
  // are compared, not values: equal normals stored at two indices still make two corners.
  int normal = -1, uv = -1, colour = -1, slot = -1;
  friend bool operator==(const CornerKey&, const CornerKey&) = default;
};

// Reads nothing from `faces` when the list is absent; when it is present, f and k are used
// unchecked, so damaged faces have to be skipped first.
int cornerOf(const std::vector<FaceP>& faces, bool present, std::size_t f, std::size_t k) {
  return present ? faces[f].indices[k] : -1;
}

}  // namespace

SimplifyResult SimplifyMesh(Frame& frame, std::size_t targetFaces) {
  SimplifyResult result;
  result.facesBefore = frame.faces.size();
  result.verticesBefore = frame.vertices.size();
  result.facesAfter = result.facesBefore;
  result.verticesAfter = result.verticesBefore;
  const std::size_t faceCount = frame.faces.size();
  // Faces are counted before they are split, so a mesh returned here keeps its polygons whole and
  // its damaged faces too.
  if (faceCount <= targetFaces) return result;
  const std::vector<int> slots = FaceSlots(frame);

  // One vertex for meshoptimizer per distinct corner: a position with its attributes and slot.
  std::vector<int> firstOf(frame.vertices.size(), -1);
  std::vector<int> nextOf;
  std::vector<int> positionOf;
  std::vector<CornerKey> keyOf;
  std::vector<unsigned> indices;
  std::vector<unsigned> corner;
  for (std::size_t f = 0; f < faceCount; ++f) {
    if (!SoundFace(frame, f)) {
      ++result.damagedFaces;
      continue;
    }
    const IndexList& c = frame.faces[f].indices;
    corner.clear();
    for (std::size_t k = 0; k < c.size(); ++k) {
      const CornerKey key{cornerOf(frame.normals.faceNormalIndices, frame.hasNormals, f, k),
                          cornerOf(frame.textureCoords.textureFaces, frame.hasTextureCoords, f, k),
                          cornerOf(frame.vertexColors.colorFaces, frame.hasVertexColors, f, k),
                          slots.empty() ? -1 : slots[f]};
      const auto v = static_cast<std::size_t>(c[k]);
      // firstOf holds the newest id of a position and nextOf leads to its older ones, so only
      // corners at the same position are compared. A box of 8 positions with one normal per side
      // ends with 24 ids, three to a position.
      int id = firstOf[v];
      while (id >= 0 && !(keyOf[static_cast<std::size_t>(id)] == key))
        id = nextOf[static_cast<std::size_t>(id)];
      if (id < 0) {
        id = static_cast<int>(keyOf.size());
        keyOf.push_back(key);
        positionOf.push_back(c[k]);
        nextOf.push_back(firstOf[v]);
        firstOf[v] = id;
      }
      corner.push_back(static_cast<unsigned>(id));
    }
    // A face of n corners gives n - 2 triangles round its first corner: a quad 0 1 2 3 becomes 0 1
    // 2 and 0 2 3.
    for (std::size_t k = 1; k + 1 < corner.size(); ++k) {
      indices.insert(indices.end(), {corner[0], corner[k], corner[k + 1]});
    }
  }
  std::vector<float> positions(keyOf.size() * 3);
  for (std::size_t i = 0; i < keyOf.size(); ++i) {
    const Vector& p = frame.vertices[static_cast<std::size_t>(positionOf[i])];
    positions[i * 3] = p.x;
    positions[i * 3 + 1] = p.y;
    positions[i * 3 + 2] = p.z;
  }
  std::vector<unsigned> out(indices.size());
  std::size_t count = indices.size();
  const std::size_t target = targetFaces * 3;
  // An empty index list also takes the other branch, since 0 is never above the target.
  if (count > target) {
    // FLT_MAX sets no limit on the error, so only the locked borders and the seams can stop the
    // simplifier early; the count it returns may then stay above the target. `out` needs room for
    // the whole input list, and is cut to the count afterwards.
    count =
        meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(), keyOf.size(),
                         sizeof(float) * 3, target, FLT_MAX, meshopt_SimplifyLockBorder, nullptr);
  } else {
    out = indices;  // only damaged faces to drop
  }
  out.resize(count);

  // The kept corners and positions, numbered by first use.
  std::vector<int> newCorner(keyOf.size(), -1), newPosition(frame.vertices.size(), -1);
  std::vector<unsigned> cornersUsed;
  std::vector<int> positionsUsed;
  for (unsigned id : out) {
    if (newCorner[id] >= 0) continue;
    newCorner[id] = static_cast<int>(cornersUsed.size());
    cornersUsed.push_back(id);
    const auto p = static_cast<std::size_t>(positionOf[id]);
    if (newPosition[p] < 0) {
      newPosition[p] = static_cast<int>(positionsUsed.size());
      positionsUsed.push_back(static_cast<int>(p));
    }
  }
  // Attributes follow the positions' numbering when no position has two kinds of corner.
  const bool shared = cornersUsed.size() == positionsUsed.size();
  // Each used position has at least one used corner, so equal counts mean exactly one each. A box
  // with 24 corners at 8 positions is numbered by corner and gets 24 normals for its 8 vertices.
  const auto attributeIndex = [&](unsigned id) {
    return shared ? newPosition[static_cast<std::size_t>(positionOf[id])] : newCorner[id];
  };
  std::vector<Vector> vertices;
  vertices.reserve(positionsUsed.size());
  for (int p : positionsUsed) vertices.push_back(frame.vertices[static_cast<std::size_t>(p)]);
  const std::size_t attributeCount = cornersUsed.size();
  // Builds one entry per used corner, taken from the old index that `field` picks out of its key;
  // entries no kept corner names are lost.
  const auto gather = [&](auto& list, auto CornerKey::*field) {
    std::remove_reference_t<decltype(list)> made(attributeCount);
    for (unsigned id : cornersUsed)
      made[static_cast<std::size_t>(attributeIndex(id))] =
          list[static_cast<std::size_t>(keyOf[id].*field)];
    list = std::move(made);
  };
  if (frame.hasNormals) gather(frame.normals.normals, &CornerKey::normal);
  if (frame.hasTextureCoords) gather(frame.textureCoords.textureCoords, &CornerKey::uv);
  if (frame.hasVertexColors) gather(frame.vertexColors.vertexColors, &CornerKey::colour);

  const std::size_t made = out.size() / 3;
  std::vector<FaceP> faces(made), attributeFaces(made);
  std::vector<int> faceSlots(made);
  for (std::size_t t = 0; t < made; ++t) {
    const unsigned* tri = &out[t * 3];
    for (int k = 0; k < 3; ++k) {
      faces[t].indices.push_back(newPosition[static_cast<std::size_t>(positionOf[tri[k]])]);
      attributeFaces[t].indices.push_back(attributeIndex(tri[k]));
    }
    // Any of the three corners would do: input triangles join only corners of one slot, and
    // collapses run along their edges.
    faceSlots[t] = keyOf[tri[0]].slot;
  }
  frame.vertices = std::move(vertices);
  frame.faces = std::move(faces);
  if (frame.hasNormals) frame.normals.faceNormalIndices = attributeFaces;
  if (frame.hasTextureCoords) frame.textureCoords.textureFaces = attributeFaces;
  if (frame.hasVertexColors) frame.vertexColors.colorFaces = attributeFaces;
  if (frame.hasMaterialList) {
    // A list of one slot for the whole mesh stays one entry.
    auto& list = frame.materialList.faceIndexes;
    if (list.size() != 1) list = std::move(faceSlots);
  }
  RefreshDerived(frame);
  result.facesAfter = frame.faces.size();
  result.verticesAfter = frame.vertices.size();
  return result;
}

SimplifyResult SimplifyMeshes(const std::vector<Frame*>& meshes, std::size_t maxFaces,
                              std::size_t* wanted) {
  std::size_t faces = 0;
  for (const Frame* f : meshes) faces += f->faces.size();
  SimplifyResult total;
  std::size_t asked = 0;
  for (Frame* f : meshes) {
    const std::size_t own = f->faces.size();
    // Worked out in double, so the product cannot overflow an integer. A budget of 100 over meshes
    // of 300 and 100 faces gives 75 and 25; a budget of 10 over three meshes of 5 faces gives 3
    // each, 9 in all.
    const auto share = static_cast<std::size_t>(
        static_cast<double>(maxFaces) * static_cast<double>(own) / static_cast<double>(faces));
    // A share above the mesh's own count asks for no more than the mesh has, so `wanted` can be
    // compared with facesAfter.
    asked += std::min(share, own);
    const SimplifyResult r = SimplifyMesh(*f, share);
    total.facesBefore += r.facesBefore;
    total.facesAfter += r.facesAfter;
    total.verticesBefore += r.verticesBefore;
    total.verticesAfter += r.verticesAfter;
    total.damagedFaces += r.damagedFaces;
  }
  if (wanted) *wanted = asked;
  return total;
}

}  // namespace cme
