// Which way faces turn: flipping a mesh, and making the faces of each connected piece agree.
#pragma once

#include <cstddef>

#include "core/scene/frame.h"

namespace cme {

// Reverses every face's corners (in each corner list alike) and negates the normals, so that the
// mesh shows its other side. Twice is no change at all.
void FlipMesh(Frame& frame);

struct WindingResult {
  std::size_t pieces = 0;        // connected pieces (faces sharing an edge by position)
  std::size_t closedPieces = 0;  // pieces in which every edge has exactly two faces
  std::size_t facesFlipped = 0;
};

// Makes the faces of each connected piece wind the way most of its faces do, and, where the piece
// is closed, the way that points its faces outwards (their Newell normals away from the
// enclosed volume). Faces meet where their corners lie at the same positions, welded or not.
// Normals are left as they are.
WindingResult FixWinding(Frame& frame);

}  // namespace cme
