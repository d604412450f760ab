// PNG output and input, and the golden-image comparison the render tests rely on.
#include "core/image/png_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/image/canvas.h"
#include "support/golden.h"

namespace cme {
namespace {

// Every pixel gets its own colour with three unequal channels, so swapped axes or channels cannot
// pass. No byte carries into the next: at (4, 2) the sum is 0x854A0F, stored as 0xFF0F4A85.
Image Sample() {
  Image image(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x)
      image.at(x, y) = PixelFromColor(0x010203u * (x + 1) + 0x402000u * y);
  }
  return image;
}

// Creates the output folder before returning the path, so callers can write there at once. Folders
// inside `file` are not created.
std::string OutPath(const std::string& file) {
  std::filesystem::create_directories(test::GoldenOutputDir());
  return test::GoldenOutputDir() + "/" + file;
}

TEST(PngTest, RoundTripsEveryPixelThroughMemoryAndFiles) {
  const Image image = Sample();
  const std::optional<Image> decoded = DecodePng(EncodePng(image));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, image);

  const std::string path = OutPath("png_round_trip.png");
  ASSERT_TRUE(WritePng(image, path));
  const std::optional<Image> read = ReadPng(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, image);
}

TEST(PngTest, RefusesWhatIsNotAPicture) {
  EXPECT_TRUE(EncodePng(Image()).empty());
  EXPECT_FALSE(WritePng(Image(), OutPath("empty.png")));
  // Only the output folder exists, so the write fails for want of its subfolder.
  EXPECT_FALSE(WritePng(Sample(), OutPath("no-such-dir/x.png")));
  EXPECT_FALSE(DecodePng({}));
  EXPECT_FALSE(DecodePng({'n', 'o', 't', ' ', 'p', 'n', 'g'}));
  // Half of the file still starts with a valid PNG signature, so the refusal has to come from the
  // missing data.
  std::vector<std::uint8_t> truncated = EncodePng(Sample());
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(DecodePng(truncated));
  EXPECT_FALSE(ReadPng(OutPath("missing.png")));
}

TEST(GoldenTest, AMissingGoldenFailsAndLeavesTheActualImage) {
  const std::string actual = test::GoldenOutputDir() + "/canvas_no_such_golden.actual.png";
  // A file left by an earlier run would otherwise satisfy the read below.
  std::filesystem::remove(actual);
  EXPECT_FALSE(test::MatchesGolden(Sample(), "canvas_no_such_golden"));
  const std::optional<Image> written = ReadPng(actual);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, Sample());
}

// A few of each shape, in the colours of the 2D views.
Image Shapes() {
  Image image(24, 16, PixelFromColor(0xFFFFFF));
  Canvas canvas(image);
  canvas.brushColor = 0xFFFFFF;
  canvas.penColor = 0x808000;
  canvas.MoveTo(0, 8);
  // The end point is not painted, so ending at 24, one past the last column, lights the row
  // through x = 23.
  canvas.LineTo(24, 8);
  canvas.penColor = 0x0000FF;
  canvas.MoveTo(2, 14);
  canvas.LineTo(21, 1);
  canvas.penColor = 0x007FFF;
  // Drawn after the horizontal line, whose pixels at x = 14 to 17 its top edge replaces; changing
  // the order changes the picture.
  canvas.Ellipse(13, 8, 19, 14);
  canvas.penColor = 0xFF0000;
  canvas.brushColor = 0x00FF00;
  canvas.Rectangle(2, 1, 9, 6);
  return image;
}

TEST(GoldenTest, ComparesPixelForPixelAndDrawsTheDifference) {
  ASSERT_TRUE(test::MatchesGolden(Shapes(), "canvas_shapes"));

  Image changed = Shapes();
  // Flips the lowest blue bit of a paper pixel just left of the rectangle, 0xFFFFFFFF to
  // 0xFFFFFFFE, so even the smallest difference must count.
  changed.at(1, 2) ^= 0x000001u;
  const std::string diffPath = test::GoldenOutputDir() + "/canvas_shapes.diff.png";
  std::filesystem::remove(diffPath);
  const ::testing::AssertionResult result = test::MatchesGolden(changed, "canvas_shapes");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("1 pixels differ, the first at (1, 2)"),
            std::string::npos);
  const std::optional<Image> diff = ReadPng(diffPath);
  ASSERT_TRUE(diff);
  EXPECT_EQ(diff->at(1, 2), 0xFFFF0000u);
  EXPECT_NE(diff->at(0, 0), 0xFFFF0000u);

  EXPECT_FALSE(test::MatchesGolden(Image(2, 2), "canvas_shapes"));  // other size
}

}  // namespace
}  // namespace cme
