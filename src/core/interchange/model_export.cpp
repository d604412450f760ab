#include "core/interchange/model_export.h"

#include <algorithm>
#include <filesystem>

#include "core/animation/frame_pose.h"
#include "core/base/file_names.h"
#include "core/formats/directx/x_writer.h"
#include "core/formats/format_constants.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/interchange/gltf_writer.h"
#include "core/interchange/obj_writer.h"
#include "core/interchange/texture_copy.h"

namespace cme {

namespace fs = std::filesystem;

namespace {

ExportResult exportGltf(const Model& model, const std::string& fileName, bool binary) {
  ExportResult result;
  const GltfWritten written = WriteGltf(model, fileName, binary);
  if (!written.ok) {
    result.error = written.error;
    return result;
  }
  result.ok = true;
  result.notes.push_back(
      "glTF keeps specular colour and power in the KHR_materials_pbrSpecularGlossiness "
      "extension, which not every tool reads; ambient colour and vertex order are not kept");
  if (written.textured) {
    result.notes.push_back(
        "textures are named as the model names them (TGA, BMP, PIC); glTF "
        "viewers read PNG and JPEG images only");
  }
  if (written.polygons) {
    result.notes.push_back(std::to_string(written.polygons) +
                           " faces of more than three corners were written as triangles");
  }
  if (written.dropped) {
    result.notes.push_back(std::to_string(written.dropped) +
                           " faces with fewer than three corners or a wrong index were left out");
  }
  return result;
}

}  // namespace

bool IsExportFile(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  return ext == ".GLTF" || ext == ".GLB" || ext == ".OBJ" || ext == ".X" || ext == ".XSI";
}

namespace {

// The frames whose keys a format without animation leaves out, as a note; none without keys.
void noteAnimationLeftOut(const Model& model, std::vector<std::string>& notes) {
  const AnimationSummary animation = SummarizeAnimation(model.root);
  if (!animation.hasKeys) return;
  notes.push_back("the animation keys of " + std::to_string(animation.channels.size()) +
                  " frame(s) are not written: this export has no animation");
}

ExportResult writeModel(const Model& model, const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  if (ext == ".GLTF" || ext == ".GLB") {
    ExportResult result = exportGltf(model, fileName, ext == ".GLB");
    if (result.ok) noteAnimationLeftOut(model, result.notes);
    return result;
  }
  ExportResult result;
  if (ext == ".OBJ") {
    result.ok = WriteObj(model, fileName, result.notes);
    if (result.ok) noteAnimationLeftOut(model, result.notes);
  } else if (ext == ".X") {
    result.ok = SaveFileX(model, fileName);
  } else if (ext == ".XSI") {
    result.ok = SaveFileXSI(model, fileName);
  } else {
    result.error = "not a format that is written: " + fileName;
    return result;
  }
  if (!result.ok) result.error = "cannot write " + fileName;
  return result;
}

}  // namespace

ExportResult ExportModelFile(const Model& model, const std::string& fileName,
                             const ExportOptions& options) {
  ExportResult result = writeModel(model, fileName);
  if (result.ok && !options.textureFolder.empty()) {
    CopyTexturesBeside(model, options.textureFolder, fileName, result.notes);
  }
  return result;
}

}  // namespace cme
