// Weld: vertices at the same place become one, so that faces share their corners.
#pragma once

#include <cstddef>
#include <vector>

#include "core/scene/frame.h"

namespace cme {

struct WeldResult {
  std::size_t verticesBefore = 0, verticesAfter = 0;
  std::size_t facesBefore = 0, facesAfter = 0;
};

// For every vertex the first vertex (itself or one before it) that it merges with: closer than
// or at `eps` (0: the same position, -0 and 0 alike), and, when `attributes` is set, with
// normals, texture coordinates and colours that agree within `eps` in every component for the
// attribute lists that are indexed like the vertices (a list with faces of its own is per corner
// and never keeps vertices apart).
std::vector<int> WeldTargets(const Frame& frame, float eps, bool attributes);

// Merges the vertices WeldTargets(frame, eps, true) pairs up; each merged group takes its first
// vertex's position and attributes. A face that is left with fewer than three corners in a row
// that differ is removed; a corner that repeats the one before it is dropped.
WeldResult WeldMesh(Frame& frame, float eps);

}  // namespace cme
