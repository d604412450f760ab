// Windows bitmap decoding: every pixel depth, bit fields, both row orders, the run-length kinds
// and damaged files.
#include "core/textures/bmp_decoder.h"

#include <gtest/gtest.h>

#include "core/textures/texture_file.h"
#include "texture_bytes.h"

namespace cme::test {
namespace {

using RowList = std::vector<std::vector<std::uint32_t>>;
// The colour of texels that the file's data never reaches.
constexpr std::uint32_t W = 0xFFFFFF;

Texture Decode(const Bytes& bytes, const DecodeLimits& limits = {}) {
  Texture t;
  t.hasAlpha = true;  // a bitmap never has alpha: decoding must clear it
  // A leftover texture number, which decoding must reset to 0; AllOpaque checks for that.
  t.glTexture = 9;
  DecodeBmp(t, bytes, limits);
  return t;
}

// Checks the alpha of each texel, and also that the two values set before decoding were cleared.
bool AllOpaque(const Texture& t) {
  for (const Texel& p : t.texels)
    if (p.a != 255) return false;
  return !t.hasAlpha && t.glTexture == 0;
}

// Colours are written as red, green, blue, while the files store blue first. The bytes within each
// colour differ, so swapped channels show up as a wrong colour.
const std::vector<std::uint32_t> kPalette = {0x102030, 0x405060, 0x708090,
                                             0xA0B0C0, 0xD0E0F0, 0x0F0E0D};

// Expected rows are listed top first, but a bitmap with a positive height stores the bottom row
// first. A negative height means top row first, so that case has its data the other way round and
// the same expected picture.
TEST(BmpDecoder, EveryPixelDepthDecodes) {
  struct Case {
    const char* what;
    Bytes file;
    RowList expected;
  };
  const std::vector<std::uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};  // in the palette's place
  // Each stored row is padded to a multiple of four bytes, so three 24-bit pixels take 9 bytes
  // plus 3. Packed indices start at the high bits: 0x20 gives 0, 0, 1, and 0x34 0x50 gives 3, 4,
  // 5. Sixteen-bit values have the low byte first: 0xE0 0x7F is 0x7FE0, with red and green at 31,
  // which must widen to 255 and not to 248.
  const Case cases[] = {
      {"1 bit",
       Bmp(3, 2, 1, 0, {0x112233, 0xAABBCC}, {0x20, 0, 0, 0, 0xA0, 0, 0, 0}),
       {{0xAABBCC, 0x112233, 0xAABBCC}, {0x112233, 0x112233, 0xAABBCC}}},
      {"4 bits",
       Bmp(3, 2, 4, 0, kPalette, {0x34, 0x50, 0, 0, 0x01, 0x20, 0, 0}),
       {{kPalette[0], kPalette[1], kPalette[2]}, {kPalette[3], kPalette[4], kPalette[5]}}},
      {"8 bits",
       Bmp(3, 2, 8, 0, kPalette, {3, 4, 5, 0, 0, 1, 2, 0}),
       {{kPalette[0], kPalette[1], kPalette[2]}, {kPalette[3], kPalette[4], kPalette[5]}}},
      {"16 bits 5-5-5",
       Bmp(3, 2, 16, 0, {},
           {0xFF, 0x7F, 0x00, 0x00, 0xE0, 0x7F, 0, 0,    // white, black, yellow
            0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}),  // red, green, blue
       {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0xFFFF00}}},
      {"16 bits 5-6-5 bit fields",
       Bmp(3, 2, 16, 3, masks565,
           {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x07, 0, 0,  // white, black, cyan
            0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}),
       {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x00FFFF}}},
      {"24 bits",
       Bmp(3, 2, 24, 0, {}, {0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x0D, 0x0E, 0x0F, 0, 0, 0,
                             0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0}),
       {{kPalette[0], kPalette[1], kPalette[2]}, {kPalette[3], kPalette[4], kPalette[5]}}},
      {"24 bits top row first",
       Bmp(3, -2, 24, 0, {}, {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0,
                              0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x0D, 0x0E, 0x0F, 0, 0, 0}),
       {{kPalette[0], kPalette[1], kPalette[2]}, {kPalette[3], kPalette[4], kPalette[5]}}},
      {"32 bits, fourth byte ignored",
       Bmp(3, 2, 32, 0, {},
           {0xC0, 0xB0, 0xA0, 0x00, 0xF0, 0xE0, 0xD0, 0x7F, 0x0D, 0x0E, 0x0F, 0x00,
            0x30, 0x20, 0x10, 0x00, 0x60, 0x50, 0x40, 0x00, 0x90, 0x80, 0x70, 0x01}),
       {{kPalette[0], kPalette[1], kPalette[2]}, {kPalette[3], kPalette[4], kPalette[5]}}},
  };
  for (const Case& c : cases) {
    const Texture t = Decode(c.file);
    ASSERT_EQ(t.width, 3) << c.what;
    ASSERT_EQ(t.height, 2) << c.what;
    EXPECT_EQ(Rows(t), c.expected) << c.what;
    EXPECT_TRUE(AllOpaque(t)) << c.what;
  }
}

