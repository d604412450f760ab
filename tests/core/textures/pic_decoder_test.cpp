// PIC decoding: run and raw packets, the 16-bit run length, mixed channel packets, alpha
// detection and the white fallback.
#include "core/textures/pic_decoder.h"

#include <gtest/gtest.h>

#include "core/textures/texture_file.h"
#include "texture_bytes.h"

namespace cme::test {
namespace {

using RowList = std::vector<std::vector<std::uint32_t>>;

Texture Decode(const Bytes& bytes, const DecodeLimits& limits = {}) {
  Texture t;
  DecodePic(t, bytes, limits);
  return t;
}

// Rows compares colours only, so alpha is collected separately, row by row from the top.
std::vector<std::uint8_t> Alphas(const Texture& t) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) out.push_back(t.at(x, y).a);
  return out;
}

TEST(PicDecoder, RunsAndRawPacketsFillRowsTopFirst) {
  // The list of packets comes first, four bytes each; the last byte says which channels follow,
  // here 0xE0 for red, green and blue. In the data, a byte with the high bit set is a run of its
  // low seven bits plus 1, so 0x81 repeats a pixel twice. Without that bit, count plus 1 separate
  // pixels follow. Row 0 is full after 2 + 1 pixels, so 0x02 opens row 1.
  const Texture t = Decode(Pic(3, 2, {0,    8,  2,  0xE0,  // one packet: red, green, blue
                                      0x81, 10, 20, 30,    // run of 2
                                      0x00, 40, 50, 60,    // raw, count 0: exactly one pixel
                                      0x02, 1,  2,  3,    4, 5, 6, 7, 8, 9}));  // raw, 3 pixels
  ASSERT_EQ(t.width, 3);
  ASSERT_EQ(t.height, 2);
  EXPECT_EQ(Rows(t), (RowList{{0x0A141E, 0x0A141E, 0x28323C}, {0x010203, 0x040506, 0x070809}}));
  EXPECT_EQ(Alphas(t), std::vector<std::uint8_t>(6, 255));
  EXPECT_FALSE(t.hasAlpha);
}

TEST(PicDecoder, RunLengthsUpToTheSixteenBitForm) {
  // 0xFF is the longest one-byte run (128 pixels); 0x80 takes its length from the next two bytes.
  const Texture oneByte = Decode(Pic(130, 1, {0, 8, 2, 0xE0, 0xFF, 1, 1, 1, 0x81, 2, 2, 2}));
  // 0xFF gives 127 + 1 = 128 pixels, at x 0 to 127, and 0x81 fills the last two.
  EXPECT_EQ(oneByte.at(127, 0), Rgb(0x010101));
  EXPECT_EQ(oneByte.at(128, 0), Rgb(0x020202));
  EXPECT_EQ(oneByte.at(129, 0), Rgb(0x020202));

  // The two length bytes have the high one first and nothing is added: 0x01 0x00 is 256 and 0x00
  // 0x2C is 44, together the 300 of the row. An added 1 would move the colour change away from x =
  // 256.
  const Texture wide =
      Decode(Pic(300, 2, {0,    8,    2,    0xE0,           //
                          0x80, 0x01, 0x00, 1,    2, 3,     // 256 pixels
                          0x80, 0x00, 0x2C, 4,    5, 6,     // 44 pixels
                          0x80, 0xFF, 0xFF, 7,    8, 9}));  // 65535, cut at the row end
  EXPECT_EQ(wide.at(255, 0), Rgb(0x010203));
  EXPECT_EQ(wide.at(256, 0), Rgb(0x040506));
  EXPECT_EQ(wide.at(299, 0), Rgb(0x040506));
  EXPECT_EQ(wide.at(0, 1), Rgb(0x070809));
  EXPECT_EQ(wide.at(299, 1), Rgb(0x070809));
}

// The 156 surplus pixels are dropped. If they carried over, they would paint all of row 1. There
// 0xE2 stands for 98 + 1 = 99 pixels, which with the single raw one makes 100.
TEST(PicDecoder, ARunLongerThanTheRowEndsThereAndTheNextRowStartsWithTheNextByte) {
  const Texture t = Decode(Pic(100, 2,
                               {0, 8, 2, 0xE0,              //
                                0x80, 0x01, 0x00, 1, 1, 1,  // 256 pixels into a 100-pixel row
                                0x00, 2, 2, 2,              // row 1: one pixel
                                0xE2, 3, 3, 3}));           // and a run of 99
  EXPECT_EQ(t.at(99, 0), Rgb(0x010101));
  EXPECT_EQ(t.at(0, 1), Rgb(0x020202));
  EXPECT_EQ(t.at(1, 1), Rgb(0x030303));
  EXPECT_EQ(t.at(99, 1), Rgb(0x030303));
}

