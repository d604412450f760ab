// Optimise: faces and vertices put in the order that draws fastest (vertex cache, overdraw,
// vertex fetch, by meshoptimizer), without changing what is drawn.
#pragma once

#include <cstddef>
#include <vector>

#include "core/scene/frame.h"
#include "core/scene/material.h"

namespace cme {

struct OptimiseResult {
  std::size_t faces = 0;
  std::size_t verticesBefore = 0, verticesAfter = 0;  // vertices no face uses are dropped
  // Vertex-cache misses per triangle (a 16-entry FIFO cache) before and after, over the faces
  // that were put in a new order.
  float cacheMissesBefore = 0, cacheMissesAfter = 0;
};

// Groups the faces by material slot (both renderers draw a slot's faces together, in list
// order) and orders each group of an opaque material for the vertex cache and then for overdraw;
// faces of a translucent material (alpha not 1) keep their order, since they are blended in it.
// Then the vertices are numbered in the order the faces first use them, with the attribute lists
// indexed like them. Every face keeps its corners, attributes and material slot.
OptimiseResult OptimiseMesh(Frame& frame, const std::vector<MaterialData>& materials);

}  // namespace cme
