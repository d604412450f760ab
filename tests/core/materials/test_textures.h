// Small texture files and textures made on the fly for the editor tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "core/scene/texture.h"

namespace cme {

// A 24-bit uncompressed TGA stored top row first.
inline void WriteTga(const std::filesystem::path& path, int width, int height,
                     const std::function<Texel(int, int)>& texel) {
  std::vector<std::uint8_t> bytes(18, 0);
  bytes[2] = 2;
  bytes[12] = static_cast<std::uint8_t>(width & 0xFF);
  bytes[13] = static_cast<std::uint8_t>(width >> 8);
  bytes[14] = static_cast<std::uint8_t>(height & 0xFF);
  bytes[15] = static_cast<std::uint8_t>(height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Texel t = texel(x, y);
      bytes.insert(bytes.end(), {t.b, t.g, t.r});
    }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A texture of the given size, every texel made by `texel`.
inline std::shared_ptr<Texture> MakeTexture(int width, int height,
                                            const std::function<Texel(int, int)>& texel) {
  auto t = std::make_shared<Texture>();
  t->width = width;
  t->height = height;
  t->texels.resize(static_cast<std::size_t>(width) * height);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) t->at(x, y) = texel(x, y);
  return t;
}

}  // namespace cme
