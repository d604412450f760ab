// Pen and brush drawing: which pixels lines, rectangles and ellipses light, and clipping.
#include "core/image/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cme {
namespace {

constexpr ColorRef kPen = 0x0000FF;
constexpr ColorRef kBrush = 0x00FF00;
constexpr ColorRef kPaper = 0xFFFFFF;

using Pixels = std::set<std::pair<int, int>>;

Image Paper(int w, int h) { return Image(w, h, PixelFromColor(kPaper)); }

Pixels PixelsOf(const Image& image, ColorRef color) {
  Pixels out;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.at(x, y) == PixelFromColor(color)) out.insert({x, y});
    }
  }
  return out;
}

// '.' paper, 'P' pen, 'B' brush, one string per row.
std::vector<std::string> Picture(const Image& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      const ColorRef c = ColorFromPixel(image.at(x, y));
      row += c == kPen ? 'P' : c == kBrush ? 'B' : c == kPaper ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Bresenham's error-term recurrence with the Windows direction bias (octants 3, 5, 6 and 8 move
// on a tie), written out step by step; the last point is not painted.
Pixels ReferenceLine(int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0, dy = y1 - y0;
  int octant;
  if (dy > 0) {
    octant = dx > 0 ? (dx > dy ? 1 : 2) : (-dx > dy ? 4 : 3);
  } else {
    octant = dx < 0 ? (-dx > -dy ? 5 : 6) : (dx > -dy ? 8 : 7);
  }
  const int bias = (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 1 : 0;
  const int adx = std::abs(dx), ady = std::abs(dy);
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  Pixels out;
  int x = x0, y = y0;
  if (adx > ady) {
    int err = 2 * ady - adx;
    for (int n = adx; n > 0; --n) {
      out.insert({x, y});
      if (err + bias > 0) {
        y += sy;
        err += 2 * ady - 2 * adx;
      } else {
        err += 2 * ady;
      }
      x += sx;
    }
  } else {
    int err = 2 * adx - ady;
    for (int n = ady; n > 0; --n) {
      out.insert({x, y});
      if (err + bias > 0) {
        x += sx;
        err += 2 * adx - 2 * ady;
      } else {
        err += 2 * adx;
      }
      y += sy;
    }
  }
  return out;
}

Pixels DrawLine(int w, int h, int x0, int y0, int x1, int y1) {
  Image image = Paper(w, h);
  Canvas canvas(image);
  canvas.penColor = kPen;
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
  if (std::abs(x1) < 100000000) {  // far ends are held at the edge of the coordinate range
    EXPECT_EQ(canvas.penX(), x1);
    EXPECT_EQ(canvas.penY(), y1);
  }
  return PixelsOf(image, kPen);
}

struct LineCase {
  int x0, y0, x1, y1;
};

// From (8, 8): every octant, both sides of each octant boundary, the axes, the diagonals and
// slopes that hit exact ties.
const LineCase kLines[] = {
    {8, 8, 12, 9},  {8, 8, 9, 12}, {8, 8, 7, 12},  {8, 8, 4, 9},  {8, 8, 4, 7},   {8, 8, 7, 4},
    {8, 8, 9, 4},   {8, 8, 12, 7}, {8, 8, 15, 8},  {8, 8, 0, 8},  {8, 8, 8, 15},  {8, 8, 8, 0},
    {8, 8, 14, 14}, {8, 8, 2, 2},  {8, 8, 14, 2},  {8, 8, 2, 14}, {8, 8, 14, 11}, {8, 8, 2, 5},
    {8, 8, 11, 14}, {8, 8, 5, 2},  {8, 8, 15, 10}, {8, 8, 1, 6},  {8, 8, 10, 15}, {8, 8, 6, 1},
};

TEST(CanvasLineTest, FollowsBresenhamWithTheDirectionBiasInEveryOctant) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    const Pixels drawn = DrawLine(16, 16, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(drawn, ReferenceLine(c.x0, c.y0, c.x1, c.y1));
    EXPECT_TRUE(drawn.count({c.x0, c.y0}));
    EXPECT_FALSE(drawn.count({c.x1, c.y1}));
    EXPECT_EQ(drawn.size(),
              static_cast<std::size_t>(std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0))));
  }
}

