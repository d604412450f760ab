/*
 * Edits a frame's parallel per-face lists together, so that entry f of each list goes on
 * describing the same face. CornerLists gathers the lists that are present, and KeepFaces,
 * ReorderFaces and ReverseFace run one edit over all of them. RenumberVertices works on the other
 * side: it moves the elements the corners point at and rewrites the corners to match. The edits
 * happen in place and do not recompute face normals or bounds, so RefreshDerived belongs after the
 * last of them.
 */
#include "core/mesh/mesh_lists.h"

#include <algorithm>

#include "core/scene/derived.h"

namespace cme {

namespace {

bool inside(const FaceP& face, std::size_t size) {
  for (int i : face.indices)
    if (i < 0 || static_cast<std::size_t>(i) >= size) return false;
  return true;
}

template <class T>
void keepEntries(std::vector<T>& list, const std::vector<char>& keep) {
  std::size_t out = 0;
  // Only the stretch both lists cover is filtered. With five entries and flags 0, 1, 1, entries 1
  // and 2 move to places 0 and 1, entries 3 and 4 follow to places 2 and 3, and the list is cut to
  // four.
  const std::size_t n = std::min(list.size(), keep.size());
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) list[out++] = std::move(list[i]);
  // Entries past the faces (a longer list than the mesh has faces) stay after the kept ones.
  for (std::size_t i = n; i < list.size(); ++i) list[out++] = std::move(list[i]);
  list.resize(out);
}

template <class T>
void reorderEntries(std::vector<T>& list, const std::vector<std::uint32_t>& order) {
  // A list shorter than the order stays as it is, because an index in the order could lie past its
  // end. Otherwise each index must occur once: entries are moved out, so a second read would find
  // an emptied one.
  if (list.size() < order.size()) return;
  std::vector<T> sorted;
  sorted.reserve(list.size());
  for (std::uint32_t i : order) sorted.push_back(std::move(list[i]));
  for (std::size_t i = order.size(); i < list.size(); ++i) sorted.push_back(std::move(list[i]));
  list = std::move(sorted);
}

// A material list of one entry serves every face and needs no change; a longer one that is still
// shorter than the faces is made one entry per face before faces move.
bool expandSlots(Frame& frame) {
  auto& slots = frame.materialList.faceIndexes;
  if (!frame.hasMaterialList || slots.size() <= 1) return false;
  // Filling with the last entry keeps each face's slot: slots 0, 1, 2 for five faces become 0, 1,
  // 2, 2, 2. Left short, the list would give a moved face the slot of its new place.
  if (slots.size() < frame.faces.size()) slots.resize(frame.faces.size(), slots.back());
  return true;
}

// Moves each entry to its new index. Values in newIndex must be negative or below newCount; a new
// index that nothing maps to gets a default entry.
template <class T>
void renumber(std::vector<T>& list, const std::vector<int>& newIndex, std::size_t newCount) {
  std::vector<T> out(newCount);
  std::vector<char> set(newCount, 0);
  const std::size_t n = std::min(list.size(), newIndex.size());
  for (std::size_t v = 0; v < n; ++v) {
    const int to = newIndex[v];
    // When several old vertices merge into one, the first in the old order supplies the value:
    // newIndex 0, 1, 0 keeps entries 0 and 1 and ignores entry 2.
    if (to < 0 || set[static_cast<std::size_t>(to)]) continue;
    set[static_cast<std::size_t>(to)] = 1;
    out[static_cast<std::size_t>(to)] = list[v];
  }
  list = std::move(out);
}

void renumberFaces(std::vector<FaceP>& faces, const std::vector<int>& newIndex) {
  const std::size_t n = newIndex.size();
  for (FaceP& face : faces) {
    for (int& i : face.indices) {
      // An index outside the old list stays outside the new one, which is never longer.
      if (i >= 0 && static_cast<std::size_t>(i) < n) i = newIndex[static_cast<std::size_t>(i)];
    }
  }
}

}  // namespace

// The pointers lead to the frame's own members, so edits through them change the frame, and they
// hold only as long as it stays where it is.
std::vector<std::vector<FaceP>*> CornerLists(Frame& frame) {
  std::vector<std::vector<FaceP>*> lists{&frame.faces};
  if (frame.hasNormals) lists.push_back(&frame.normals.faceNormalIndices);
  if (frame.hasTextureCoords) lists.push_back(&frame.textureCoords.textureFaces);
  if (frame.hasVertexColors) lists.push_back(&frame.vertexColors.colorFaces);
  return lists;
}

