// The answer of a child importer to its parent: the load's result, the import report and the
// model as read (no derived data, no decoded textures), with the file each material's texture
// is to be read from. A compact little-endian layout; every float travels bit for bit.
// Decoding checks the whole answer (every count against the bytes left, every index against its
// list, the depth of the tree) before it hands anything out, so a garbled answer is refused
// whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/import_report.h"
#include "core/formats/xsi/model_reader.h"
#include "core/scene/model.h"

namespace cme {

struct ImportTransfer {
  LoadResult result;
  ImportReport report;
  Model model;
  std::vector<std::string> texturePaths;  // per material: the file to read, or "" to look up
};

std::string EncodeImportTransfer(const ImportTransfer& transfer);

// The transfer, or nothing when `bytes` is not one whole, consistent answer.
std::optional<ImportTransfer> DecodeImportTransfer(std::string_view bytes);

}  // namespace cme
