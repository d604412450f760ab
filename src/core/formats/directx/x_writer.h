// Writing a Model as a DirectX text file (`xof 0302txt 0032`) in the form the model reader reads
// back: frames with their matrices, meshes with per-vertex texture coordinates, material lists
// with the materials written in full, normals, vertex colours, the speed of the keys
// (AnimTicksPerSecond, when the model has one) and the animation set of every animated frame.
#pragma once

#include <string>

#include "core/scene/model.h"

namespace cme {

std::string DirectXText(const Model& model);
// Writes the text to a temporary file beside `fileName` and renames it over it. False when it
// could not be written.
bool SaveFileX(const Model& model, const std::string& fileName);

}  // namespace cme