TEST(CanvasLineTest, LightsTheSamePixelsInBothDirections) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    Pixels forward = DrawLine(16, 16, c.x0, c.y0, c.x1, c.y1);
    Pixels backward = DrawLine(16, 16, c.x1, c.y1, c.x0, c.y0);
    forward.erase({c.x0, c.y0});
    backward.erase({c.x1, c.y1});
    EXPECT_EQ(forward, backward);
  }
}

TEST(CanvasLineTest, TiesGoTheSameWayWhicheverEndStarts) {
  // Both lines pass exactly between two rows at x = 2.
  EXPECT_EQ(DrawLine(8, 8, 0, 0, 4, 1), (Pixels{{0, 0}, {1, 0}, {2, 0}, {3, 1}}));
  EXPECT_EQ(DrawLine(8, 8, 4, 1, 0, 0), (Pixels{{4, 1}, {3, 1}, {2, 0}, {1, 0}}));
}

TEST(CanvasLineTest, AZeroLengthLinePaintsNothingAndAPolylineEachCornerOnce) {
  EXPECT_TRUE(DrawLine(8, 8, 3, 3, 3, 3).empty());
  Image image = Paper(8, 8);
  Canvas canvas(image);
  canvas.penColor = kPen;
  canvas.MoveTo(1, 1);
  canvas.LineTo(5, 1);
  canvas.LineTo(5, 5);
  canvas.LineTo(1, 5);
  canvas.LineTo(1, 1);
  EXPECT_EQ(Picture(image), (std::vector<std::string>{
                                "........",
                                ".PPPPP..",
                                ".P...P..",
                                ".P...P..",
                                ".P...P..",
                                ".PPPPP..",
                                "........",
                                "........",
                            }));
}

TEST(CanvasLineTest, ClipsFarEndsToTheSamePixelsAsAnUnclippedLine) {
  // The same lines drawn on a 16 x 16 window of a large plane: ends far outside, pixels inside
  // exactly those of the full line.
  const LineCase far[] = {{-3000, -1000, 3000, 1010}, {5000, 20, -7000, -11},
                          {7, -9000, 9, 9000},        {-100, 100, 100, -100},
                          {-40, 3, 60, 12},           {300000000, 5, -300000000, 9}};
  for (const LineCase& c : far) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    const Pixels drawn = DrawLine(16, 16, c.x0, c.y0, c.x1, c.y1);
    if (std::abs(c.x0) < 100000 && std::abs(c.y0) < 100000) {
      Pixels expected;
      for (const auto& p : ReferenceLine(c.x0, c.y0, c.x1, c.y1)) {
        if (p.first >= 0 && p.first < 16 && p.second >= 0 && p.second < 16) expected.insert(p);
      }
      EXPECT_EQ(drawn, expected);
      EXPECT_FALSE(drawn.empty());
    } else {
      // Beyond the coordinate range the ends are held at its edge; the line still crosses.
      EXPECT_EQ(drawn.size(), 16u);
    }
  }
}

// A line with both ends is the union of the two directions; drawn on bands of rows, lines and
// shapes give each band exactly the pixels of drawing on the whole image.
TEST(CanvasLineTest, BandsOfRowsGetThePixelsOfTheWholeImage) {
  std::vector<LineCase> lines(std::begin(kLines), std::end(kLines));
  lines.push_back({-40, -3, 60, 20});
  lines.push_back({5, -9000, 9, 9000});
  for (const LineCase& c : lines) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    Pixels both = DrawLine(16, 16, c.x0, c.y0, c.x1, c.y1);
    const Pixels back = DrawLine(16, 16, c.x1, c.y1, c.x0, c.y0);
    both.insert(back.begin(), back.end());
    const auto draw = [&](Canvas& canvas) {
      canvas.penColor = kPen;
      canvas.brushColor = kBrush;
      canvas.Line(c.x0, c.y0, c.x1, c.y1);
    };
    Image whole = Paper(16, 16);
    Canvas all(whole);
    draw(all);
    EXPECT_EQ(PixelsOf(whole, kPen), both);
    Image banded = Paper(16, 16);
    for (const auto& [top, bottom] :
         {std::pair{-5, 3}, std::pair{3, 4}, std::pair{4, 11}, std::pair{11, 30}}) {
      Canvas band(banded, top, bottom);
      draw(band);
      band.Ellipse(c.x1 - 3, c.y1 - 5, c.x1 + 4, c.y1 + 2);
      band.Rectangle(c.x0 - 2, c.y0 - 2, c.x0 + 3, c.y0 + 6);
    }
    all.Ellipse(c.x1 - 3, c.y1 - 5, c.x1 + 4, c.y1 + 2);
    all.Rectangle(c.x0 - 2, c.y0 - 2, c.x0 + 3, c.y0 + 6);
    EXPECT_EQ(Picture(banded), Picture(whole));
  }
}

