/*
 * Compares a rendered image with a stored PNG and leaves pictures on disk when they disagree.
 * MatchesGolden checks that the golden was read, then that the sizes agree, then the colours; the
 * first check to fail decides the message. Only a colour mismatch gets a picture from
 * DifferenceImage as well.
 */
#include "support/golden.h"

#include <algorithm>
#include <filesystem>

#include "core/image/png_io.h"

namespace cme::test {

namespace {

std::string GoldenPath(const std::string& name) {
  return std::string(CME_TEST_DATA) + "/golden/" + name + ".png";
}

// Differences in full red; everything else the golden's pixel at a third of its brightness.
Image DifferenceImage(const Image& golden, const Image& actual) {
  const int w = std::max(golden.width(), actual.width());
  const int h = std::max(golden.height(), actual.height());
  // Starts all red, so the loop paints only pixels that agree; those outside either image are
  // skipped and stay red.
  Image diff(w, h, 0xFFFF0000u);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!golden.contains(x, y) || !actual.contains(x, y)) continue;
      const std::uint32_t g = golden.at(x, y);
      if ((g & 0xFFFFFFu) != (actual.at(x, y) & 0xFFFFFFu)) continue;
      // 0xFF8040 becomes 0x552A15. No dimmed channel exceeds 85, so full red stands out even where
      // the golden is red.
      const std::uint32_t r = ((g >> 16) & 0xFFu) / 3, gr = ((g >> 8) & 0xFFu) / 3,
                          b = (g & 0xFFu) / 3;
      diff.at(x, y) = 0xFF000000u | (r << 16) | (gr << 8) | b;
    }
  }
  return diff;
}

}  // namespace

std::string GoldenOutputDir() { return std::string(CME_BINARY_DIR) + "/golden-out"; }

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name) {
  std::filesystem::create_directories(GoldenOutputDir());
  const std::string actualPath = GoldenOutputDir() + "/" + name + ".actual.png";
  const std::optional<Image> golden = ReadPng(GoldenPath(name));
  if (!golden) {
    WritePng(actual, actualPath);
    return ::testing::AssertionFailure()
           << "no golden image " << GoldenPath(name) << "; the actual image is in " << actualPath;
  }
  // Must come before the pixel loop, which reads the golden at coordinates bounded by the actual
  // image's size.
  if (golden->width() != actual.width() || golden->height() != actual.height()) {
    WritePng(actual, actualPath);
    return ::testing::AssertionFailure()
           << name << ": size " << actual.width() << "x" << actual.height() << ", golden "
           << golden->width() << "x" << golden->height() << "; actual image in " << actualPath;
  }
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      // Only the colour matters: PNG files carry no alpha for these pictures.
      if ((golden->at(x, y) & 0xFFFFFFu) == (actual.at(x, y) & 0xFFFFFFu)) continue;
      // The old count is zero only at the first difference, which is the leftmost in the topmost
      // differing row.
      if (differing++ == 0) firstX = x, firstY = y;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  // The comparison ignored alpha, so a copy is made opaque to show the compared colours even where
  // alpha was 0.
  Image opaque = actual;
  for (int y = 0; y < opaque.height(); ++y) {
    for (int x = 0; x < opaque.width(); ++x) opaque.at(x, y) |= 0xFF000000u;
  }
  WritePng(opaque, actualPath);
  const std::string diffPath = GoldenOutputDir() + "/" + name + ".diff.png";
  WritePng(DifferenceImage(*golden, opaque), diffPath);
  return ::testing::AssertionFailure()
         << name << ": " << differing << " pixels differ, the first at (" << firstX << ", "
         << firstY << "); see " << actualPath << " and " << diffPath;
}

}  // namespace cme::test