// A pair with a nonzero first byte is a run: count, then colour. After a zero byte, 0 ends the
// line, 1 ends the bitmap, 2 jumps by the next two bytes, and 3 or more announces that many
// literal pixels.
TEST(BmpDecoder, RunLengthBitmapsDecodeWithJumpsLiteralsAndEndsOfLine) {
  const std::vector<std::uint32_t> p = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  struct Case {
    const char* what;
    Bytes file;
    RowList expected;
  };
  // In the cut run, five pixels enter a row of two. The three extra are dropped, and the end of
  // line still leads to the next row; wrapping would have coloured the top row too. In RLE4 a run
  // alternates between its two halves, so 0x05 0x12 gives 1 2 1 2 1. Literals are padded to an
  // even number of bytes, so five pixels take three bytes and one of padding.
  const Case cases[] = {
      {"RLE8",
       Bmp(5, 3, 8, 1, p,
           {0x02, 0x01,                          // bottom row: two of colour 1
            0x00, 0x03, 0x02, 0x03, 0x00, 0x00,  // three literal pixels, padded to even
            0x00, 0x00,                          // end of line
            0x01, 0x03,                          // middle row: one of colour 3
            0x00, 0x02, 0x02, 0x01,              // jump right 2, up 1: the rest stays white
            0x02, 0x02,                          // top row from x = 3
            0x00, 0x01}),                        // end of bitmap
       {{W, W, W, p[2], p[2]}, {p[3], W, W, W, W}, {p[1], p[1], p[2], p[3], p[0]}}},
      {"RLE8 runs past the right edge are cut, not wrapped",
       Bmp(2, 2, 8, 1, p, {0x05, 0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x01}),
       {{p[2], W}, {p[1], p[1]}}},
      {"RLE8 data that ends early", Bmp(2, 2, 8, 1, p, {0x02, 0x03, 0x00}), {{W, W}, {p[3], p[3]}}},
      {"RLE4",
       Bmp(5, 2, 4, 2, p,
           {0x05, 0x12,              // bottom row: 1 2 1 2 1
            0x00, 0x00,              //
            0x00, 0x03, 0x32, 0x10,  // literal 3 2 1 in two bytes: no padding
            0x02, 0x03,              // run of 2 alternating 0 and 3
            0x00, 0x01}),
       {{p[3], p[2], p[1], p[0], p[3]}, {p[1], p[2], p[1], p[2], p[1]}}},
      {"RLE4 literal of three bytes is padded",
       Bmp(5, 2, 4, 2, p, {0x00, 0x05, 0x12, 0x30, 0x10, 0x00, 0x00, 0x00, 0x05, 0x22}),
       {{p[2], p[2], p[2], p[2], p[2]}, {p[1], p[2], p[3], p[0], p[1]}}},
  };
  for (const Case& c : cases) {
    const Texture t = Decode(c.file);
    // The size differs from case to case, so it is taken from the expected rows.
    ASSERT_EQ(t.width, static_cast<int>(c.expected[0].size())) << c.what;
    ASSERT_EQ(t.height, static_cast<int>(c.expected.size())) << c.what;
    EXPECT_EQ(Rows(t), c.expected) << c.what;
    EXPECT_TRUE(AllOpaque(t)) << c.what;
  }
}

