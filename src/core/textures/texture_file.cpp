// Texture loading: finds the file, reads it whole and hands it to the decoder its extension
// names. Decoders work on memory so that no header can make them read past the end of a file.
#include "core/textures/texture_file.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/base/file_names.h"
#include "core/base/mapped_file.h"
#include "core/textures/bmp_decoder.h"
#include "core/textures/file_lookup.h"
#include "core/textures/pic_decoder.h"
#include "core/textures/tga_decoder.h"

namespace cme {

namespace {

bool HasImage(const Texture& texture) {
  return texture.width >= 1 && texture.height >= 1 &&
         texture.texels.size() ==
             static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height);
}

void Decode(Texture& texture, const TextureFileMatch& file, const DecodeLimits& limits) {
  using Decoder = void (*)(Texture&, std::span<const std::uint8_t>, const DecodeLimits&);
  Decoder decoder = nullptr;
  if (file.extension == ".BMP") {
    decoder = DecodeBmp;
  } else if (file.extension == ".TGA") {
    decoder = DecodeTga;
  } else if (file.extension == ".PIC") {
    decoder = DecodePic;
  } else if (file.extension == ".ICO" || file.extension == ".WMF" || file.extension == ".EMF") {
    // Icons and metafiles are listed as bitmaps but no bitmap reader takes them.
    SetSize(texture, 1, 1);
    return;
  } else {
    return;
  }
  // Mapped, not read: the decoder looks at the header first and reads only what the image
  // needs, however large the file.
  const MappedFile bytes(file.path);
  if (!bytes.ok()) {
    SetSize(texture, 1, 1);
    return;
  }
  decoder(texture, std::span<const std::uint8_t>(bytes.bytes(), bytes.size()), limits);
}

}  // namespace

std::optional<TextureFileMatch> FindTextureFile(const std::string& fileName,
                                                FolderListings* listings) {
  FolderListings own;
  FolderListings& lookup = listings ? *listings : own;
  const std::string extension = UpperExtension(fileName);
  if (!extension.empty()) {
    if (auto path = lookup.find(fileName)) return TextureFileMatch{*path, extension};
    return std::nullopt;
  }
  for (const char* probe : {".PIC", ".TGA", ".BMP"})
    if (auto path = lookup.find(fileName + probe)) return TextureFileMatch{*path, probe};
  // The name stays as it is; a file of that name is of no kind we read.
  if (auto path = lookup.find(fileName)) return TextureFileMatch{*path, {}};
  return std::nullopt;
}

Texture& LoadTexture(Texture& texture, const std::string& fileName, const DecodeLimits& limits,
                     FolderListings* listings) {
  bool found = false;
  try {
    const auto file = FindTextureFile(fileName, listings);
    found = file.has_value();
    if (file)
      Decode(texture, *file, limits);
    else
      SetSize(texture, 1, 1);
  } catch (const std::exception&) {
    // Out of memory (a file or image too large to hold): a texture must never stop a model
    // from loading, and one texel is always there to be had.
    SetSize(texture, 1, 1);
  }
  if (!HasImage(texture)) SetSize(texture, 1, 1);
  texture.fileMissing = !found;
  return texture;
}

void SetSize(Texture& texture, int width, int height) {
  texture.width = width > 0 ? width : 1;
  texture.height = height > 0 ? height : 1;
  texture.texels.assign(
      static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height), Texel{});
  texture.hasAlpha = false;
  texture.glTexture = 0;
}

Image TextureToBitmap(const Texture& texture) {
  Image img(texture.width, texture.height);
  for (int y = 0; y < texture.height; ++y)
    for (int x = 0; x < texture.width; ++x) {
      const Texel& t = texture.at(x, y);
      img.at(x, y) = 0xFF000000u | (std::uint32_t{t.r} << 16) | (std::uint32_t{t.g} << 8) | t.b;
    }
  return img;
}

std::string ResolveTextureName(const std::string& folder, const std::string& name,
                               FolderListings* listings) {
  if (folder.empty() || name.empty()) return name;
  const std::string beside = Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
  return FindTextureFile(beside, listings) ? beside : name;
}

std::shared_ptr<Texture> TextureSet::load(const std::string& folder, const std::string& name) {
  const std::string resolved = ResolveTextureName(folder, name, &listings_);
  // Keyed by the file found, so that names in other letter cases share it.
  const auto match = FindTextureFile(resolved, &listings_);
  auto [it, fresh] = loaded_.try_emplace(match ? match->path : resolved);
  if (!fresh) return it->second;
  it->second = std::make_shared<Texture>();
  DecodeLimits limits;
  limits.budgetTexels = budget_;
  LoadTexture(*it->second, resolved, limits, &listings_);
  budget_ -= static_cast<std::int64_t>(it->second->texels.size());
  if (limits.overBudget) {
    notes_.push_back("the texture " + name +
                     " is left white: the model's textures would need more than " +
                     std::to_string(kModelBudget >> 18) + " MB");
  }
  return it->second;
}

}  // namespace cme
