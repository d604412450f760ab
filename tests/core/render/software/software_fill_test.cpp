// The fill's pixel rule against an exact reference, and pictures drawn one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/render/software/render_fixtures.h"

namespace cme::test {
namespace {

struct Point {
  std::int64_t x, y;
};

// Whether the pixel centre (px, py) belongs to the triangle: on its rows (top row included,
// bottom row not) between the left edge (included) and the right edge (not), worked out in
// exact integers.
bool Covers(Point a, Point b, Point c, std::int64_t px, std::int64_t py) {
  if (a.y > b.y) std::swap(a, b);
  if (a.y > c.y) std::swap(a, c);
  if (b.y > c.y) std::swap(b, c);
  // Negative: the middle corner lies left of the long edge a–c.
  const std::int64_t side = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (side == 0 || py < a.y || py >= c.y) return false;
  const auto [s, e] = py < b.y ? std::pair(a, b) : std::pair(b, c);
  // px ≥ x(py) on the edge from p to q, as px·h ≥ p.x·h + dx·(py − p.y) with h > 0.
  const auto rightOf = [px, py](Point p, Point q) {
    const std::int64_t h = q.y - p.y;
    return px * h >= p.x * h + (q.x - p.x) * (py - p.y);
  };
  const bool pastLong = rightOf(a, c), pastShort = rightOf(s, e);
  return side < 0 ? pastShort && !pastLong : pastLong && !pastShort;
}

// Fills the triangle with the flat fill of a bare renderer (no picture in progress) and
// compares the pixels it reached (through the depth buffer) with Covers.
void ExpectFill(SoftwareRenderer& r, Point a, Point b, Point c) {
  const int w = r.image.width(), h = r.image.height();
  std::fill(r.depthBuffer.begin(), r.depthBuffer.end(), 0.0f);
  vectd corner;
  r.clipBuffer.clear();
  for (const Point& p : {a, b, c}) {
    corner.position = {static_cast<float>(p.x), static_cast<float>(p.y), 1};
    r.clipBuffer.push_back(corner);
  }
  r.FillPolygon();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool filled = r.depthBuffer[static_cast<std::size_t>(y) * w + x] != 0;
      ASSERT_EQ(filled, Covers(a, b, c, x, y))
          << "(" << a.x << "," << a.y << ") (" << b.x << "," << b.y << ") (" << c.x << "," << c.y
          << ") pixel " << x << "," << y;
    }
  }
}

void MakeBare(SoftwareRenderer& r, int w, int h) {
  r.image = Image(w, h, 0xFF000000u);
  r.stride = w;
  r.pixelCount = w * h;
  r.depthBuffer.assign(static_cast<std::size_t>(w) * h, 0.0f);
  r.settings.renderMode = RenderMode::Flat;
}

TEST(SoftwareFill, PixelsFollowTheTopLeftRuleExactly) {
  // Every triangle with corners on a small grid reaching past the picture's edges.
  SoftwareRenderer small;
  MakeBare(small, 4, 4);
  for (int i = 0; i < 36 * 36 * 36; ++i) {
    const Point a{i % 6 - 1, i / 6 % 6 - 1}, b{i / 36 % 6 - 1, i / 216 % 6 - 1},
        c{i / 1296 % 6 - 1, i / 7776 % 6 - 1};
    ExpectFill(small, a, b, c);
  }
  // Long, steep and flat edges, and triangles starting above the picture.
  SoftwareRenderer large;
  MakeBare(large, 40, 30);
  std::uint32_t seed = 12345;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int64_t>((seed >> 8) % static_cast<std::uint32_t>(range)) - 20;
  };
  for (int i = 0; i < 3000; ++i) {
    const Point a{next(80), next(70)}, b{next(80), next(70)}, c{next(80), next(70)};
    ExpectFill(large, a, b, c);
  }
}

// A 64 x 48 3D view of `model` from `state`, drawn in `mode` by a software renderer of its own.
struct SoftwareView {
  ThreeDView view;
  SoftwareRenderer renderer;
  SoftwareView(Model& model, ViewState& state, int mode) {
    view.Attach(model, state);
    view.graphicsInterface = kSoftwareInterface;
    view.settings.renderMode = static_cast<RenderMode>(mode);
    view.SetRenderer(&renderer);
    view.FrameResize(64, 48);
  }
};

// A picture drawn after another shows nothing of it: every row, drawn on or not, is cleared.
TEST(SoftwareFill, APictureKeepsNothingOfTheLastOne) {
  for (int mode = 0; mode < 3; ++mode) {
    Model model;
    model.materials = {Material({0.8f, 0.6f, 0.3f})};
    model.root = Globe("globe", 1, 24, 12);
    ViewState state;
    state.cameraDistance = 3;
    SoftwareView used(model, state, mode);
    used.view.Render();  // the globe fills the view
    state.cameraDistance = 12;
    used.view.Render();  // and now a small part of it

    SoftwareView fresh(model, state, mode);
    fresh.view.Render();
    EXPECT_EQ(used.renderer.picture(), fresh.renderer.picture()) << mode;
    EXPECT_EQ(used.renderer.depthBuffer, fresh.renderer.depthBuffer) << mode;
  }
}

}  // namespace
}  // namespace cme::test