// A pixel is written only when all its bytes are there. The lone 0x60 is the blue of a second
// pixel, which stays white instead of getting one channel.
TEST(BmpDecoder, DataThatEndsEarlyLeavesTheRestWhite) {
  // Bottom row whole, then one pixel of the top row and a byte of the next.
  EXPECT_EQ(Rows(Decode(Bmp(3, 2, 24, 0, {},
                            {0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x0D, 0x0E, 0x0F, 0, 0, 0,  //
                             0x30, 0x20, 0x10, 0x60}))),
            (RowList{{kPalette[0], W, W}, {kPalette[3], kPalette[4], kPalette[5]}}));
  // Stored top row first, cut inside the second row's palette indices; a missing row padding
  // costs nothing.
  EXPECT_EQ(Rows(Decode(Bmp(3, -2, 8, 0, kPalette, {0, 1, 2, 0, 3}))),
            (RowList{{kPalette[0], kPalette[1], kPalette[2]}, {kPalette[3], W, W}}));
  // The row's indices are complete and only the padding byte is absent, so no pixel is lost.
  EXPECT_EQ(Rows(Decode(Bmp(3, 1, 8, 0, kPalette, {5, 4, 3}))),
            (RowList{{kPalette[5], kPalette[4], kPalette[3]}}));
}

TEST(BmpDecoder, DamagedOrUnsupportedBitmapsGiveOneWhiteTexel) {
  const Bytes good = Bmp(1, 1, 24, 0, {}, {1, 2, 3, 0});
  // A valid bitmap of one pixel. The next three cases are copies with one thing damaged, so that
  // nothing else can cause the refusal.
  Bytes notBm = good;
  notBm[0] = 'X';
  Bytes cutHeader = good;
  // Thirty bytes end inside the information header that follows the 14-byte file header.
  cutHeader.resize(30);
  Bytes badOffset = good;
  // Byte 10 is the low byte of the offset to the pixel data, and 200 lies beyond this small file.
  badOffset[10] = 200;
  const std::vector<std::uint32_t> hugePalette(300, 0x123456);
  struct Case {
    const char* what;
    Bytes file;
  };
  // Run-length data is only accepted with the bottom row first and with the depth that belongs to
  // its kind: 8 bits for RLE8, 4 for RLE4. A refused file still yields a texture of one white
  // texel, not an empty one.
  const Case cases[] = {
      {"not a bitmap", notBm},
      {"header cut short", cutHeader},
      {"pixel data offset past the end", badOffset},
      {"width 0", Bmp(0, 1, 24, 0, {}, {1, 2, 3, 0})},
      {"height 0", Bmp(1, 0, 24, 0, {}, {1, 2, 3, 0})},
      {"negative width", Bmp(-1, 1, 24, 0, {}, {1, 2, 3, 0})},
      {"embedded JPEG", Bmp(1, 1, 24, 4, {}, {1, 2, 3, 0})},
      {"palette larger than 256 entries", Bmp(1, 1, 8, 0, hugePalette, {0, 0, 0, 0})},
      {"run-length stored top row first", Bmp(2, -2, 8, 1, {0x112233}, {0x02, 0x00, 0x00, 0x01})},
      {"RLE8 with 4 bits per pixel", Bmp(2, 2, 4, 1, {0x112233}, {0x02, 0x00, 0x00, 0x01})},
      {"RLE4 with 8 bits per pixel", Bmp(2, 2, 8, 2, {0x112233}, {0x02, 0x00, 0x00, 0x01})},
      {"empty file", {}},
  };
  for (const Case& c : cases) EXPECT_TRUE(IsOneWhiteTexel(Decode(c.file))) << c.what;
}

// The limit counts texels, whatever the sign of the height: 11 * 10 = 110 is refused in both row
// orders and as a run-length file.
TEST(BmpDecoder, ImagesBeyondTheLimitAreRefused) {
  const DecodeLimits limits{.maxTexels = 100};
  const Bytes row(12, 0);
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Bmp(11, 10, 8, 0, {0}, row), limits)));
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Bmp(10, -11, 8, 0, {0}, row), limits)));
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Bmp(11, 10, 8, 1, {0}, {0, 1}), limits)));
  // Exactly 100 texels is still allowed. The data holds just one of the ten rows, so a shortage of
  // this size does not cause a refusal.
  EXPECT_EQ(Decode(Bmp(10, 10, 8, 0, {0}, row), limits).width, 10);
  // A header of a few bytes claiming a picture of gigabytes.
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Bmp(1 << 20, 1 << 20, 24, 0, {}, {}))));
  // Within the limits, but far more than the file holds: an uncompressed and a run-length one.
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Bmp(8192, 8192, 24, 0, {}, {1, 2, 3, 0}))));
  // The picture claims 67,108,864 texels. Run-length data has no fixed size per row, but a pair of
  // bytes covers at most 255 pixels in a run, so two bytes are hopelessly few.
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Bmp(8192, 8192, 8, 1, {0}, {0, 1}))));
}

}  // namespace
}  // namespace cme::test
