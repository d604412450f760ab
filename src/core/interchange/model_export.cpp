/*
 * Writes a model in the format picked by the output name's extension and collects notes on what
 * was lost or changed. When a texture folder is given, the images are placed first, since the
 * names they end up with must go into the exported file. If a name changed, a copy of the model
 * carries the new names to the writer, so the caller's model stays as it was. Notes are gathered
 * only after a successful write.
 */
#include "core/interchange/model_export.h"

#include <algorithm>
#include <filesystem>

#include "core/base/file_names.h"
#include "core/formats/directx/x_writer.h"
#include "core/formats/format_constants.h"
#include "core/formats/write_losses.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/interchange/gltf_writer.h"
#include "core/interchange/obj_writer.h"
#include "core/textures/texture_placing.h"

namespace cme {

namespace fs = std::filesystem;

// Keep this list in step with writeModel: an extension accepted here without a branch there ends
// in its "not a format" error.
bool IsExportFile(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  return ext == ".GLTF" || ext == ".GLB" || ext == ".OBJ" || ext == ".X" || ext == ".XSI";
}

namespace {

// The glTF writer brings its own error text; the other writers return only a bool, so their
// message is made here.
ExportResult writeModel(const Model& model, const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  ExportResult result;
  if (ext == ".GLTF" || ext == ".GLB") {
    const GltfWritten written = WriteGltf(model, fileName, ext == ".GLB");
    result.ok = written.ok;
    result.error = written.error;
    return result;
  }
  if (ext == ".OBJ") {
    result.ok = WriteObj(model, fileName);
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

std::vector<ImportNote> ExportLosses(const Model& model, const std::string& fileName) {
  std::vector<ImportNote> notes = WriteLosses(model, fileName);
  const std::string ext = UpperExtension(fileName);
  if (ext == ".GLTF" || ext == ".GLB") {
    std::vector<ImportNote> animation = GltfAnimationNotes(model);
    notes.insert(notes.begin(), animation.begin(), animation.end());
  }
  return notes;
}

ExportResult ExportModelFile(const Model& model, const std::string& fileName,
                             const ExportOptions& options) {
  if (options.textureFolder.empty()) {
    ExportResult result = writeModel(model, fileName);
    if (result.ok) result.notes = ExportLosses(model, fileName);
    return result;
  }
  // The textures first: a copy that takes a free name is named so in the file.
  std::vector<std::string> names;
  fs::path folder = PathFromUtf8(fileName).parent_path();
  // A bare name such as "ship.x" has no parent path, so its images go to the current directory.
  if (folder.empty()) folder = ".";
  const std::vector<TextureCopy> copies = CopyTexturesInto(
      model.materials, options.textureFolder, Utf8FromPath(folder),
      // The game's own formats name textures by their bare names.
      UpperExtension(fileName) == ".X" || WritesXsi(fileName) ? CopyNames::Bare
                                                              : CopyNames::Relative,
      names);
  bool renamed = false;
  // Names are matched to materials by index, so there must be no more names than materials.
  for (std::size_t i = 0; i < names.size(); ++i)
    renamed = renamed || names[i] != model.materials[i].textureFile;
  Model copy;
  if (renamed) {
    copy = model;
    for (std::size_t i = 0; i < names.size(); ++i) copy.materials[i].textureFile = names[i];
  }
  const Model& written = renamed ? copy : model;
  ExportResult result = writeModel(written, fileName);
  if (!result.ok) return result;
  // This assignment replaces the notes, so the texture notes have to be appended after it.
  result.notes = ExportLosses(written, fileName);
  for (const TextureCopy& c : copies) {
    const std::string label = "texture " + c.named;
    std::string text;
    if (!c.refused.empty()) {
      text = label + " not copied: " + c.refused;
    } else if (c.placed.path.empty()) {
      text = label + " not copied (" + c.placed.error + ")";
    } else if (c.name != c.named) {
      // Tested before placed.made because a changed name needs explaining either way: wood.tga
      // placed as wood2.tga reads "copied to" if made now, "found as" if it was already there.
      text = label + (c.placed.made ? " copied to " : " found as ") + c.placed.path +
             ": a different file has its name there; the exported file names " + c.name;
    } else if (c.placed.made) {
      text = label + " copied to " + c.placed.path;
    } else {
      continue;  // already there
    }
    result.notes.push_back({NoteKind::Converted, NoteAt::File, 0, text});
  }
  return result;
}

}  // namespace cme
