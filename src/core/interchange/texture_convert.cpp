#include "core/interchange/texture_convert.h"
#include "core/base/file_names.h"

#include "core/formats/format_constants.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

// A copy of the stb codecs of its own, kept static, for the image kinds the game does not read.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace cme {

namespace {

void put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

bool GameReadsTexture(const std::string& name) {
  const std::string ext = UpperExtension(name);
  return ext.empty() || ext == ".BMP" || ext == ".TGA" || ext == ".PIC";
}

bool RgbaToTga(const std::vector<std::uint8_t>& rgba, int width, int height,
               const std::string& tgaPath) {
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
      rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    return false;
  }
  // Type 2 (true colour, no compression), 32 bits, origin at the top left, 8 alpha bits.
  std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(out, width);
  put16(out, height);
  out.push_back(32);
  out.push_back(0x28);
  out.reserve(out.size() + rgba.size());
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    out.insert(out.end(), {p[2], p[1], p[0], p[3]});
  }
  std::ofstream file(PathFromUtf8(tgaPath), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

bool EncodedImageToTga(const std::uint8_t* bytes, std::size_t size, const std::string& tgaPath,
                       std::string& error) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = "image too large";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) {
    error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode the image";
    return false;
  }
  const std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  if (!RgbaToTga(rgba, w, h, tgaPath)) {
    error = "cannot write " + tgaPath;
    return false;
  }
  return true;
}

bool ImageFileToTga(const std::string& imagePath, const std::string& tgaPath, std::string& error) {
  std::ifstream file(PathFromUtf8(imagePath), std::ios::binary);
  if (!file) {
    error = "cannot open " + imagePath;
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  return EncodedImageToTga(bytes.data(), bytes.size(), tgaPath, error);
}

}  // namespace cme
