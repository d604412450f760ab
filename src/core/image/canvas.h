// Canvas: the pen-and-brush drawing the 2D views are made of, on an Image.
//
// The rules are those of the classic Windows canvas, because the views' pictures are defined by
// them: a line from A to B paints A but not B (so a closed polyline paints every corner once);
// Bresenham steps with the direction bias that makes a line light the same pixels whichever end
// it starts from; rectangles and ellipses take a bounding box whose right and bottom edges are
// exclusive, outline it with the pen and fill the inside with the brush. Everything is clipped to
// the image; coordinates may lie far outside it. Colours are 0x00BBGGRR values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image/image.h"

namespace cme {

// What GetPixel answers for a point outside the image.
inline constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

// The longer edges that Canvas::Outline drew lately, by their two corner numbers, in a table
// of a size that stays in the cache.
class RecentEdges {
 public:
  // Forgets every edge; the table is sized for about `edges` edges.
  void Reset(std::size_t edges);
  // Whether the edge between corners a and b (either way round) is in the table; it is then.
  bool Seen(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t key = a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
    std::uint64_t& slot = table_[(key * 0x9E3779B97F4A7C15u >> 40) & (table_.size() - 1)];
    if (slot == key) return true;
    slot = key;
    return false;
  }

 private:
  std::vector<std::uint64_t> table_ = std::vector<std::uint64_t>(1, ~std::uint64_t{0});
};

class Canvas {
 public:
  explicit Canvas(Image& image) : image_(&image) {}
  // Draws on rows top..bottom−1 of the image only, exactly the pixels that drawing on all of it
  // would give there: a band of a picture that several threads draw at once.
  Canvas(Image& image, int top, int bottom);

  ColorRef penColor = 0x000000;
  ColorRef brushColor = 0xFFFFFF;

  // Fills [left, right) x [top, bottom) with the brush; no outline.
  void FillRect(int left, int top, int right, int bottom);
  // Outlines the box with the pen and fills its inside with the brush.
  void Rectangle(int left, int top, int right, int bottom);
  // The ellipse inscribed in the box, outlined with the pen and filled with the brush.
  void Ellipse(int left, int top, int right, int bottom);

  void MoveTo(int x, int y);
  // Paints from the pen position up to, but not including, (x, y); the pen then stands there.
  void LineTo(int x, int y);
  // The line from (x0, y0) to (x1, y1) with both ends: what LineTo paints in either direction
  // together with its last pixel. The pen then stands at (x1, y1).
  void Line(int x0, int y0, int x1, int y1);
  int penX() const { return penX_; }
  int penY() const { return penY_; }

  // The closed polyline through corners index[0..n) of `points` (anything with whole x and y)
  // in the pen's colour, as MoveTo and LineTo paint it, where only the union of many such
  // outlines counts: they all have this colour and may be drawn in any order. Each edge is then
  // a line with both ends (the two directions of an edge light the same pixels, and a closed
  // outline lights each of its corners anyway, unless both edges at the corner have no length,
  // as such an edge paints nothing). A line between neighbouring pixels is just its two ends,
  // the corners; a longer one that `recent` holds is left out, as a face beside it drew it.
  template <class Point>
  void Outline(const Point* points, const int* index, std::size_t n, RecentEdges& recent);

  void SetPixel(int x, int y, ColorRef color) {
    if (x >= 0 && x < image_->width() && y >= top_ && y < rowsEnd())
      image_->at(x, y) = PixelFromColor(color);
  }
  // The pixel's colour, or kInvalidColor outside the image.
  ColorRef GetPixel(int x, int y) const;

  Image& image() { return *image_; }

 private:
  void Span(int y, long long x0, long long x1, std::uint32_t pixel);  // x0..x1 inclusive

  Image* image_;
  // The rows drawn on: top_ to bottom_ - 1, or all of the image when bottom_ is negative.
  int top_ = 0, bottom_ = -1;
  int rowsEnd() const {
    return bottom_ < 0 || bottom_ > image_->height() ? image_->height() : bottom_;
  }
  int penX_ = 0;
  int penY_ = 0;
};

template <class Point>
void Canvas::Outline(const Point* points, const int* index, std::size_t n, RecentEdges& recent) {
  if (n == 0) return;
  // The corners go straight into the image, on the rows drawn on.
  std::uint32_t* const pixels = image_->data();
  const int width = image_->width(), top = top_, bottom = rowsEnd();
  const std::uint32_t pixel = PixelFromColor(penColor);
  const auto at = [&](std::size_t j) -> const Point& {
    return points[static_cast<std::size_t>(index[j])];
  };
  const Point* before = &at(n - 1);
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t next = j + 1 < n ? j + 1 : 0;
    const Point &p = at(j), &q = at(next);
    const int dx = q.x - p.x, dy = q.y - p.y;
    if ((dx != 0 || dy != 0 || before->x != p.x || before->y != p.y) && p.x >= 0 && p.x < width &&
        p.y >= top && p.y < bottom) {
      pixels[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(p.x)] = pixel;
    }
    before = &p;
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) continue;
    if (recent.Seen(static_cast<std::uint32_t>(index[j]), static_cast<std::uint32_t>(index[next])))
      continue;
    Line(p.x, p.y, q.x, q.y);
  }
}

// Converts a pixel position computed in floating point to a canvas coordinate: truncated toward
// zero as the views map points, and held within a range where line stepping cannot overflow (points
// that far away are off any image anyway). NaN becomes 0.
int CanvasCoord(double v);

}  // namespace cme
