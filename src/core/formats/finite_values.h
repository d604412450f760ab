// Numbers that are not finite (infinite or NaN) have no place in a model: every reader and
// importer repairs them on the way in, and says how many it repaired.
#pragma once

#include <cstddef>
#include <string>

#include "core/scene/model.h"

namespace cme {

// Sets every non-finite number of the model (coordinates, normals, texture coordinates,
// colours, matrices, material values, animation keys) to a finite one: a matrix element to the
// identity's, any other number to 0. Returns how many it set; derived data is not looked at.
std::size_t RepairNonFinite(Model& model);

// The note for `count` repaired numbers: "3 numbers that were not finite (infinite or NaN) set
// to 0 (in a matrix: to the identity's)".
std::string NonFiniteNote(std::size_t count);

}  // namespace cme
