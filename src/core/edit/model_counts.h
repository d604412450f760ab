// How big a model or a part of it is: its frames, and the vertices and faces of their meshes,
// counted as `corvanta-model info` lists them frame by frame.
#pragma once

#include <cstddef>
#include <string>

#include "core/scene/frame.h"

namespace cme {

struct MeshCounts {
  std::size_t frames = 0;
  std::size_t vertices = 0;  // of frames with a mesh
  std::size_t faces = 0;
  friend bool operator==(const MeshCounts&, const MeshCounts&) = default;
};

// `top` and every frame below it.
MeshCounts CountFrames(const Frame& top);

// "12 frames, 3456 vertices, 6789 faces" (one frame, vertex or face in the singular).
std::string CountsText(const MeshCounts& counts);

}  // namespace cme
