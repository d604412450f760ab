#include "core/image/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace cme {

namespace {

// Keeps 2 * length * length of any line inside 64 bits.
constexpr long long kCoordLimit = 1LL << 28;

long long Clamp(long long v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// Octants numbered 1..8 counter-clockwise on the screen (y down) from the +x axis, as the
// Windows line bias is defined on them.
int Octant(long long dx, long long dy) {
  if (dy > 0) {
    if (dx > 0) return dx > dy ? 1 : 2;
    return -dx > dy ? 4 : 3;
  }
  if (dx < 0) return -dx > -dy ? 5 : 6;
  return dx > -dy ? 8 : 7;
}

// Octants 3, 5, 6 and 8 round a tie the other way, so that a line lights the same pixels in
// both directions.
constexpr unsigned kBiasedOctants = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7);

}  // namespace

void RecentEdges::Reset(std::size_t edges) {
  std::size_t size = 64;
  while (size < edges && size < (std::size_t{1} << 14)) size *= 2;
  table_.assign(size, ~std::uint64_t{0});
}

int CanvasCoord(double v) {
  if (std::isnan(v)) return 0;
  const double limit = static_cast<double>(kCoordLimit);
  return static_cast<int>(std::clamp(v, -limit, limit));
}

Canvas::Canvas(Image& image, int top, int bottom)
    : image_(&image),
      top_(std::clamp(top, 0, image.height())),
      bottom_(std::clamp(bottom, top_, image.height())) {}

void Canvas::Span(int y, long long x0, long long x1, std::uint32_t pixel) {
  if (y < top_ || y >= rowsEnd() || x1 < x0) return;
  x0 = std::max<long long>(x0, 0);
  x1 = std::min<long long>(x1, image_->width() - 1);
  if (x1 < x0) return;
  std::uint32_t* row = image_->row(y);
  std::fill(row + x0, row + x1 + 1, pixel);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
  const std::uint32_t pixel = PixelFromColor(brushColor);
  const int y0 = std::max(top, top_);
  const int y1 = std::min(bottom, rowsEnd());
  for (int y = y0; y < y1; ++y) Span(y, left, static_cast<long long>(right) - 1, pixel);
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left == right || top == bottom) return;
  const std::uint32_t pen = PixelFromColor(penColor);
  const long long r = static_cast<long long>(right) - 1;
  const int b = bottom - 1;
  Span(top, left, r, pen);
  Span(b, left, r, pen);
  const int y0 = std::max(top + 1, top_);
  const int y1 = std::min(b, rowsEnd());
  const std::uint32_t brush = PixelFromColor(brushColor);
  for (int y = y0; y < y1; ++y) {
    Span(y, left, left, pen);
    Span(y, left + 1LL, r - 1, brush);
    Span(y, r, r, pen);
  }
}

void Canvas::Ellipse(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left == right || top == bottom) return;
  // The pixel (x, y) covers [x, x + 1) x [y, y + 1); a pixel belongs to the ellipse when its
  // centre lies inside the ellipse inscribed in the box. The outline is every member pixel with
  // a 4-neighbour outside, so it is one pixel thin and closed.
  const double cx = (static_cast<double>(left) + right) / 2,
               cy = (static_cast<double>(top) + bottom) / 2;
  const double rx = (static_cast<double>(right) - left) / 2,
               ry = (static_cast<double>(bottom) - top) / 2;
  struct RowSpan {
    long long x0 = 1, x1 = 0;  // empty unless x0 <= x1
  };
  auto spanOf = [&](long long y) {
    RowSpan s;
    if (y < top || y >= bottom) return s;
    const double t = (static_cast<double>(y) + 0.5 - cy) / ry;
    const double q = 1 - t * t;
    if (q < 0) return s;
    const double half = rx * std::sqrt(q);
    s.x0 = static_cast<long long>(std::ceil(cx - half - 0.5));
    s.x1 = static_cast<long long>(std::floor(cx + half - 0.5));
    return s;
  };
  const std::uint32_t pen = PixelFromColor(penColor);
  const std::uint32_t brush = PixelFromColor(brushColor);
  const int y0 = std::max(top, top_);
  const int y1 = std::min(bottom, rowsEnd());
  for (int y = y0; y < y1; ++y) {
    const RowSpan s = spanOf(y), above = spanOf(y - 1LL), below = spanOf(y + 1LL);
    if (s.x1 < s.x0) continue;
    const long long i0 = std::max({s.x0 + 1, above.x0, below.x0});
    const long long i1 = std::min({s.x1 - 1, above.x1, below.x1});
    if (i0 > i1) {
      Span(y, s.x0, s.x1, pen);
      continue;
    }
    Span(y, s.x0, i0 - 1, pen);
    Span(y, i0, i1, brush);
    Span(y, i1 + 1, s.x1, pen);
  }
}