TEST(PicDecoder, ChainedPacketsWriteOnlyTheirOwnChannels) {
  struct Case {
    const char* what;
    Bytes file;
    Texel left, right;
    bool hasAlpha;
  };
  // A first byte of 1 means that another packet follows in the list. Within a row the packets come
  // one after the other, each covering the full width: in "green then red" the greens 7 and 8 are
  // read first, then a run of red 9. Channels that no packet names stay 255. hasAlpha depends on
  // the values and not on an alpha packet being present: it needs an alpha below 255.
  const Case cases[] = {
      {"colour then alpha packet",
       Pic(2, 1, {1, 8, 2, 0xE0, 0, 8, 2, 0x10, 0x81, 10, 20, 30, 0x01, 0x80, 0xFF}),
       {10, 20, 30, 0x80},
       {10, 20, 30, 255},
       true},
      {"alpha of 255 only",
       Pic(2, 1, {1, 8, 2, 0xE0, 0, 8, 2, 0x10, 0x81, 10, 20, 30, 0x81, 0xFF}),
       {10, 20, 30, 255},
       {10, 20, 30, 255},
       false},
      {"all four channels in one packet",
       Pic(2, 1, {0, 8, 2, 0xF0, 0x01, 1, 2, 3, 0, 4, 5, 6, 255}),
       {1, 2, 3, 0},
       {4, 5, 6, 255},
       true},
      {"red only: green and blue stay 255",
       Pic(2, 1, {0, 8, 2, 0x80, 0x81, 0x40}),
       {0x40, 255, 255, 255},
       {0x40, 255, 255, 255},
       false},
      {"green then red",
       Pic(2, 1, {1, 8, 0, 0x40, 0, 8, 0, 0x80, 0x01, 7, 8, 0x81, 9}),
       {9, 7, 255, 255},
       {9, 8, 255, 255},
       false},
      {"size and type bytes are not obeyed",
       Pic(2, 1, {0, 16, 0, 0xE0, 0x81, 5, 6, 7}),
       {5, 6, 7, 255},
       {5, 6, 7, 255},
       false},
  };
  for (const Case& c : cases) {
    const Texture t = Decode(c.file);
    ASSERT_EQ(t.width, 2) << c.what;
    EXPECT_EQ(t.at(0, 0), c.left) << c.what;
    EXPECT_EQ(t.at(1, 0), c.right) << c.what;
    EXPECT_EQ(t.hasAlpha, c.hasAlpha) << c.what;
  }
}

TEST(PicDecoder, UnreadableHeadersGiveOneWhiteTexel) {
  // This data is valid for a picture of 2 by 2, so each refusal comes from the header alone. The
  // first two cases have a wrong last byte in the leading number and its bytes reversed; 0x8000 is
  // one above the largest signed 16-bit value.
  const std::initializer_list<unsigned> body = {0, 8, 2, 0xE0, 0x81, 1, 2, 3, 0x81, 1, 2, 3};
  const Bytes cases[] = {
      Pic(2, 2, body, 0x5380F635),
      Pic(2, 2, body, 0x34F68053),
      Pic(2, 2, body, 0x5380F634, "PICX"),
      Pic(0, 2, body),
      Pic(2, 0, body),
      Pic(-5, 2, body),
      Pic(2, 0x8000, body),
  };
  for (const Bytes& file : cases) {
    // The texture starts with alpha and a texture number, as one that was used before, so the
    // fallback has to work on more than a fresh one.
    Texture t;
    t.hasAlpha = true;
    t.glTexture = 3;
    DecodePic(t, file);
    EXPECT_TRUE(IsOneWhiteTexel(t));
  }
  Bytes shortHeader = Pic(2, 2);
  // The header with its size fields takes 104 bytes, so this is one byte short.
  shortHeader.resize(103);
  EXPECT_TRUE(IsOneWhiteTexel(Decode(shortHeader)));
}

// An incomplete pixel is not written. The run with only red and green paints nothing, while the
// raw packet keeps its first pixel and drops the one that has a single byte.
TEST(PicDecoder, DataThatEndsEarlyLeavesTheRestWhite) {
  constexpr std::uint32_t w = 0xFFFFFF;
  // Row 0 whole, row 1 cut inside a run's channel bytes.
  EXPECT_EQ(Rows(Decode(Pic(2, 2, {0, 8, 2, 0xE0, 0x81, 1, 2, 3, 0x81, 4, 5}))),
            (RowList{{0x010203, 0x010203}, {w, w}}));
  // Cut inside a raw packet: its whole pixels are kept.
  EXPECT_EQ(Rows(Decode(Pic(3, 1, {0, 8, 2, 0xE0, 0x02, 1, 2, 3, 4}))),
            (RowList{{0x010203, w, w}}));
  // Cut inside a 16-bit run length, and inside the list of packets.
  EXPECT_EQ(Rows(Decode(Pic(2, 1, {0, 8, 2, 0xE0, 0x80, 0x00}))), (RowList{{w, w}}));
  // The list breaks off inside its second entry. The size was already read, so the result is a
  // white picture of 2 by 1, not the single texel of a bad header.
  EXPECT_EQ(Rows(Decode(Pic(2, 1, {1, 8, 2, 0xE0, 1, 8}))), (RowList{{w, w}}));
}

// As with bitmaps, 10 * 10 texels meet the limit exactly and pass, while 110 do not.
TEST(PicDecoder, ImagesBeyondTheLimitAreRefused) {
  const DecodeLimits limits{.maxTexels = 100};
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Pic(10, 11), limits)));
  EXPECT_EQ(Decode(Pic(10, 10), limits).height, 10);
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Pic(32767, 32767))));
  // A run stops at the end of its row, so 8192 rows need at least one packet each, and this file
  // ends after its list of packets.
  EXPECT_TRUE(IsOneWhiteTexel(Decode(Pic(8192, 8192, {0, 8, 2, 0xE0}))));
}

}  // namespace
}  // namespace cme::test
