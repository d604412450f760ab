// Normals worked out from the faces: flat (one per face) or smooth across the edges of faces
// that meet at a small angle.
#pragma once

#include <cstddef>

#include "core/scene/frame.h"

namespace cme {

enum class NormalMode { Smooth, Flat };

inline constexpr float kDefaultSmoothAngle = 60.0f;

// Gives the mesh new normals and switches its normals on. Flat: every corner takes its face's
// normal. Smooth: a corner takes the normalised sum of the normals of the faces round its vertex
// that lie within `angleDegrees` of its own face's, each weighted by the face's angle at that
// vertex; a vertex whose faces all agree keeps one normal, at its own index, so the normals are
// indexed like the vertices where no edge is sharp. Returns the number of normals.
std::size_t RecomputeNormals(Frame& frame, NormalMode mode,
                             float angleDegrees = kDefaultSmoothAngle);

}  // namespace cme
