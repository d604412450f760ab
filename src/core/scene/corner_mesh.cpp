/*
 * Turns a mesh whose normals, texture coordinates and colours may each have their own face indices
 * into one where a single face list serves them all. The same small tests decide which attributes
 * cover the whole mesh and which faces are usable, and the loss report, the view and the builder
 * all go through them, so the three agree. The view refers to the frame's own lists where they
 * already fit, and otherwise holds a built mesh and refers to that.
 */
#include "core/scene/corner_mesh.h"

#include <array>
#include <map>

namespace cme {

namespace {

// True for a face without corners, so a caller that needs a real polygon has to test the corner
// count as well.
bool inside(const FaceP& face, std::size_t size) {
  for (int i : face.indices) {
    if (i < 0 || static_cast<std::size_t>(i) >= size) return false;
  }
  return true;
}

// The attribute's face for mesh face `f`, when it has one of the same corner count.
const FaceP* attributeFace(bool present, const std::vector<FaceP>& faces, std::size_t f,
                           std::size_t corners) {
  // For an attribute that complete() accepted, this finds a face for every mesh face. Within one
  // mesh the result is therefore null throughout or not at all, which keeps each output attribute
  // list either empty or as long as the positions.
  if (!present || f >= faces.size() || faces[f].indices.size() != corners) return nullptr;
  return &faces[f];
}

// An attribute is kept when every face has its face in it, of the same corner count.
bool complete(const Frame& frame, bool present, const std::vector<FaceP>& faces, std::size_t size) {
  const std::size_t nFaces = frame.faces.size();
  // Attribute faces beyond the mesh's last face do no harm and are ignored.
  if (!present || faces.size() < nFaces) return false;
  for (std::size_t f = 0; f < nFaces; ++f) {
    if (faces[f].indices.size() != frame.faces[f].indices.size()) return false;
    // One index out of range costs the whole attribute, even when it sits on a face that is itself
    // dropped.
    if (!inside(faces[f], size)) return false;
  }
  return true;
}

bool keepsNormals(const Frame& f) {
  return complete(f, f.hasNormals, f.normals.faceNormalIndices, f.normals.normals.size());
}
bool keepsUvs(const Frame& f) {
  return complete(f, f.hasTextureCoords, f.textureCoords.textureFaces,
                  f.textureCoords.textureCoords.size());
}
bool keepsColours(const Frame& f) {
  return complete(f, f.hasVertexColors, f.vertexColors.colorFaces,
                  f.vertexColors.vertexColors.size());
}

bool dropped(const FaceP& face, std::size_t vertices) {
  return face.indices.size() < 3 || !inside(face, vertices);
}

}  // namespace

CornerMeshLosses CornerMeshLossesOf(const Frame& frame) {
  CornerMeshLosses losses;
  if (!frame.hasMesh) return losses;
  for (const FaceP& face : frame.faces) losses.droppedFaces += dropped(face, frame.vertices.size());
  // An attribute the frame never had is not a loss, so both its switch and the failed test are
  // needed.
  losses.normals = frame.hasNormals && !keepsNormals(frame);
  losses.uvs = frame.hasTextureCoords && !keepsUvs(frame);
  losses.colours = frame.hasVertexColors && !keepsColours(frame);
  return losses;
}

namespace {

// Every attribute that is kept is indexed by the mesh's own faces, one element per vertex.
bool aligned(const Frame& frame, bool normals, bool uvs, bool colours) {
  const std::size_t nFaces = frame.faces.size();
  const std::size_t nVertices = frame.vertices.size();
  const auto same = [&](bool kept, const std::vector<FaceP>& faces, std::size_t size) {
    // An attribute that is left out cannot spoil the alignment. For a kept one, complete() has
    // already shown that faces[f] exists for every mesh face.
    if (!kept) return true;
    if (size != nVertices) return false;
    for (std::size_t f = 0; f < nFaces; ++f) {
      if (!(faces[f] == frame.faces[f])) return false;
    }
    return true;
  };
  return same(normals, frame.normals.faceNormalIndices, frame.normals.normals.size()) &&
         same(uvs, frame.textureCoords.textureFaces, frame.textureCoords.textureCoords.size()) &&
         same(colours, frame.vertexColors.colorFaces, frame.vertexColors.vertexColors.size());
}

}  // namespace

CornerMeshView::CornerMeshView(const Frame& frame, std::size_t materialCount) {
  if (!frame.hasMesh) return;
  const bool n = keepsNormals(frame), t = keepsUvs(frame), c = keepsColours(frame);
  bool own = aligned(frame, n, t, c);
  // The span over the faces covers the frame's whole list and cannot skip an entry, so a single
  // dropped face forces a built mesh.
  for (std::size_t f = 0; own && f < frame.faces.size(); ++f)
    own = !dropped(frame.faces[f], frame.vertices.size());
  if (own) {
    positions = frame.vertices;
    if (n) normals = frame.normals.normals;
    if (t) uvs = frame.textureCoords.textureCoords;
    if (c) colours = frame.vertexColors.vertexColors;
    faces = frame.faces;
    return;
  }
  // The spans below point into this object's own made_, which is why the class cannot be copied: a
  // copy's spans would still point into the original.
  made_ = MakeCornerMesh(frame, materialCount);
  positions = made_.positions;
  normals = made_.normals;
  uvs = made_.uvs;
  colours = made_.colours;
  faces = made_.faces;
}

CornerMesh MakeCornerMesh(const Frame& frame, std::size_t materialCount) {
  CornerMesh out;
  if (!frame.hasMesh) return out;
  const std::size_t nFaces = frame.faces.size();
  const bool normals = keepsNormals(frame);
  const bool uvs = keepsUvs(frame);
  const bool colours = keepsColours(frame);
  const std::size_t nVertices = frame.vertices.size();
  const bool isAligned = aligned(frame, normals, uvs, colours);
  if (isAligned) {
    // The vertices are taken whole, including those no face uses, so the face indices stay valid
    // unchanged.
    out.positions = frame.vertices;
    if (normals) out.normals = frame.normals.normals;
    if (uvs) out.uvs = frame.textureCoords.textureCoords;
    if (colours) out.colours = frame.vertexColors.vertexColors;
  }
  // Maps the indices of position, normal, texture coordinate and colour, with -1 for an attribute
  // not kept, to the output vertex. Corners {5, 2, -1, -1} and {5, 7, -1, -1} share a position but
  // become two vertices; a later {5, 2, -1, -1} reuses the first.
  std::map<std::array<int, 4>, int> vertexOf;
  for (std::size_t f = 0; f < nFaces; ++f) {
    const FaceP& face = frame.faces[f];
    const std::size_t corners = face.indices.size();
    if (dropped(face, nVertices)) {
      // Skipped before either push_back below, so that faces and materials stay in step.
      ++out.droppedFaces;
      continue;
    }
    FaceP made = face;
    if (!isAligned) {
      const FaceP* n = attributeFace(normals, frame.normals.faceNormalIndices, f, corners);
      const FaceP* t = attributeFace(uvs, frame.textureCoords.textureFaces, f, corners);
      const FaceP* c = attributeFace(colours, frame.vertexColors.colorFaces, f, corners);
      for (std::size_t k = 0; k < corners; ++k) {
        const std::array<int, 4> key = {face.indices[k], n ? n->indices[k] : -1,
                                        t ? t->indices[k] : -1, c ? c->indices[k] : -1};
        // The list's size before the push is the new vertex's index. When the key is already
        // present, emplace changes nothing and returns the earlier entry.
        const auto [it, added] = vertexOf.emplace(key, static_cast<int>(out.positions.size()));
        if (added) {
          out.positions.push_back(frame.vertices[static_cast<std::size_t>(key[0])]);
          if (n) out.normals.push_back(frame.normals.normals[static_cast<std::size_t>(key[1])]);
          if (t) {
            out.uvs.push_back(frame.textureCoords.textureCoords[static_cast<std::size_t>(key[2])]);
          }
          if (c) {
            out.colours.push_back(
                frame.vertexColors.vertexColors[static_cast<std::size_t>(key[3])]);
          }
        }
        made.indices[k] = it->second;
      }
    }
    out.faces.push_back(made);
    int material = -1;
    if (frame.hasMaterialList) {
      // The slot is looked up by the face's place in the frame, not in the output, where dropped
      // faces shift the numbering.
      const int slot = FaceSlot(frame.materialList, f);
      if (slot >= 0 && static_cast<std::size_t>(slot) < frame.materialList.materials.size()) {
        const int m = frame.materialList.materials[static_cast<std::size_t>(slot)];
        if (m >= 0 && static_cast<std::size_t>(m) < materialCount) material = m;
      }
    }
    out.materials.push_back(material);
  }
  return out;
}

}  // namespace cme