// Many outlines of one colour, each edge that faces share drawn once: the pixels of every face's
// closed polyline drawn by itself, whatever the faces are (sharing edges, with corners on one
// pixel, of one or two corners, long or leaving the image), on the whole image or in bands.
TEST(CanvasLineTest, OutlinesOfOneColourAreTheUnionOfTheirPolylines) {
  struct Point {
    int x, y;
  };
  // A 6 x 5 grid of points moved a little each (edges of 2 to 6 pixels), some pulled onto
  // their neighbours, some far out.
  std::vector<Point> points;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 6; ++i)
      points.push_back({i * 4 + (i * 7 + j * 3) % 3 - 1, j * 4 + (i * 5 + j * 11) % 3 - 2});
  }
  points[7] = points[8];
  points[14] = {-30, 9};
  points[27] = {40, 25};
  points[20] = {points[21].x - 1, points[21].y + 1};
  std::vector<std::vector<int>> faces;
  for (int j = 0; j + 1 < 5; ++j) {
    for (int i = 0; i + 1 < 6; ++i) {
      const int a = j * 6 + i, b = a + 1, c = a + 7, d = a + 6;
      if ((i + j) % 3 == 0) {
        faces.push_back({a, b, c, d});
      } else {
        faces.push_back({a, b, c});
        faces.push_back({a, c, d});
      }
    }
  }
  // A fan of small triangles to the right of the grid, with edges of one to three pixels.
  const int centre = static_cast<int>(points.size());
  points.push_back({31, 9});
  for (const auto& [dx, dy] :
       {std::pair{2, 0}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {0, -2}, {2, -2}, {3, -1}}) {
    points.push_back({31 + dx, 9 + dy});
  }
  for (int k = centre + 1; k + 1 < static_cast<int>(points.size()); ++k)
    faces.push_back({centre, k, k + 1});
  faces.push_back({8, 7, 8});  // on one pixel
  faces.push_back({3});
  faces.push_back({3, 16});
  const auto polylines = [&](Canvas& canvas) {
    for (const auto& f : faces) {
      canvas.MoveTo(points[f[0]].x, points[f[0]].y);
      for (std::size_t k = 1; k < f.size(); ++k) canvas.LineTo(points[f[k]].x, points[f[k]].y);
      canvas.LineTo(points[f[0]].x, points[f[0]].y);
    }
  };
  Image expected = Paper(36, 18);
  Canvas reference(expected);
  reference.penColor = kPen;
  polylines(reference);
  ASSERT_GT(PixelsOf(expected, kPen).size(), 100u);
  for (const std::vector<std::pair<int, int>>& bands :
       {std::vector<std::pair<int, int>>{{0, 18}}, {{-3, 5}, {5, 6}, {6, 13}, {13, 40}}}) {
    Image outlined = Paper(36, 18);
    for (const auto& [top, bottom] : bands) {
      Canvas band(outlined, top, bottom);
      band.penColor = kPen;
      RecentEdges recent;
      recent.Reset(3 * faces.size());
      for (const auto& f : faces) band.Outline(points.data(), f.data(), f.size(), recent);
    }
    EXPECT_EQ(Picture(outlined), Picture(expected)) << bands.size() << " bands";
  }
}

