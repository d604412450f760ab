#include "core/interchange/texture_copy.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "core/base/file_names.h"
#include "core/textures/texture_file.h"

namespace cme {

namespace {

namespace fs = std::filesystem;

bool sameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec, ec2;
  if (fs::file_size(a, ec) != fs::file_size(b, ec2) || ec || ec2) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return x && y &&
         std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// Copies `source` to `target`, which must not exist yet; a partial copy is removed. Empty when
// done, else why not.
std::string copyNew(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  std::ifstream in(source, std::ios::binary);
  if (!in) return "cannot read " + Utf8FromPath(source);
  std::FILE* out = CreateNewFile(target);
  if (!out) return "cannot create " + Utf8FromPath(target);
  char buffer[1 << 16];
  bool ok = true;
  while (ok && in) {
    in.read(buffer, sizeof buffer);
    const auto n = static_cast<std::size_t>(in.gcount());
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  ok = std::fclose(out) == 0 && ok && in.eof();
  if (ok) return {};
  fs::remove(target, ec);
  return "cannot write " + Utf8FromPath(target);
}

}  // namespace

void CopyTexturesBeside(const Model& model, const std::string& textureFolder,
                        const std::string& exportFile, std::vector<std::string>& notes) {
  fs::path folder = PathFromUtf8(exportFile).parent_path();
  if (folder.empty()) folder = ".";
  FolderListings listings;  // of the folders the textures are found in
  std::set<std::string> done;
  for (const MaterialData& m : model.materials) {
    if (!m.hasTexture || m.textureFile.empty() || !done.insert(m.textureFile).second) continue;
    std::string name = m.textureFile;
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path named = PathFromUtf8(name);
    // A name with its own root is found wherever the file goes.
    if (named.has_root_path()) continue;
    const std::string label = "texture " + m.textureFile;
    if (std::find(named.begin(), named.end(), fs::path("..")) != named.end()) {
      notes.push_back(label + " not copied: it is named outside the exported file's folder");
      continue;
    }
    const auto source =
        FindTextureFile(ResolveTextureName(textureFolder, m.textureFile, &listings), &listings);
    if (!source) continue;
    const fs::path there = folder / named;
    // Looked up afresh: the folder gains the copies made so far.
    if (const auto existing = FindTextureFile(Utf8FromPath(there))) {
      std::error_code ec;
      const fs::path from = PathFromUtf8(source->path), to = PathFromUtf8(existing->path);
      if (!fs::equivalent(from, to, ec) && !sameBytes(from, to)) {
        notes.push_back(label + " not copied: " + existing->path +
                        " is a different file of that name and was left as it is");
      }
      continue;
    }
    // A name without extension finds the image by the extension it was found with.
    fs::path target = there;
    if (!named.has_extension()) target += PathFromUtf8(source->path).extension();
    const std::string error = copyNew(PathFromUtf8(source->path), target);
    notes.push_back(error.empty() ? label + " copied to " + Utf8FromPath(target)
                                  : label + " not copied (" + error + ")");
  }
}

}  // namespace cme
