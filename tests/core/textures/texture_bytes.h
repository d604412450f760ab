// Tiny image files built in memory for the decoder tests, and a scratch folder to store them in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/scene/texture.h"
#include "support/scratch_folder.h"

namespace cme::test {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& out, std::initializer_list<unsigned> values) {
  for (unsigned v : values) out.push_back(static_cast<std::uint8_t>(v));
}
inline void PutLe16(Bytes& out, unsigned v) { Append(out, {v & 0xFF, (v >> 8) & 0xFF}); }
inline void PutLe32(Bytes& out, std::uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}
inline void PutBe16(Bytes& out, unsigned v) { Append(out, {(v >> 8) & 0xFF, v & 0xFF}); }
inline void PutBe32(Bytes& out, std::uint32_t v) {
  PutBe16(out, v >> 16);
  PutBe16(out, v & 0xFFFF);
}

struct TgaHeader {
  int width = 1;
  int height = 1;
  int depth = 24;
  unsigned descriptor = 0x20;
  unsigned imageType = 2;
  unsigned idLength = 0;
  unsigned colourMapType = 0;
  unsigned colourMapLength = 0;
  unsigned colourMapEntryBits = 0;
};

// The 18 header bytes, then the ID bytes and colour map filled with 0xEE so that a decoder that
// fails to skip them shows a wrong colour.
inline Bytes Tga(const TgaHeader& h, std::initializer_list<unsigned> pixelData = {}) {
  Bytes out;
  Append(out, {h.idLength, h.colourMapType, h.imageType});
  PutLe16(out, 0);
  PutLe16(out, h.colourMapLength);
  Append(out, {h.colourMapEntryBits});
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, static_cast<unsigned>(h.width) & 0xFFFF);
  PutLe16(out, static_cast<unsigned>(h.height) & 0xFFFF);
  Append(out, {static_cast<unsigned>(h.depth), h.descriptor});
  out.insert(out.end(), h.idLength, 0xEE);
  if (h.colourMapType != 0)
    out.insert(out.end(), h.colourMapEntryBits / 8 * h.colourMapLength, 0xEE);
  Append(out, pixelData);
  return out;
}

// A PIC header (magic, version, comment, "PICT", size, ratio, fields, padding) and then `body`:
// channel packets and row data.
inline Bytes Pic(int width, int height, std::initializer_list<unsigned> body = {},
                 std::uint32_t magic = 0x5380F634, const char* id = "PICT") {
  Bytes out;
  PutBe32(out, magic);
  PutBe32(out, 0x40000000);  // version 3.71 as a float; never read
  out.insert(out.end(), 80, 0);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
  PutBe16(out, static_cast<unsigned>(width) & 0xFFFF);
  PutBe16(out, static_cast<unsigned>(height) & 0xFFFF);
  PutBe32(out, 0x3F800000);  // ratio 1.0
  PutBe16(out, 3);           // both fields
  PutBe16(out, 0);
  Append(out, body);
  return out;
}

// A bitmap with a 40-byte info header, `palette` of 0xRRGGBB entries and `data` as the pixel
// bytes exactly as stored (rows bottom first unless `height` is negative, padded by the caller).
inline Bytes Bmp(int width, int height, int bitsPerPixel, std::uint32_t compression,
                 const std::vector<std::uint32_t>& palette, const Bytes& data) {
  const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(palette.size());
  Bytes out;
  Append(out, {'B', 'M'});
  PutLe32(out, offset + static_cast<std::uint32_t>(data.size()));
  PutLe32(out, 0);
  PutLe32(out, offset);
  PutLe32(out, 40);
  PutLe32(out, static_cast<std::uint32_t>(width));
  PutLe32(out, static_cast<std::uint32_t>(height));
  PutLe16(out, 1);
  PutLe16(out, static_cast<unsigned>(bitsPerPixel));
  PutLe32(out, compression);
  PutLe32(out, static_cast<std::uint32_t>(data.size()));
  PutLe32(out, 2835);
  PutLe32(out, 2835);
  PutLe32(out, static_cast<std::uint32_t>(palette.size()));
  PutLe32(out, 0);
  for (std::uint32_t c : palette) Append(out, {c & 0xFF, (c >> 8) & 0xFF, c >> 16, 0});
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline Texel Rgb(std::uint32_t c) {
  return Texel{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
               static_cast<std::uint8_t>(c), 255};
}
inline constexpr Texel kWhite{255, 255, 255, 255};

// The texture's texels row by row as 0xRRGGBB values (alpha checked separately).
inline std::vector<std::vector<std::uint32_t>> Rows(const Texture& t) {
  std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(t.height));
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      const Texel& p = t.at(x, y);
      rows[static_cast<std::size_t>(y)].push_back((std::uint32_t{p.r} << 16) |
                                                  (std::uint32_t{p.g} << 8) | p.b);
    }
  return rows;
}

inline bool IsOneWhiteTexel(const Texture& t) {
  return t.width == 1 && t.height == 1 && t.texels.size() == 1 && t.texels[0] == kWhite &&
         !t.hasAlpha && t.glTexture == 0;
}

}  // namespace cme::test