TEST(CanvasShapeTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Image image = Paper(7, 6);
  Canvas canvas(image);
  canvas.penColor = kPen;
  canvas.brushColor = kBrush;
  canvas.Rectangle(1, 1, 6, 5);  // right and bottom exclusive
  EXPECT_EQ(Picture(image), (std::vector<std::string>{
                                ".......",
                                ".PPPPP.",
                                ".PBBBP.",
                                ".PBBBP.",
                                ".PPPPP.",
                                ".......",
                            }));
}

TEST(CanvasShapeTest, EllipseIsInscribedInItsBox) {
  struct Case {
    int left, top, right, bottom;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      // The orbit-centre marker of the 2D views: a 6 x 6 box.
      {1,
       1,
       7,
       7,
       {"........", "..PPPP..", ".PBBBBP.", ".PBBBBP.", ".PBBBBP.", ".PBBBBP.", "..PPPP..",
        "........"}},
      // Reversed corners describe the same box.
      {7,
       7,
       1,
       1,
       {"........", "..PPPP..", ".PBBBBP.", ".PBBBBP.", ".PBBBBP.", ".PBBBBP.", "..PPPP..",
        "........"}},
      {0,
       1,
       8,
       5,
       {"........", ".PPPPPP.", "PBBBBBBP", "PBBBBBBP", ".PPPPPP.", "........", "........",
        "........"}},
      {2,
       2,
       4,
       4,
       {"........", "........", "..PP....", "..PP....", "........", "........", "........",
        "........"}},
      {3,
       0,
       4,
       8,
       {"...P....", "...P....", "...P....", "...P....", "...P....", "...P....", "...P....",
        "...P...."}},
      {3,
       3,
       3,
       8,
       {"........", "........", "........", "........", "........", "........", "........",
        "........"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    Image image = Paper(8, 8);
    Canvas canvas(image);
    canvas.penColor = kPen;
    canvas.brushColor = kBrush;
    canvas.Ellipse(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(Picture(image), c.picture);
  }
}

TEST(CanvasShapeTest, ShapesPartlyOutsideAreClipped) {
  Image image = Paper(4, 4);
  Canvas canvas(image);
  canvas.penColor = kPen;
  canvas.brushColor = kBrush;
  canvas.Ellipse(-2, -2, 4, 4);
  canvas.Rectangle(3, 3, 100000000, 100000000);
  EXPECT_EQ(Picture(image), (std::vector<std::string>{"BBBP", "BBBP", "BBBP", "PPPP"}));
  canvas.brushColor = kPaper;
  canvas.FillRect(-5, -5, 2, 2);
  canvas.FillRect(3, 0, 2, 4);  // empty: right before left
  EXPECT_EQ(Picture(image), (std::vector<std::string>{"..BP", "..BP", "BBBP", "PPPP"}));
}

TEST(CanvasPixelTest, ReadsAndWritesColoursInsideTheImageOnly) {
  Image image = Paper(3, 2);
  Canvas canvas(image);
  canvas.SetPixel(2, 1, 0x123456);
  canvas.SetPixel(3, 1, 0x123456);
  canvas.SetPixel(-1, 0, 0x123456);
  EXPECT_EQ(canvas.GetPixel(2, 1), 0x123456u);
  EXPECT_EQ(image.at(2, 1), 0xFF563412u);  // stored as 0xFFRRGGBB
  EXPECT_EQ(canvas.GetPixel(0, 0), kPaper);
  EXPECT_EQ(canvas.GetPixel(3, 0), kInvalidColor);
  EXPECT_EQ(canvas.GetPixel(0, -1), kInvalidColor);
  EXPECT_EQ(PixelsOf(image, 0x123456).size(), 1u);
}

TEST(CanvasCoordTest, TruncatesTowardZeroAndHoldsHugeValuesInRange) {
  EXPECT_EQ(CanvasCoord(2.9), 2);
  EXPECT_EQ(CanvasCoord(-2.9), -2);
  EXPECT_EQ(CanvasCoord(std::nan("")), 0);
  EXPECT_GT(CanvasCoord(1e30), 100000000);
  EXPECT_LT(CanvasCoord(-1e30), -100000000);
}

}  // namespace
}  // namespace cme