void Canvas::MoveTo(int x, int y) {
  penX_ = static_cast<int>(Clamp(x));
  penY_ = static_cast<int>(Clamp(y));
}

void Canvas::Line(int x0, int y0, int x1, int y1) {
  MoveTo(x0, y0);
  LineTo(x1, y1);
  SetPixel(x1, y1, penColor);
}

void Canvas::LineTo(int x, int y) {
  // The rows drawn on are a window of the image: the line is followed in its coordinates, in
  // which its pixels are the same, moved.
  const long long x0 = penX_, y0 = static_cast<long long>(penY_) - top_;
  const long long x1 = Clamp(x), y1 = Clamp(y) - top_;
  MoveTo(static_cast<int>(x1), static_cast<int>(y1 + top_));
  const long long dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  const long long bias = (kBiasedOctants >> (Octant(dx, dy) - 1)) & 1u;
  const bool xMajor = std::llabs(dx) > std::llabs(dy);
  // Step i (0 <= i < major) paints the pixel `i` along the major axis and `k(i)` along the
  // minor one, where k(i) is the count of minor steps Bresenham's error term has taken by then:
  // k(i) = floor((2·minor·i + major + bias − 1) / (2·major)). The closed form lets the loop
  // start and stop at the image edges however far away the ends are.
  const long long major = xMajor ? std::llabs(dx) : std::llabs(dy);
  const long long minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  const long long majorStart = xMajor ? x0 : y0, minorStart = xMajor ? y0 : x0;
  const long long majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const long long minorStep = (xMajor ? dy : dx) > 0 ? 1 : -1;
  const long long rows = rowsEnd() - top_;
  const std::uint32_t pixel = PixelFromColor(penColor);
  std::uint32_t* base = image_->data() + static_cast<std::size_t>(top_) * image_->width();
  const long long stride = image_->width();
  if (x0 >= 0 && x0 < stride && y0 >= 0 && y0 < rows && x1 >= 0 && x1 < stride && y1 >= 0 &&
      y1 < rows) {
    // All of the line inside: Bresenham's steps from the first pixel on, without a bound to test.
    long long at = y0 * stride + x0;
    const long long majorDelta = xMajor ? majorStep : majorStep * stride;
    const long long minorDelta = xMajor ? minorStep * stride : minorStep;
    long long err = 2 * minor - major;
    for (long long i = 0; i < major; ++i) {
      base[at] = pixel;
      at += majorDelta;
      if (err + bias > 0) {
        at += minorDelta;
        err += 2 * minor - 2 * major;
      } else {
        err += 2 * minor;
      }
    }
    return;
  }
  const long long majorSize = xMajor ? image_->width() : rows;
  const long long minorSize = xMajor ? rows : image_->width();
  // Steps whose major coordinate lies inside the image.
  long long first = 0, last = major - 1;
  if (majorStep > 0) {
    first = std::max(first, -majorStart);
    last = std::min(last, majorSize - 1 - majorStart);
  } else {
    first = std::max(first, majorStart - (majorSize - 1));
    last = std::min(last, majorStart);
  }
  if (first > last) return;
  // From the first visible step on, Bresenham's own error term takes over.
  // All terms >= 0; for a line that starts inside the image the quotient is 0.
  long long k = first == 0 ? 0 : (2 * minor * first + major + bias - 1) / (2 * major);
  long long err = 2 * minor * (first + 1) - major - 2 * major * k;
  long long n = minorStart + minorStep * k;
  const bool minorLeaves = minorStep > 0;
  for (long long i = first; i <= last; ++i) {
    if (n >= 0 && n < minorSize) {
      const long long m = majorStart + majorStep * i;
      base[xMajor ? n * stride + m : m * stride + n] = pixel;
    } else if (minorLeaves ? n >= minorSize : n < 0) {
      break;  // past the image's far edge, and moving away from it
    }
    if (err + bias > 0) {
      n += minorStep;
      err += 2 * minor - 2 * major;
    } else {
      err += 2 * minor;
    }
  }
}

ColorRef Canvas::GetPixel(int x, int y) const {
  return image_->contains(x, y) ? ColorFromPixel(image_->at(x, y)) : kInvalidColor;
}

}  // namespace cme
