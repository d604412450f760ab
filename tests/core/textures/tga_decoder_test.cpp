// TGA decoding: row order, the three pixel depths, skipped header parts and the white fallback.
#include "core/textures/tga_decoder.h"

#include <gtest/gtest.h>

#include "core/textures/texture_file.h"
#include "texture_bytes.h"

namespace cme::test {
namespace {

Texture Decode(const Bytes& bytes, const DecodeLimits& limits = {}) {
  Texture t;
  DecodeTga(t, bytes, limits);
  return t;
}

// Pixel data of a 2x2 24-bit image in file order: A, B (first row), C, D (second row).
constexpr std::uint32_t kA = 0x102030, kB = 0x405060, kC = 0x708090, kD = 0xA0B0C0;
const std::initializer_list<unsigned> k2x2 = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40,
                                              0x90, 0x80, 0x70, 0xC0, 0xB0, 0xA0};

TEST(TgaDecoder, FirstFileRowIsTheBottomRowUnlessTheTopBitIsSet) {
  const Texture bottomFirst = Decode(Tga({.width = 2, .height = 2, .descriptor = 0}, k2x2));
  EXPECT_EQ(bottomFirst.at(0, 1), Rgb(kA));  // blue, green, red bytes
  EXPECT_EQ(Rows(bottomFirst), (std::vector<std::vector<std::uint32_t>>{{kC, kD}, {kA, kB}}));

  const Texture topFirst = Decode(Tga({.width = 2, .height = 2, .descriptor = 0x20}, k2x2));
  EXPECT_EQ(topFirst.at(0, 0), Rgb(kA));
  EXPECT_EQ(Rows(topFirst), (std::vector<std::vector<std::uint32_t>>{{kA, kB}, {kC, kD}}));
  EXPECT_FALSE(topFirst.hasAlpha);
}

TEST(TgaDecoder, NonSquareImagesKeepColumnsAndRowsApart) {
  // 3 wide, 2 high, top row first: 0x000001.. in file order.
  const Texture t = Decode(Tga({.width = 3, .height = 2}, {1, 0, 0, 2, 0, 0, 3, 0, 0,  //
                                                           4, 0, 0, 5, 0, 0, 6, 0, 0}));
  ASSERT_EQ(t.width, 3);
  ASSERT_EQ(t.height, 2);
  EXPECT_EQ(Rows(t), (std::vector<std::vector<std::uint32_t>>{{1, 2, 3}, {4, 5, 6}}));
}

TEST(TgaDecoder, SixteenBitChannelsSpreadOverTheFullRange) {
  struct Case {
    unsigned value;  // the little-endian word ARRRRRGGGGGBBBBB
    Texel expected;
  };
  const Case cases[] = {
      {0xFFFF, {255, 255, 255, 255}}, {0x7C00, {255, 0, 0, 255}},  {0x03E0, {0, 255, 0, 255}},
      {0x001F, {0, 0, 255, 255}},     {0x0421, {8, 8, 8, 255}},    {0x8000, {0, 0, 0, 255}},
      {0x0042, {0, 16, 16, 255}},     {0x1084, {32, 32, 32, 255}}, {0x3DEF, {123, 123, 123, 255}},
  };
  for (const Case& c : cases) {
    const Texture t = Decode(Tga({.depth = 16}, {c.value & 0xFF, c.value >> 8}));
    EXPECT_EQ(t.at(0, 0), c.expected) << std::hex << c.value;
    EXPECT_FALSE(t.hasAlpha);
  }
}

TEST(TgaDecoder, ThirtyTwoBitAlphaIsIgnored) {
  const Texture t = Decode(Tga({.width = 2, .depth = 32}, {0x30, 0x20, 0x10, 0x00,  //
                                                           0x03, 0x02, 0x01, 0x7F}));
  EXPECT_EQ(t.at(0, 0), (Texel{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(t.at(1, 0), (Texel{0x01, 0x02, 0x03, 255}));
  EXPECT_FALSE(t.hasAlpha);
}

TEST(TgaDecoder, SkipsTheIdFieldAndColourMap) {
  const TgaHeader cases[] = {
      {.idLength = 255},
      {.idLength = 3, .colourMapType = 1, .colourMapLength = 4, .colourMapEntryBits = 24},
      {.colourMapType = 1, .colourMapLength = 5, .colourMapEntryBits = 15},  // 1 byte each
      {.colourMapType = 1, .colourMapLength = 2, .colourMapEntryBits = 32},
  };
  for (const TgaHeader& h : cases) {
    const Texture t = Decode(Tga(h, {0x33, 0x22, 0x11}));
    EXPECT_EQ(t.at(0, 0), Rgb(0x112233)) << h.idLength << " " << h.colourMapLength;
  }
  // A colour map length without a colour map type is not a colour map.
  EXPECT_EQ(
      Decode(Tga({.colourMapLength = 9, .colourMapEntryBits = 24}, {0x33, 0x22, 0x11})).at(0, 0),
      Rgb(0x112233));
}

TEST(TgaDecoder, UnreadableHeadersGiveOneWhiteTexel) {
  const TgaHeader cases[] = {
      {.width = 2, .height = 2, .imageType = 10},  // run-length true colour
      {.width = 2, .height = 2, .imageType = 1},   // colour mapped
      {.width = 2, .height = 2, .depth = 8},
      {.width = 2, .height = 2, .depth = 15},
      {.width = 0, .height = 2},
      {.width = 2, .height = 0},
      {.width = -1, .height = 2},  // 0xFFFF
      {.width = 2, .height = -32768},
  };
  for (const TgaHeader& h : cases) {
    Texture t;
    t.hasAlpha = true;
    t.glTexture = 7;
    DecodeTga(t, Tga(h, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_TRUE(IsOneWhiteTexel(t))
        << h.width << "x" << h.height << " type " << h.imageType << " depth " << h.depth;
  }
  Bytes shortHeader = Tga({.width = 2, .height = 2});
  shortHeader.resize(17);
  EXPECT_TRUE(IsOneWhiteTexel(Decode(shortHeader)));
}

TEST(TgaDecoder, DataThatEndsEarlyLeavesTheRestWhite) {
  // One whole pixel and one byte of the next: only the first file pixel (bottom left) is set.
  const Texture t = Decode(Tga({.width = 2, .height = 2, .descriptor = 0}, {0x33, 0x22, 0x11, 9}));
  ASSERT_EQ(t.width, 2);
  ASSERT_EQ(t.height, 2);
  EXPECT_EQ(Rows(t),
            (std::vector<std::vector<std::uint32_t>>{{0xFFFFFF, 0xFFFFFF}, {0x112233, 0xFFFFFF}}));
  // A colour map that runs past the end of the file: the whole image stays white.
  Bytes cut = Tga({.width = 3,
                   .height = 1,
                   .colourMapType = 1,
                   .colourMapLength = 100,
                   .colourMapEntryBits = 24},
                  {0x33, 0x22, 0x11});
  cut.resize(18 + 150);
  const Texture noPixels = Decode(cut);
  EXPECT_EQ(noPixels.width, 3);
  EXPECT_EQ(Rows(noPixels),
            (std::vector<std::vector<std::uint32_t>>{{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}}));
}

TEST(TgaDecoder, ImagesBeyondTheLimitAreRefusedBeforeAnythingIsAllocated) {
  const DecodeLimits limits{.maxTexels = 100};
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Tga({.width = 11, .height = 10}), limits)));
  EXPECT_EQ(Decode(Tga({.width = 10, .height = 10}), limits).width, 10);
  // The largest header a file can hold is refused by the default limits.
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Tga({.width = 32767, .height = 32767}))));
  // A header that claims far more than its file holds: 8192 x 8192 in 18 bytes.
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Tga({.width = 8192, .height = 8192}))));
}

}  // namespace
}  // namespace cme::test
