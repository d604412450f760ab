#include "core/edit/model_saving.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/base/file_names.h"
#include "core/formats/format_constants.h"
#include "core/formats/xsi/xsi_writer.h"
#include "core/textures/texture_file.h"

namespace cme {

std::string WithXsiExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot < fileStart) return name + ".xsi";
  return name.substr(0, dot) + ".xsi";
}

namespace {

namespace fs = std::filesystem;

std::string barePart(const std::string& name) {
  const auto slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool sameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// `file` is already in `folder` under that name (in any letter case), or the same bytes are.
bool alreadyThere(const fs::path& file, const fs::path& there) {
  std::error_code ec;
  return fs::equivalent(file, there, ec) || sameBytes(file, there);
}

}  // namespace

std::vector<std::string> GatherTextures(DataHandler& data, const std::string& folder,
                                        std::vector<std::string>* previous) {
  std::vector<std::string> copies;
  std::map<std::string, std::string> named;  // source path -> the bare name it goes by
  if (previous) previous->clear();
  for (MaterialData& m : data.materials) {
    if (previous) previous->push_back(m.textureFile);
    if (!m.hasTexture || m.textureFile.empty()) continue;
    const auto found = FindTextureFile(ResolveTextureName(data.textureFolder, m.textureFile));
    if (!found) continue;  // nothing to copy; the name stays as the user left it
    const fs::path source = fs::absolute(found->path);
    if (auto it = named.find(source.string()); it != named.end()) {
      m.textureFile = it->second;
      continue;
    }
    // The name the model gives (a name without extension keeps finding the file by its
    // extension); the copy takes the found file's own name.
    std::string name = barePart(m.textureFile);
    fs::path target = fs::path(folder) / source.filename();
    const auto existing = FindTextureFile((fs::path(folder) / name).string());
    if (existing && !alreadyThere(source, existing->path)) {
      // A different image of that name is there: the copy takes a free name of its own.
      const std::string stem = source.stem().string(), ext = source.extension().string();
      for (int n = 2;; ++n) {
        name = stem + "-" + std::to_string(n) + ext;
        target = fs::path(folder) / name;
        const auto taken = FindTextureFile(target.string());
        if (!taken || alreadyThere(source, taken->path)) break;
      }
    }
    std::error_code ec;
    if (!FindTextureFile(target.string()) && fs::copy_file(source, target, ec))
      copies.push_back(name == barePart(m.textureFile) ? name
                                                       : barePart(m.textureFile) + " as " + name);
    if (ec) continue;  // not copied: the model keeps naming the image where it is
    m.textureFile = name;
    named[source.string()] = name;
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
  std::vector<std::string> previousNames;
  const std::string previousFolder = data.textureFolder;
  const std::string folder = fs::absolute(fs::path(target)).parent_path().string();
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
