// What a mesh looks like to the mesh tools: counts for a report before any change.
#pragma once

#include <cstddef>

#include "core/scene/frame.h"

namespace cme {

struct MeshReport {
  std::size_t faces = 0, vertices = 0;
  std::size_t degenerateFaces = 0;  // fewer than three corners, or no area
  std::size_t unusedVertices = 0;   // no face names them
  std::size_t weldable = 0;         // vertices that a weld at the default tolerance would merge
};

MeshReport MeasureMesh(const Frame& frame);

}  // namespace cme
