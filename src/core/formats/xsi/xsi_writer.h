// Writing a Model as a dotXSI text file: the header, the fixed scene preamble, the frame tree in
// pre-order with transforms, base poses and meshes, then the animation set.
#pragma once

#include <ostream>
#include <string>

#include "core/formats/text_out.h"
#include "core/scene/model.h"

namespace cme {

// Replaces `fileName` as ReplaceFile does (file_replace.h): the old file stays intact when
// anything fails. False when the file could not be written.
bool SaveFileXSI(const Model& model, const std::string& fileName);

// The same text into a stream or a string (one implementation for all of them); the first
// form finishes `out` and returns its result.
bool WriteXSI(const Model& model, TextOut& out);
void WriteXSI(const Model& model, std::ostream& out);
std::string XsiText(const Model& model);

}  // namespace cme