bool SharesVertexIndexing(const Frame& frame, const std::vector<FaceP>& faces,
                          std::size_t listSize) {
  if (listSize != frame.vertices.size() || faces.size() != frame.faces.size()) return false;
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (!(faces[f] == frame.faces[f])) return false;
  return true;
}

// The caller must pass f below the face count. An absent attribute passes, but one that is present
// with too few faces to reach f fails.
bool SoundFace(const Frame& frame, std::size_t f) {
  const FaceP& face = frame.faces[f];
  const std::size_t corners = face.indices.size();
  if (corners < 3 || !inside(face, frame.vertices.size())) return false;
  const auto matches = [&](bool present, const std::vector<FaceP>& faces, std::size_t size) {
    return !present ||
           (f < faces.size() && faces[f].indices.size() == corners && inside(faces[f], size));
  };
  return matches(frame.hasNormals, frame.normals.faceNormalIndices, frame.normals.normals.size()) &&
         matches(frame.hasTextureCoords, frame.textureCoords.textureFaces,
                 frame.textureCoords.textureCoords.size()) &&
         matches(frame.hasVertexColors, frame.vertexColors.colorFaces,
                 frame.vertexColors.vertexColors.size());
}

std::vector<int> FaceSlots(const Frame& frame) {
  std::vector<int> slots;
  if (!frame.hasMaterialList) return slots;
  slots.resize(frame.faces.size());
  for (std::size_t f = 0; f < slots.size(); ++f) slots[f] = FaceSlot(frame.materialList, f);
  return slots;
}

void KeepFaces(Frame& frame, const std::vector<char>& keep) {
  // The slots go first because expandSlots compares them with the face count, which the next line
  // shrinks. With four faces, slots 0, 1 and only face 3 kept, they grow to 0, 1, 1, 1 and leave
  // 1.
  if (expandSlots(frame)) keepEntries(frame.materialList.faceIndexes, keep);
  for (std::vector<FaceP>* list : CornerLists(frame)) keepEntries(*list, keep);
}

void ReorderFaces(Frame& frame, const std::vector<std::uint32_t>& order) {
  if (expandSlots(frame)) reorderEntries(frame.materialList.faceIndexes, order);
  // Face normals are moved only when there is one per face; an empty or outdated list has no entry
  // to pair with each face.
  if (frame.faceNormals.normals.size() == frame.faces.size())
    reorderEntries(frame.faceNormals.normals, order);
  for (std::vector<FaceP>* list : CornerLists(frame)) reorderEntries(*list, order);
}

void ReverseFace(Frame& frame, std::size_t f) {
  // Corners 0, 1, 2 become 2, 1, 0 in every list, so each vertex keeps its own normal, coordinate
  // and colour while the face turns round. The normal vectors themselves are not negated.
  for (std::vector<FaceP>* list : CornerLists(frame)) {
    if (f >= list->size()) continue;
    IndexList& corners = (*list)[f].indices;
    std::reverse(corners.begin(), corners.end());
  }
}

void RenumberVertices(Frame& frame, const std::vector<int>& newIndex, std::size_t newCount) {
  // Which attributes follow the vertices is decided before any face changes.
  const bool normals =
      frame.hasNormals &&
      SharesVertexIndexing(frame, frame.normals.faceNormalIndices, frame.normals.normals.size());
  const bool uvs =
      frame.hasTextureCoords && SharesVertexIndexing(frame, frame.textureCoords.textureFaces,
                                                     frame.textureCoords.textureCoords.size());
  const bool colours =
      frame.hasVertexColors && SharesVertexIndexing(frame, frame.vertexColors.colorFaces,
                                                    frame.vertexColors.vertexColors.size());
  renumber(frame.vertices, newIndex, newCount);
  renumberFaces(frame.faces, newIndex);
  // A shared attribute's corners equalled the faces beforehand, so copying the renumbered faces
  // gives the right indices. An attribute with its own indexing is left alone, as its indices do
  // not refer to vertices.
  if (normals) {
    renumber(frame.normals.normals, newIndex, newCount);
    frame.normals.faceNormalIndices = frame.faces;
  }
  if (uvs) {
    renumber(frame.textureCoords.textureCoords, newIndex, newCount);
    frame.textureCoords.textureFaces = frame.faces;
  }
  if (colours) {
    renumber(frame.vertexColors.vertexColors, newIndex, newCount);
    frame.vertexColors.colorFaces = frame.faces;
  }
}

void RefreshDerived(Frame& frame) {
  // Clearing first means no value from the mesh before the change survives where Nonfiledata
  // writes nothing.
  frame.faceNormals.normals.clear();
  frame.boundsMin = {};
  frame.boundsMax = {};
  Nonfiledata(frame);
}

}  // namespace cme
