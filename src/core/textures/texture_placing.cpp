/*
 * Puts image files into a folder under names that are still free. PlaceTexture walks the numbered
 * candidates and, at each, either adopts an equal file already there or offers its pending file
 * for that name. CopyTexture hands it a writer that streams an existing file. CopyTexturesInto
 * calls that for the materials' images, remembering each texture name it has dealt with, and
 * reports the name each material must now use. A failure comes back in the result as an empty path
 * with an error text.
 */
#include "core/textures/texture_placing.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "core/base/file_names.h"
#include "core/formats/file_replace.h"
#include "core/textures/file_lookup.h"
#include "core/textures/texture_file.h"

namespace cme {

namespace fs = std::filesystem;

// Sizes are compared first, so files of different length are told apart without being read. The
// comparison gets the end of both streams, so a file that shrinks meanwhile gives false instead of
// a read past its end.
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec, ec2;
  const auto size = fs::file_size(a, ec);
  if (ec || size != fs::file_size(b, ec2) || ec2) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return x && y &&
         std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

namespace {

// Bounds the search: for "wood.tga" the last name tried is "wood-1000.tga", after which placing
// fails.
constexpr int kMaxCandidates = 1000;

// The number goes between stem and extension, in the same folder: "tex/wood.tga" with n = 3 gives
// "tex/wood-3.tga". The parts are joined with +=, because / would start a new path component.
fs::path candidate(const fs::path& name, int n) {
  if (n == 1) return name;
  fs::path other = name.parent_path() / name.stem();
  other += '-';
  other += std::to_string(n);
  other += name.extension();
  return other;
}

}  // namespace

std::string CandidateTextureName(const std::string& name, int n) {
  return Utf8FromPath(candidate(PathFromUtf8(name), n));
}

PlacedTexture PlaceTexture(const std::string& folder, const std::string& name,
                           const std::function<bool(std::FILE*)>& write,
                           const std::string& source) {
  PlacedTexture placed;
  const fs::path base = PathFromUtf8(folder.empty() ? "." : folder);
  const fs::path wanted = PathFromUtf8(name);
  std::unique_ptr<PendingFile> pending;  // the new file, written once it is needed
  const auto written = [&]() -> bool {
    if (pending) return true;
    std::error_code ec;
    fs::create_directories((base / wanted).parent_path(), ec);
    pending = std::make_unique<PendingFile>(Utf8FromPath(base / wanted), PendingFile::Mode::New);
    return pending->file() && write(pending->file()) && pending->Finish();
  };
  for (int n = 1; n <= kMaxCandidates; ++n) {
    const fs::path relative = candidate(wanted, n);
    const fs::path there = base / relative;
    // A file differing only in letter case takes the name too: with "WOOD.TGA" present, "wood.tga"
    // is not free, even where the file system would allow both.
    if (const auto existing = FindFileIgnoringCase(Utf8FromPath(there))) {
      const fs::path file = PathFromUtf8(*existing);
      std::error_code ec;
      bool same = false;
      if (!source.empty()) {
        const fs::path from = PathFromUtf8(source);
        // When the source itself is the file found, as in copying into its own folder, equivalent
        // settles it without reading either one.
        same = fs::equivalent(from, file, ec) || SameBytes(from, file);
      } else if (written()) {
        same = SameBytes(pending->temporaryPath(), file);
      }
      if (same) {
        placed.name = Utf8FromPath(relative);
        placed.path = *existing;
        return placed;
      }
      if (!pending && source.empty()) break;  // could not be written
      continue;
    }
    if (!written()) break;
    // The same pending file is offered for each free name, so the image is not written again. A
    // result that is neither Created nor Failed moves on to the next number.
    const NewFile result = pending->PlaceNew(Utf8FromPath(there));
    if (result == NewFile::Created) {
      placed.name = Utf8FromPath(relative);
      placed.path = Utf8FromPath(there);
      placed.made = true;
      return placed;
    }
    if (result == NewFile::Failed) break;
  }
  // The path is still empty here, which is how CopyTexturesInto recognises the failure.
  placed.error = "cannot write " + Utf8FromPath(base / wanted);
  return placed;
}

PlacedTexture CopyTexture(const std::string& source, const std::string& folder,
                          const std::string& name) {
  const auto copy = [&source](std::FILE* out) {
    std::FILE* in = OpenFile(PathFromUtf8(source), "rb");
    if (!in) return false;
    char buffer[1 << 16];
    bool ok = true;
    std::size_t n = 0;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      ok = std::fwrite(buffer, 1, n, out) == n;
    }
    // fread returns 0 both at the end of the file and on an error, so only ferror tells a complete
    // copy from one cut short.
    ok = ok && !std::ferror(in);
    std::fclose(in);
    return ok;
  };
  return PlaceTexture(folder, name, copy, source);
}

