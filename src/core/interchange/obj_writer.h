// Wavefront OBJ with an MTL beside it: one object per frame with a mesh, its vertices in world
// space (OBJ has no frames or matrices), right-handed and Y up.
#pragma once

#include <string>
#include <vector>

#include "core/scene/model.h"

namespace cme {

// Writes `objPath` and the MTL of the same name; false when either cannot be written. `notes`
// gets what OBJ cannot hold.
bool WriteObj(const Model& model, const std::string& objPath, std::vector<std::string>& notes);

}  // namespace cme
