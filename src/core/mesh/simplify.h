// Simplify: fewer faces through meshoptimizer's simplifier, keeping the mesh's shape, its open
// borders, its texture, normal and colour seams and the edges between materials.
#pragma once

#include <cstddef>
#include <vector>

#include "core/scene/frame.h"

namespace cme {

struct SimplifyResult {
  std::size_t facesBefore = 0, facesAfter = 0;
  std::size_t verticesBefore = 0, verticesAfter = 0;
  std::size_t damagedFaces = 0;  // faces naming an element outside a list, dropped
};

// Reduces the mesh towards `targetFaces` triangles (polygons are split into triangles first),
// never below what keeps its open borders, its seams and the edges between materials: a box
// stays a box, and the result then says how far it came. Every corner keeps its normal, texture
// coordinate and colour, every face its material slot; vertices that no face uses any more are
// dropped. A mesh already within the target is left as it is.
SimplifyResult SimplifyMesh(Frame& frame, std::size_t targetFaces);

// Simplifies several meshes within one budget of faces, shared in proportion to their faces
// (rounded down, so the shares never add up to more); the results added up. `wanted` is what
// the shares asked for in all, at most the faces there were.
SimplifyResult SimplifyMeshes(const std::vector<Frame*>& meshes, std::size_t maxFaces,
                              std::size_t* wanted = nullptr);

}  // namespace cme
