#include "core/edit/model_saving.h"

#include <filesystem>

#include "core/base/file_names.h"
#include "core/formats/format_constants.h"
#include "core/formats/write_losses.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/textures/texture_placing.h"

namespace cme {

std::string WithXsiExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot < fileStart) return name + ".xsi";
  return name.substr(0, dot) + ".xsi";
}

namespace fs = std::filesystem;

std::vector<std::string> GatherTextures(DataHandler& data, const std::string& folder,
                                        std::vector<std::string>* previous) {
  std::vector<std::string> names;
  const std::vector<TextureCopy> placed =
      CopyTexturesInto(data.materials, data.textureFolder, folder, CopyNames::Bare, names);
  if (previous) {
    previous->clear();
    for (const MaterialData& m : data.materials) previous->push_back(m.textureFile);
  }
  for (std::size_t i = 0; i < data.materials.size(); ++i) data.materials[i].textureFile = names[i];
  std::vector<std::string> copies;
  for (const TextureCopy& c : placed) {
    if (!c.placed.made) continue;
    const std::string bare = Utf8FromPath(PathFromUtf8(c.named).filename());
    copies.push_back(c.name == bare ? c.name : bare + " as " + c.name);
  }
  return copies;
}

namespace {

SaveOutcome WriteTo(DataHandler& data, const std::string& target, std::string& fileName,
                    const SavePorts& ports) {
  // Another program (or another editor) wrote the file since this one read or saved it: a save
  // would throw that away unasked.
  if (data.fileIdentity && NamesTheFile(*data.fileIdentity, target) &&
      !StillTheSameFile(*data.fileIdentity)) {
    switch (ports.messages.AskYesNoCancel(target + kChangedOnDiskText, kChangedOnDisk)) {
      case Answer::Yes:
        break;
      case Answer::No:
        return SaveModelAs(data, fileName, target, ports);
      case Answer::Cancel:
        return SaveOutcome::Cancelled;
    }
  }
  // What the file cannot hold is said before anything is written.
  const std::string losses = LossSummary("Saving as .xsi", WriteLosses(data, target));
  if (!losses.empty() && !(ports.lossesAccepted && *ports.lossesAccepted == losses)) {
    if (ports.messages.AskYesNoCancel(losses + kSaveAnyway, kSaveCaption) != Answer::Yes)
      return SaveOutcome::Cancelled;
    if (ports.lossesAccepted) *ports.lossesAccepted = losses;
  }
  std::vector<std::string> previousNames;
  const std::string previousFolder = data.textureFolder;
  const std::string folder = Utf8FromPath(fs::absolute(PathFromUtf8(target)).parent_path());
  const std::vector<std::string> copies = GatherTextures(data, folder, &previousNames);
  data.textureFolder = folder;
  std::optional<FileIdentity> written;
  const auto write = [&data, &target, &written] {
    if (!SaveFileXSI(data, target)) return false;
    written = IdentifyFile(target);  // beside the write, which may run on a thread of its own
    return true;
  };
  if (!(ports.writing ? ports.writing(target, write) : write())) {
    for (std::size_t i = 0; i < data.materials.size(); ++i)
      data.materials[i].textureFile = previousNames[i];
    data.textureFolder = previousFolder;
    ports.messages.ShowMessage(target, std::string(kUnableToSave));
    return SaveOutcome::Failed;
  }
  if (!copies.empty() && ports.status) {
    std::string list;
    for (const std::string& c : copies) list += (list.empty() ? "" : ", ") + c;
    ports.status("Textures copied beside the model: " + list);
  }
  fileName = target;
  data.fileIdentity = std::move(written);
  data.Untitled = false;
  data.Modified = false;
  return SaveOutcome::Saved;
}

}  // namespace

std::string ProposedSaveName(const std::string& fileName) {
  // A new model's "Untitled 3" has no extension and stays as it is.
  return UpperExtension(fileName).empty() || WritesXsi(fileName) ? fileName
                                                                 : WithXsiExtension(fileName);
}

SaveOutcome SaveModel(DataHandler& data, std::string& fileName, const SavePorts& ports) {
  if (data.Untitled || !WritesXsi(fileName))
    return SaveModelAs(data, fileName, ProposedSaveName(fileName), ports);
  return WriteTo(data, fileName, fileName, ports);
}

SaveOutcome SaveModelAs(DataHandler& data, std::string& fileName, const std::string& initialName,
                        const SavePorts& ports) {
  std::optional<std::string> chosen =
      ports.files.SaveFileName(kSaveFilter, kSaveDefaultExt, initialName);
  if (!chosen) return SaveOutcome::Cancelled;
  if (!WritesXsi(*chosen)) {
    ports.messages.ShowMessage(*chosen, kOnlyXsiWritten);
    return SaveOutcome::Refused;
  }
  return WriteTo(data, *chosen, fileName, ports);
}

}  // namespace cme
