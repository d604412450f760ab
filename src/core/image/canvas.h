// Canvas: the pen-and-brush drawing the 2D views are made of, on an Image.
//
// The rules are those of the classic Windows canvas, because the views' pictures are defined by
// them: a line from A to B paints A but not B (so a closed polyline paints every corner once);
// Bresenham steps with the direction bias that makes a line light the same pixels whichever end
// it starts from; rectangles and ellipses take a bounding box whose right and bottom edges are
// exclusive, outline it with the pen and fill the inside with the brush. Everything is clipped to
// the image; coordinates may lie far outside it. Colours are 0x00BBGGRR values.
#pragma once

#include "core/image/image.h"

namespace cme {

// What GetPixel answers for a point outside the image.
inline constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;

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

// Converts a pixel position computed in floating point to a canvas coordinate: truncated toward
// zero as the views map points, and held within a range where line stepping cannot overflow (points
// that far away are off any image anyway). NaN becomes 0.
int CanvasCoord(double v);

}  // namespace cme
