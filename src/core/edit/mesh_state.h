// A frame's mesh moved in and out of a MeshState, for the mesh tools' undo records.
#pragma once

#include "core/edit/undo_records.h"

namespace cme {

// Exchanges the frame's matrix, and its mesh where the state holds one, with the state's.
void SwapMeshState(Frame& frame, MeshState& state);

}  // namespace cme
