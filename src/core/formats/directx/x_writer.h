// Writing a Model as a DirectX text file (`xof 0302txt 0032`) in the form the model reader reads
// back: frames with their matrices, meshes with per-vertex texture coordinates, material lists
// with the materials written in full, normals, vertex colours, the speed of the keys
// (AnimTicksPerSecond, when the model has one) and the animation set of every animated frame.
#pragma once

#include <string>

#include "core/formats/text_out.h"
#include "core/scene/model.h"

namespace cme {

// Writes the text into `out`, finishes it and returns its result.
bool WriteDirectX(const Model& model, TextOut& out);
std::string DirectXText(const Model& model);
// Replaces `fileName` as ReplaceFile does (file_replace.h), the text streamed into it. False
// when the file could not be written; the old one is then as it was.
bool SaveFileX(const Model& model, const std::string& fileName);

}  // namespace cme
