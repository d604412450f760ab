// What the mesh operations share: a mesh's per-face lists (positions, normals, texture
// coordinates, colours, material slots) kept in step when faces are dropped, reordered or turned
// round, and the derived data refreshed after a change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/scene/frame.h"

namespace cme {

// The corner lists the frame has: its faces first, then the normal, texture-coordinate and
// colour faces that are present. Each names the corners of mesh face f at its entry f.
std::vector<std::vector<FaceP>*> CornerLists(Frame& frame);

// Whether an attribute's faces index it exactly as the faces index the vertices, so that its
// list holds one entry per vertex.
bool SharesVertexIndexing(const Frame& frame, const std::vector<FaceP>& faces,
                          std::size_t listSize);

// Whether every corner of face f names an element inside its list, in each list the frame has,
// with as many corners as the face, and the face has at least three corners.
bool SoundFace(const Frame& frame, std::size_t f);

// The material slot of every face as a full list (faces past a shorter list take its last
// entry); empty without a material list.
std::vector<int> FaceSlots(const Frame& frame);

// Keeps the faces whose keep entry is set, in every corner list and in the material slots.
void KeepFaces(Frame& frame, const std::vector<char>& keep);

// Puts the faces in the given order (order[i] is the old index of new face i, each once), their
// derived face normals with them.
void ReorderFaces(Frame& frame, const std::vector<std::uint32_t>& order);

// Reverses the corners of face f in every corner list, keeping each list's corners matched.
void ReverseFace(Frame& frame, std::size_t f);

// Renumbers the vertices: vertex v becomes newIndex[v], or is dropped when that is -1 (no face
// may use it then). Attribute lists that share the vertices' indexing are renumbered with them.
void RenumberVertices(Frame& frame, const std::vector<int>& newIndex, std::size_t newCount);

// Recomputes the face normals and the bounds after the mesh changed (bounds 0 without faces).
void RefreshDerived(Frame& frame);

}  // namespace cme
