// Placeholder until the decoders land: every texture is one white texel.
#include "materials/texture_file.h"

namespace cme {

// Gives textures their storage and turns them into 32-bit images: SetSize allocates the texels
// that TextureToBitmap later reads by x and y.
Texture& LoadTexture(Texture& texture, const std::string&) {
  SetSize(texture, 1, 1);
  return texture;
}

void SetSize(Texture& texture, int width, int height) {
  texture.width = width;
  texture.height = height;
  texture.texels.assign(static_cast<std::size_t>(width) * height, Texel{});
  texture.hasAlpha = false;
  texture.glTexture = 0;
}

Image TextureToBitmap(const Texture& texture) {
  Image img(texture.width, texture.height);
  for (int y = 0; y < texture.height; ++y)
    for (int x = 0; x < texture.width; ++x) {
      const Texel& t = texture.at(x, y);
      // Packs the pixel as 0xAARRGGBB with alpha forced to 255: r=1, g=2, b=3 gives 0xFF010203.
      img.at(x, y) = 0xFF000000u | (std::uint32_t{t.r} << 16) | (std::uint32_t{t.g} << 8) | t.b;
    }
  return img;
}

}  // namespace cme