std::vector<TextureCopy> CopyTexturesInto(const std::vector<MaterialData>& materials,
                                          const std::string& sourceFolder,
                                          const std::string& folder, CopyNames rule,
                                          std::vector<std::string>& names) {
  std::vector<TextureCopy> copies;
  std::map<std::string, std::string> nameOf;  // a material's texture name to its new name
  FolderListings listings;                    // of the folders the textures are found in
  names.clear();
  for (const MaterialData& m : materials) {
    // Pushed before any continue, so that names stays parallel to materials; the entry keeps the
    // material's own name unless a copy changes it below.
    names.push_back(m.textureFile);
    if (!m.hasTexture || m.textureFile.empty()) continue;
    if (const auto done = nameOf.find(m.textureFile); done != nameOf.end()) {
      names.back() = done->second;
      continue;
    }
    // Entered before the outcome is known, so that a refused, missing or failed image is neither
    // tried nor reported again for the next material naming it.
    nameOf[m.textureFile] = m.textureFile;
    std::string named = m.textureFile;
    std::replace(named.begin(), named.end(), '\\', '/');
    fs::path wanted = PathFromUtf8(named);
    if (rule == CopyNames::Bare) {
      wanted = wanted.filename();
    } else if (wanted.has_root_path()) {
      continue;  // a name with its own root is found wherever the file goes
    }
    TextureCopy copy;
    copy.named = m.textureFile;
    // Any ".." component counts, so "tex/../wood.tga" is refused as well.
    if (rule == CopyNames::Relative &&
        std::find(wanted.begin(), wanted.end(), fs::path("..")) != wanted.end()) {
      copy.refused = "it is named outside the exported file's folder";
      copies.push_back(copy);
      continue;
    }
    const auto source =
        FindTextureFile(ResolveTextureName(sourceFolder, m.textureFile, &listings), &listings);
    if (!source) continue;  // nothing to copy; the name stays as it is
    // A name without extension finds the image by the extension it was found with.
    const fs::path given = wanted;
    // "wood" found as "wood.PIC" is copied as "wood.PIC", keeping the spelling on disk.
    if (!wanted.has_extension()) wanted += PathFromUtf8(source->path).extension();
    copy.placed = CopyTexture(source->path, folder, Utf8FromPath(wanted));
    if (copy.placed.path.empty()) {
      copies.push_back(copy);
      continue;
    }
    // The name the material gave while it still finds the copy, else the copy's own.
    copy.name = copy.placed.name;
    if (copy.placed.name == Utf8FromPath(wanted)) {
      // The bare name may still lead elsewhere: "wood" copied as "wood.bmp" loses to a "wood.tga"
      // already in the folder, since .TGA is probed first. The lookup goes without the shared
      // listings, which may date from before the copy was made.
      const auto found = FindTextureFile(Utf8FromPath(PathFromUtf8(folder) / given));
      std::error_code ec;
      if (found && fs::equivalent(PathFromUtf8(found->path), PathFromUtf8(copy.placed.path), ec))
        copy.name = Utf8FromPath(given);
    }
    nameOf[m.textureFile] = copy.name;
    names.back() = copy.name;
    copies.push_back(copy);
  }
  return copies;
}

}  // namespace cme
