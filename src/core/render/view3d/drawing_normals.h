// The one rule by which both 3D renderers light a mesh that has no normals of its own: flat
// shading gives each face its own normal, smooth shading each vertex the average of the normals
// of the faces around it. The normals are worked out for drawing only; the frame keeps none of
// them, so nothing of this is ever stored, copied or saved.
#pragma once

#include <cstddef>
#include <vector>

#include "core/scene/frame.h"

namespace cme {

// The unit normal of face f in the frame's own coordinates, by Newell's sum (sound for any
// corner count and for faces whose first corners lie in a line); (0, 0, 1) for a face of no
// area. Corners without a vertex are left out.
Vector FaceNormal(const Frame& frame, std::size_t f);

// The same sum unnormalised: along the normal, twice the face's area long; zero for a face of no
// area.
Vector FaceAreaVector(const Frame& frame, std::size_t f);

// One unit normal per vertex: the sum of the unit normals of the faces that use it, normalised;
// (0, 0, 1) for a vertex that no face with an area uses.
void VertexNormals(const Frame& frame, std::vector<Vector>& out);

}  // namespace cme
