// Reading texture image files (TGA, PIC, Windows bitmaps) into Texture records.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "core/scene/texture.h"
#include "core/textures/decode_limits.h"
#include "core/textures/file_lookup.h"

namespace cme {

// Fills `texture` from the file and returns it. Always leaves a usable image of at least 1 by 1;
// whatever cannot be read becomes one opaque white texel. A name without extension is completed
// by the first of ".PIC", ".TGA", ".BMP" that exists; names match files in any letter case. A
// file of another kind (not .BMP, .TGA, .PIC, .ICO, .WMF, .EMF) leaves the texture as it was.
// `limits` bound the image (overBudget is set when the model's budget refused it); `listings`
// lets many loads share their folder listings. fileMissing says whether no file was found.
Texture& LoadTexture(Texture& texture, const std::string& fileName, const DecodeLimits& limits = {},
                     FolderListings* listings = nullptr);

// Replaces the image by width x height opaque white texels; clears hasAlpha and glTexture.
// Sizes below 1 count as 1.
void SetSize(Texture& texture, int width, int height);

// The texture as an image (alpha dropped).
Image TextureToBitmap(const Texture& texture);

// The file LoadTexture reads for `fileName`: its path on disk and the extension that chooses
// the decoder, upper case with its dot (".PIC" for a probed "wood" found as "wood.pic"; empty
// for a name without extension that no probe completes but that exists as it is). nullopt when
// no such file exists, in which case LoadTexture gives one white texel. Callers that look for a
// texture in several folders use it to pick the folder.
struct TextureFileMatch {
  std::string path;
  std::string extension;
};
std::optional<TextureFileMatch> FindTextureFile(const std::string& fileName,
                                                FolderListings* listings = nullptr);

// The name to load a model's texture by: the file beside the model (in `folder`) when the
// lookup above finds it there, otherwise the name itself, which the current directory resolves.
std::string ResolveTextureName(const std::string& folder, const std::string& name,
                               FolderListings* listings = nullptr);

// The textures of one model as it is read: each file is read once however many materials name
// it, each folder listed once however many names are looked up there, and all the images
// together stay within a budget of texels. A texture beyond the budget is one white texel, and
// a note says which.
class TextureSet {
 public:
  // 2^27 texels (512 MB): many times what a model of the game uses.
  static constexpr std::int64_t kModelBudget = std::int64_t{1} << 27;
  explicit TextureSet(std::int64_t budgetTexels = kModelBudget) : budget_(budgetTexels) {}

  // The texture of a material naming `name` in a model read from `folder`.
  std::shared_ptr<Texture> load(const std::string& folder, const std::string& name);
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  std::int64_t budget_;
  FolderListings listings_;
  std::map<std::string, std::shared_ptr<Texture>> loaded_;  // by the name resolved
  std::vector<std::string> notes_;
};

}  // namespace cme
