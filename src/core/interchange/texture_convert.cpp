/*
 * Turns images into uncompressed 32-bit TGA files. ImageFileToTga reads a file into memory and
 * hands it to EncodedImageToTga, which checks the size in the header, decodes to RGBA with
 * stb_image and passes the pixels to RgbaToTga, where the TGA is written through PlaceTexture. A
 * step that fails ends the chain with a PlacedTexture that carries the reason in its error field.
 */
#include "core/interchange/texture_convert.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/base/file_names.h"
#include "core/formats/format_constants.h"
#include "core/textures/decode_limits.h"

// A copy of the stb codecs of its own, kept static, for the image kinds the game does not read.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace cme {

namespace {

void put16(std::uint8_t* out, int value) {
  // Low byte first, as TGA stores its numbers: 640 (0x280) becomes 0x80, 0x02.
  out[0] = static_cast<std::uint8_t>(value & 0xFF);
  out[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

PlacedTexture refused(std::string why) {
  PlacedTexture placed;
  placed.error = std::move(why);
  return placed;
}

}  // namespace

bool GameReadsTexture(const std::string& name) {
  const std::string ext = UpperExtension(name);
  return ext.empty() || ext == ".BMP" || ext == ".TGA" || ext == ".PIC";
}

PlacedTexture RgbaToTga(const std::vector<std::uint8_t>& rgba, int width, int height,
                        const std::string& folder, const std::string& tgaName) {
  // Checked here as well because callers may come with pixels of their own. TGA holds width and
  // height in 16 bits each, hence 0xFFFF, and the buffer must have four bytes for each pixel.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
      !DecodeLimits{}.accepts(width, height) ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return refused("image too large");
  }
  const auto write = [&](std::FILE* file) {
    // Type 2 (true colour, no compression), 32 bits, origin at the top left, 8 alpha bits.
    std::uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(header + 12, width);
    put16(header + 14, height);
    header[16] = 32;
    header[17] = 0x28;
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return false;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* p = &rgba[static_cast<std::size_t>(y) * row.size()];
      // TGA keeps its pixels as blue, green, red, alpha, so red and blue change places: 10 20 30
      // 255 is written as 30 20 10 255.
      for (std::size_t i = 0; i < row.size(); i += 4) {
        row[i] = p[i + 2];
        row[i + 1] = p[i + 1];
        row[i + 2] = p[i];
        row[i + 3] = p[i + 3];
      }
      if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
    }
    return true;
  };
  return PlaceTexture(folder, tgaName, write);
}

PlacedTexture EncodedImageToTga(const std::uint8_t* bytes, std::size_t size,
                                const std::string& folder, const std::string& tgaName) {
  // stb_image takes the length as an int, so a larger size would not survive the casts below.
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return refused("image too large");
  }
  int w = 0, h = 0, channels = 0;
  // The size the header claims is checked before anything is decoded.
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
    return refused(stbi_failure_reason() ? stbi_failure_reason() : "cannot decode the image");
  }
  if (!DecodeLimits{}.accepts(w, h) || w > 0xFFFF || h > 0xFFFF) {
    return refused("image too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
  }
  // The final 4 asks for RGBA whatever the file holds; `channels` still receives the file's own
  // count.
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) {
    return refused(stbi_failure_reason() ? stbi_failure_reason() : "cannot decode the image");
  }
  const std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return RgbaToTga(rgba, w, h, folder, tgaName);
}

PlacedTexture ImageFileToTga(const std::string& imagePath, const std::string& folder,
                             const std::string& tgaName) {
  std::ifstream file(PathFromUtf8(imagePath), std::ios::binary);
  if (!file) return refused("cannot open " + imagePath);
  // The extra parentheses around the first iterator matter: without them this line would declare a
  // function instead of a vector.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  return EncodedImageToTga(bytes.data(), bytes.size(), folder, tgaName);
}

}  // namespace cme
