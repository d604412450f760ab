// The textures of a model window that the game cannot read, and their conversion to TGA files.
#include <QMainWindow>
#include <QStatusBar>
#include <filesystem>

#include "core/base/file_names.h"
#include "core/interchange/texture_convert.h"
#include "core/textures/texture_file.h"
#include "qt/widgets/mdi_child.h"

namespace cme {

// Names come out in material order, each one once however many materials share it. The comparison
// is exact, so two spellings of one file make two entries.
QStringList TMDIChild::unreadableTextures() const {
  QStringList names;
  for (const MaterialData& m : Data.materials) {
    if (!m.hasTexture || m.textureFile.empty() || GameReadsTexture(m.textureFile)) continue;
    const QString name = QString::fromStdString(m.textureFile);
    if (!names.contains(name)) names << name;
  }
  return names;
}

// One bad texture doesn't stop the rest: its name and reason go into the message and its materials
// keep the old name. The renames are only gathered in the loop and handed over in one
// SetTextureFiles call after it.
void TMDIChild::ConvertTexturesForGame() {
  std::vector<std::pair<int, std::string>> renamed;
  std::string done, failed;
  for (const QString& qname : unreadableTextures()) {
    const std::string name = qname.toStdString();
    const auto source = FindTextureFile(ResolveTextureName(Data.textureFolder, name));
    if (!source) {
      failed += "\n" + name + ": not found";
      continue;
    }
    // Always a new file: an existing one of that name is never written over (a free name then).
    const std::string stem = Utf8FromPath(PathFromUtf8(name).stem());
    // The stem has lost folder and extension, so "maps/wood.png" asks for "wood.tga". An empty
    // path in the result means failure.
    const PlacedTexture placed = ImageFileToTga(source->path, Data.textureFolder, stem + ".tga");
    if (placed.path.empty()) {
      failed += "\n" + name + ": " + placed.error;
      continue;
    }
    const std::string& newName = placed.name;
    // The list holds a shared name once, so every material using it is entered here by its index.
    for (std::size_t m = 0; m < Data.materials.size(); ++m)
      if (Data.materials[m].hasTexture && Data.materials[m].textureFile == name)
        renamed.emplace_back(static_cast<int>(m), newName);
    done += (done.empty() ? "" : ", ") + name + " to " + newName;
  }
  Data.SetTextureFiles(renamed);
  findMissingTextures();
  render3d();
  if (!done.empty()) {
    if (auto* main = qobject_cast<QMainWindow*>(window()))
      main->statusBar()->showMessage(QString::fromStdString("Converted for the game: " + done));
  }
  if (!failed.empty())
    app_.ports.messages.ShowMessage("These textures were not converted:" + failed,
                                    "Convert for the Game");
}

}  // namespace cme
