// A model put into text by one of the text writers (DirectX, dotXSI): into a string, or in place
// of a file through ReplaceFile (file_replace.h).
#pragma once

#include <string>

#include "core/formats/text_out.h"
#include "core/scene/model.h"

namespace cme {

// Writes the whole model to `out`; false when any of it could not be written.
using ModelTextWriter = bool (*)(const Model& model, TextOut& out);

std::string ModelText(const Model& model, ModelTextWriter write);
// False when nothing was replaced; the file is then as it was.
bool SaveModelText(const Model& model, const std::string& fileName, ModelTextWriter write);

}  // namespace cme
