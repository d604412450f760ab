// Wavefront OBJ with an MTL beside it: one object per frame with a mesh, its vertices in world
// space (OBJ has no frames or matrices), right-handed and Y up.
#pragma once

#include <string>
#include <vector>

#include "core/scene/model.h"

namespace cme {

// Writes `objPath` and the MTL of the same name; false when either cannot be written (neither
// is then replaced). What OBJ cannot hold is said by WriteLosses (write_losses.h).
bool WriteObj(const Model& model, const std::string& objPath);

}  // namespace cme
