// Polygon filling of the software renderer: a fan of triangles, each walked row by row between
// its long edge and its two short edges.
//
// The corners sit on whole pixels, so the edges are followed in exact integer steps, and a pixel
// belongs to a triangle when its centre lies inside it or on a top or left edge (a top-left fill
// rule): an edge shared by two faces is drawn by one of them only, so a translucent surface
// blends every pixel once. Depth is kept as 1/z, which is linear in screen space, so the nearest
// surface wins wherever it really is nearest; colour, texture coordinates and specular follow the
// triangle's plane in screen space, and texture coordinates wrap in the running value.
//
// The faces of a big mesh are first sorted into bands of rows, which the threads then fill (or
// outline, in wireframe) band by band.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "core/base/parallel.h"
#include "core/image/canvas.h"

#include "core/render/software/software_renderer.h"

namespace cme {

namespace {

// The integer part of a channel, held to 0..255 (NaN gives 0).
std::uint32_t channel(float v) {
  if (!(v >= 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint32_t>(v);
}

std::uint32_t packPixel(float r, float g, float b) {
  return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// channel() of a value known to be at most 255 (or NaN), without a branch.
std::uint32_t lowChannel(float v) { return static_cast<std::uint32_t>(v >= 0 ? v : 0.0f); }

// The texel of a running texture coordinate, repeating the texture every size texels: whole
// turns are taken off (or added) until the value lies in 0..size, and the wrapped value stays in
// the running interpolation so that the next pixels of the span need no turn.
int wrapTurns(float& t, int size) {
  const float s = static_cast<float>(size);
  if (!std::isfinite(t)) t = 0;
  t -= s * std::floor(t / s);
  // Rounding may leave the value on the far edge.
  if (!(t < s)) t = 0;
  return static_cast<int>(t);
}

inline int wrapTexel(float& t, int size) {
  if (t >= 0 && t < static_cast<float>(size)) return static_cast<int>(t);  // nothing to wrap
  return wrapTurns(t, size);
}

// Whole turns of size that bring t near 0..size.
double turnsOf(double t, int size) {
  if (t >= 0 && t < size) return 0 * t;  // no turn (of the same sign as floor's)
  const double q = t / size;
  if (!(std::fabs(q) < 0x1p52)) return std::isfinite(t) ? std::floor(q) * size : 0;
  // floor(q) through a whole-number conversion, exact below 2^52 and without a library call.
  double turns = static_cast<double>(static_cast<std::int64_t>(q));
  if (turns > q) turns -= 1;
  return turns != 0 ? turns * size : 0 * t;
}

std::int64_t floorDiv(std::int64_t n, std::int64_t d) {  // d > 0
  const std::int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// An edge from (xa, ya) down to (xb, yb), yb > ya: at each row y it gives the first pixel column
// at or right of the edge, ceil(x(y)), exactly, stepping one row at a time without dividing.
struct Edge {
  std::int64_t column = 0;     // ceil(x) on the present row
  std::int64_t slack = 0;      // column·height − x·height, in 0..height−1
  std::int64_t height = 1;     // yb − ya
  std::int64_t wholeStep = 0;  // floor(dx / height)
  std::int64_t partStep = 0;   // dx − wholeStep·height

  Edge(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb, std::int64_t y) {
    height = yb - ya;
    const std::int64_t dx = xb - xa;
    if (height == 1) {
      wholeStep = dx;
    } else if (dx >= 0 && dx < height) {  // steep: no division needed
      partStep = dx;
    } else if (dx < 0 && dx >= -height) {
      wholeStep = -1;
      partStep = dx + height;
    } else {
      wholeStep = floorDiv(dx, height);
      partStep = dx - wholeStep * height;
    }
    if (y == ya) {
      column = xa;
    } else {  // the first rows lie above the image
      const std::int64_t n = xa * height + dx * (y - ya);
      column = -floorDiv(-n, height);
      slack = column * height - n;
    }
  }
  void step() {
    // Without a branch: whether the slack runs out follows the slope, row by row.
    slack -= partStep;
    const std::int64_t carry = slack < 0 ? 1 : 0;
    column += wholeStep + carry;
    slack += height & -carry;
  }
};

// The values a triangle interpolates, as planes over the pixel grid, followed row by row: on
// row y, value(x) = row + dx·(x − x0). Index 0 is 1/z; smooth shading adds red, green, blue, u,
// v and specular, and a spare eighth value (0) so that the compiler can work on pairs.
// Left unset until set() (a triangle that covers no pixel never needs them).
template <int N>
struct Planes {
  float row[N], dx[N], dy[N];
  std::int64_t x0, y;

  // q: the corners' values. Kept out of line: inlined, its loops would be unrolled before the
  // compiler could pair their steps.
  [[gnu::noinline]] void set(double (&q)[3][N], const std::int64_t X[3], const std::int64_t Y[3],
                             std::int64_t firstRow, int tw, int th) {
    if constexpr (N == 8) {
      // Texture coordinates are moved by whole turns so that the triangle starts in the
      // texture: the texels stay the same, and most pixels then need no wrapping.
      const double shiftU = turnsOf(q[0][4], tw), shiftV = turnsOf(q[0][5], th);
      for (int i = 0; i < 3; ++i) {
        q[i][4] -= shiftU;
        q[i][5] -= shiftV;
      }
    }
    const double ax = static_cast<double>(X[1] - X[0]), ay = static_cast<double>(Y[1] - Y[0]);
    const double bx = static_cast<double>(X[2] - X[0]), by = static_cast<double>(Y[2] - Y[0]);
    const double perArea = 1 / (ax * by - bx * ay), down = static_cast<double>(firstRow - Y[0]);
    // Loops of one step each, which the compiler turns into pairs.
    double da[N], db[N], gx[N], gy[N];
    for (int k = 0; k < N; ++k) {
      da[k] = q[1][k] - q[0][k];
      db[k] = q[2][k] - q[0][k];
    }
    for (int k = 0; k < N; ++k) {
      gx[k] = (da[k] * by - db[k] * ay) * perArea;
      gy[k] = (db[k] * ax - da[k] * bx) * perArea;
    }
    for (int k = 0; k < N; ++k) {
      row[k] = static_cast<float>(q[0][k] + gy[k] * down);
      dx[k] = static_cast<float>(gx[k]);
      dy[k] = static_cast<float>(gy[k]);
    }
    x0 = X[0];
    y = firstRow;
  }
  void moveTo(std::int64_t target) {
    for (; y < target; ++y) {
      for (int k = 0; k < N; ++k) row[k] += dy[k];
    }
  }
  float at(int k, std::int64_t x) const { return row[k] + dx[k] * static_cast<float>(x - x0); }
};

// The values of corners fan[0..2] of a loaded face for Planes: 1/z, then in smooth shading the
// colour, u, v and specular.
template <int N, class Corner>
void CornerValues(double (&q)[3][N], const Corner* corners, const std::size_t fan[3]) {
  for (int k = 0; k < 3; ++k) {
    const Corner& c = corners[fan[k]];
    q[k][0] = c.inverseDepth;
    if constexpr (N == 8) {
      q[k][1] = c.r;
      q[k][2] = c.g;
      q[k][3] = c.b;
      q[k][4] = c.u;
      q[k][5] = c.v;
      q[k][6] = c.specular;
      q[k][7] = 0;
    }
  }
}

// Calls span(y, first, past) for every row of the triangle (X, Y) that has pixels inside the
// width × height picture, top to bottom, until span returns false. A pixel belongs to the
// triangle when its centre lies inside or on a top or left edge; a triangle without area has
// none.
template <class Span>
void WalkTriangle(const std::int64_t X[3], const std::int64_t Y[3], int width, int height,
                  Span&& span) {
  int o[3] = {0, 1, 2};
  if (Y[o[0]] > Y[o[1]]) std::swap(o[0], o[1]);
  if (Y[o[0]] > Y[o[2]]) std::swap(o[0], o[2]);
  if (Y[o[1]] > Y[o[2]]) std::swap(o[1], o[2]);
  const std::int64_t x0 = X[o[0]], y0 = Y[o[0]], x1 = X[o[1]], y1 = Y[o[1]], x2 = X[o[2]],
                     y2 = Y[o[2]];
  // Which side the middle corner lies on; none: no area, no pixel centre inside.
  const std::int64_t side = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  if (side == 0) return;
  const std::int64_t top = std::max<std::int64_t>(y0, 0);
  const std::int64_t bottom = std::min<std::int64_t>(y2, height);  // rows top..bottom−1
  if (top >= bottom) return;
  // Rows above the middle corner lie between the long edge V0→V2 and V0→V1, the rest between
  // the long edge and V1→V2. side < 0: the short edges are on the left.
  Edge longEdge(x0, y0, x2, y2, top);
  const bool shortLeft = side < 0;
  const std::int64_t split = std::max(top, std::min<std::int64_t>(y1, bottom));
  const auto rows = [&](Edge& shortEdge, std::int64_t from, std::int64_t to) {
    for (std::int64_t y = from; y < to; ++y) {
      std::int64_t xs = shortLeft ? shortEdge.column : longEdge.column;
      std::int64_t xe = shortLeft ? longEdge.column : shortEdge.column;  // first pixel past
      shortEdge.step();
      longEdge.step();
      xs = std::max<std::int64_t>(xs, 0);
      xe = std::min<std::int64_t>(xe, width);
      if (xs < xe && !span(y, xs, xe)) return false;
    }
    return true;
  };
  if (top < split) {
    Edge upper(x0, y0, x1, y1, top);
    if (!rows(upper, top, split)) return;
  }
  if (split < bottom) {
    Edge lower(x1, y1, x2, y2, split);
    rows(lower, split, bottom);
  }
}

// Where and how a span is drawn: the picture, its depth buffer and the material in use.
struct SpanTarget {
  std::uint32_t* pixels = nullptr;
  float* depth = nullptr;
  const Texel* texels = nullptr;
  int tw = 1, th = 1;
  float specR = 0, specG = 0, specB = 0;
  bool opaque = true;
  float alpha = 1;
  std::uint32_t flat = 0;
};

// The pixels first..last−1 of one row; start and step hold 1/z (then, smooth, the colour, u, v
// and specular) at the first pixel and their change per pixel. The target is read before the
// first pixel is written.
template <bool Smooth>
[[gnu::always_inline]] inline void drawSpan(const SpanTarget& t, std::size_t first,
                                            std::size_t last, const float* start,
                                            const float* step) {
  std::uint32_t* const pixels = t.pixels;
  float* const depth = t.depth;
  float w = start[0];
  const float dw = step[0];
  if constexpr (!Smooth) {
    const std::uint32_t colour = t.flat;
    for (std::size_t i = first; i < last; ++i) {
      if (depth[i] < w) {
        depth[i] = w;
        pixels[i] = colour;
      }
      w += dw;
    }
  } else {
    const Texel* const texels = t.texels;
    const int tw = t.tw, th = t.th;
    const float specR = t.specR, specG = t.specG, specB = t.specB, materialAlpha = t.alpha;
    const bool opaque = t.opaque;
    float r = start[1], g = start[2], bl = start[3], u = start[4], tv = start[5], s = start[6];
    const float dr = step[1], dg = step[2], db = step[3], du = step[4], dv = step[5], ds = step[6];
    for (std::size_t i = first; i < last; ++i) {
      if (depth[i] < w) {
        const int tx = wrapTexel(u, tw);
        const int ty = wrapTexel(tv, th);
        const Texel tex = texels[static_cast<std::size_t>(tx) * th + ty];
        const float keep = 1 - s;
        const float vr = std::min(tex.r * r * keep + s * specR, 255.0f);
        const float vg = std::min(tex.g * g * keep + s * specG, 255.0f);
        const float vb = std::min(tex.b * bl * keep + s * specB, 255.0f);
        if (opaque && tex.a == 255) {
          depth[i] = w;
          pixels[i] = 0xFF000000u | (lowChannel(vr) << 16) | (lowChannel(vg) << 8) | lowChannel(vb);
        } else {
          const float k = tex.a * materialAlpha * (1.0f / 255), l = 1 - k;
          const std::uint32_t present = pixels[i];
          const float pr = static_cast<float>((present >> 16) & 0xFFu),
                      pg = static_cast<float>((present >> 8) & 0xFFu),
                      pb = static_cast<float>(present & 0xFFu);
          pixels[i] = packPixel(pr * l + vr * k, pg * l + vg * k, pb * l + vb * k);
        }
      }
      w += dw;
      r += dr;
      g += dg;
      bl += db;
      u += du;
      tv += dv;
      s += ds;
    }
  }
}

}  // namespace

void SoftwareRenderer::FillPolygon() {
  const std::size_t n = clipBuffer.size();
  if (n < 3) return;
  std::int64_t X[3], Y[3];
  // The corners are whole pixels (ProjectPolygon), well inside the range of an int.
  const auto corner = [&](int i, std::size_t j) {
    X[i] = static_cast<std::int64_t>(clipBuffer[j].position.x);
    Y[i] = static_cast<std::int64_t>(clipBuffer[j].position.y);
  };
  if (settings.renderMode == RenderMode::Smooth) {
    const double tw = texture->width - 1, th = texture->height - 1;
    for (vectd& v : clipBuffer) {
      v.uv.u = static_cast<float>(v.uv.u * tw);
      v.uv.v = static_cast<float>((1 - double{v.uv.v}) * th);
    }
    for (std::size_t i = 0; i + 2 < n; ++i) {
      corner(0, 0);
      corner(1, i + 1);
      corner(2, i + 2);
      const vectd* const v[3] = {&clipBuffer[0], &clipBuffer[i + 1], &clipBuffer[i + 2]};
      fillTriangle<true>(X, Y, [&v](double(&q)[3][8]) {
        for (int k = 0; k < 3; ++k) {
          q[k][0] = 1.0 / v[k]->position.z;
          q[k][1] = v[k]->colour.x;
          q[k][2] = v[k]->colour.y;
          q[k][3] = v[k]->colour.z;
          q[k][4] = v[k]->uv.u;
          q[k][5] = v[k]->uv.v;
          q[k][6] = v[k]->specular;
          q[k][7] = 0;
        }
        return true;
      });
    }
  } else {
    for (std::size_t i = 0; i + 2 < n; ++i) {
      corner(0, 0);
      corner(1, i + 1);
      corner(2, i + 2);
      const vectd* const v[3] = {&clipBuffer[0], &clipBuffer[i + 1], &clipBuffer[i + 2]};
      fillTriangle<false>(X, Y, [&v](double(&q)[3][1]) {
        for (int k = 0; k < 3; ++k) q[k][0] = 1.0 / v[k]->position.z;
        return true;
      });
    }
  }
}

template <bool Smooth>
void SoftwareRenderer::fillFace(const Frame& frame, std::size_t face, const int* index,
                                std::size_t n) {
  constexpr int N = Smooth ? 8 : 1;
  bool prepared = false;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const std::size_t fan[3] = {0, i, i + 1};
    std::int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
      const ScreenPoint& p = owner().screen_[static_cast<std::size_t>(index[fan[k]])];
      X[k] = p.x;
      Y[k] = p.y;
    }
    // A triangle without area has no pixel (the rounding to whole pixels leaves many).
    if ((X[1] - X[0]) * (Y[2] - Y[0]) == (X[2] - X[0]) * (Y[1] - Y[0])) continue;
    const bool drawn = fillTriangle<Smooth>(X, Y, [&](double(&q)[3][N]) {
      // Most small faces of a big model cover no pixel: they are never lit.
      if (!prepared) {
        if (!prepareCorners(frame, face, index, n)) return false;
        prepared = true;
      }
      CornerValues(q, corners_.data(), fan);
      return true;
    });
    if (!drawn) return;  // damaged corners: the face is skipped
  }
}

template <bool Smooth>
void SoftwareRenderer::fillFaces(const Frame& frame, int slot, bool cullable) {
  const std::size_t faces = frame.faces.size(), vertexCount = screen_.size();
  const ScreenPoint* const screen = screen_.data();
  for (std::size_t f = 0; f < faces; ++f) {
    if (FaceSlot(frame.materialList, f) != slot) continue;
    const IndexList& corners = frame.faces[f].indices;
    if (corners.size() != 3) {
      drawFace(frame, static_cast<int>(f), cullable);
      continue;
    }
    const int* index = corners.data();
    const auto i0 = static_cast<std::size_t>(static_cast<unsigned>(index[0]));
    const auto i1 = static_cast<std::size_t>(static_cast<unsigned>(index[1]));
    const auto i2 = static_cast<std::size_t>(static_cast<unsigned>(index[2]));
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;  // damaged
    const ScreenPoint &p0 = screen[i0], &p1 = screen[i1], &p2 = screen[i2];
    if ((p0.outside | p1.outside | p2.outside) != 0) {
      drawFace(frame, static_cast<int>(f), cullable);  // to be clipped
      continue;
    }
    // As drawFace: the winding of whole pixels, exact in integers; no area, no pixel.
    const std::int64_t cross =
        std::int64_t{p0.x - p1.x} * (p2.y - p1.y) - std::int64_t{p2.x - p1.x} * (p0.y - p1.y);
    if ((cullable && cross < cullThreshold) || cross == 0) continue;
    fillPlainTriangle<Smooth>(frame, f, index, p0, p1, p2);
  }
}

template <bool Smooth>
void SoftwareRenderer::fillPlainTriangle(const Frame& frame, std::size_t f, const int* index,
                                         const ScreenPoint& p0, const ScreenPoint& p1,
                                         const ScreenPoint& p2) {
  const std::int64_t X[3] = {p0.x, p1.x, p2.x}, Y[3] = {p0.y, p1.y, p2.y};
  fillTriangle<Smooth>(X, Y, [&](double(&q)[3][Smooth ? 8 : 1]) {
    if (!prepareCorners(frame, f, index, 3)) return false;
    static constexpr std::size_t kCorners[3] = {0, 1, 2};
    CornerValues(q, corners_.data(), kCorners);
    return true;
  });
}

template <class Place>
bool SoftwareRenderer::binFaces(const Frame& frame, int slot, std::size_t threads,
                                std::size_t bands, Place&& place) {
  const std::size_t faces = frame.faces.size();
  const std::int64_t height = image.height();
  // The faces in shares that the threads take in turn, each share's bins in order.
  const std::size_t shares = std::min(threads * kSharesPerThread, std::max<std::size_t>(faces, 1));
  std::atomic<bool> failed{false};
  try {
    bins_.resize(shares);
    for (auto& share : bins_) {
      share.resize(bands);
      for (auto& bin : share) bin.clear();
    }
    bandOfRow_.resize(static_cast<std::size_t>(height));
    for (std::size_t k = 0; k < bands; ++k) {
      std::fill(bandOfRow_.begin() + BandStart(image.height(), bands, k),
                bandOfRow_.begin() + BandStart(image.height(), bands, k + 1),
                static_cast<std::uint16_t>(k));
    }
    makeHelpers(threads);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::uint16_t* const bandOf = bandOfRow_.data();
  ForEachPart(shares, threads, [&](std::size_t, std::size_t s) {
    std::vector<std::vector<std::uint32_t>>& bins = bins_[s];
    const std::size_t begin = faces / shares * s,
                      end = s + 1 < shares ? faces / shares * (s + 1) : faces;
    try {
      for (std::size_t f = begin; f < end; ++f) {
        if (FaceSlot(frame.materialList, f) != slot) continue;
        const FacePlace at = place(f);
        if (at.kind == FacePlace::kWhole) {
          for (auto& bin : bins) bin.push_back(static_cast<std::uint32_t>(f) | kWholeFace);
          continue;
        }
        const std::int64_t top = std::max<std::int64_t>(at.top, 0);
        const std::int64_t bottom = std::min(at.bottom, height);
        if (at.kind == FacePlace::kSkip || top >= bottom) continue;
        const std::size_t last = bandOf[bottom - 1];
        for (std::size_t k = bandOf[top]; k <= last; ++k)
          bins[k].push_back(static_cast<std::uint32_t>(f));
      }
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  });
  return !failed;
}

template <bool Smooth>
void SoftwareRenderer::fillFacesInBands(const Frame& frame, int slot, bool cullable,
                                        std::size_t threads, std::size_t bands) {
  const std::size_t vertexCount = screen_.size();
  const ScreenPoint* const screen = screen_.data();
  // First each face goes to the bands whose rows it covers; the tests that drop a face are made
  // here once, as fillFaces makes them.
  const bool binned = binFaces(frame, slot, threads, bands, [&](std::size_t f) {
    const IndexList& corners = frame.faces[f].indices;
    if (corners.size() != 3) return FacePlace{FacePlace::kWhole};
    const int* index = corners.data();
    const auto i0 = static_cast<std::size_t>(static_cast<unsigned>(index[0]));
    const auto i1 = static_cast<std::size_t>(static_cast<unsigned>(index[1]));
    const auto i2 = static_cast<std::size_t>(static_cast<unsigned>(index[2]));
    if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) return FacePlace{};
    const ScreenPoint &p0 = screen[i0], &p1 = screen[i1], &p2 = screen[i2];
    if ((p0.outside | p1.outside | p2.outside) != 0) return FacePlace{FacePlace::kWhole};
    const std::int64_t cross =
        std::int64_t{p0.x - p1.x} * (p2.y - p1.y) - std::int64_t{p2.x - p1.x} * (p0.y - p1.y);
    if ((cullable && cross < cullThreshold) || cross == 0) return FacePlace{};
    // Rows top..bottom−1, as WalkTriangle takes them.
    return FacePlace{FacePlace::kRows, std::min({p0.y, p1.y, p2.y}), std::max({p0.y, p1.y, p2.y})};
  });
  if (!binned) {  // no room for the bins: all on this thread, as it would be for a small mesh
    fillFaces<Smooth>(frame, slot, cullable);
    return;
  }
  // Then each band is filled by the renderer of the thread that takes it.
  inBands(
      threads, bands,
      [&](SoftwareRenderer& band) {
        if (&band != this) band.startLitCache(frame.worldNormals.size());
      },
      [&](SoftwareRenderer& band, std::size_t k) { band.fillBand<Smooth>(frame, cullable, k); });
}

void SoftwareRenderer::wireFacesInBands(const Frame& frame, int slot, std::size_t threads,
                                        std::size_t bands) {
  if (!binFaces(frame, slot, threads, bands,
                [&](std::size_t f) { return outlinePlace(frame, f); })) {
    wireFaces(frame, slot);  // no room for the bins
    return;
  }
  inBands(
      threads, bands, [](SoftwareRenderer&) {},
      [&](SoftwareRenderer& band, std::size_t k) {
        band.ClearPendingRows();
        Canvas canvas(owner().image, band.bandTop_, band.bandBottom_);
        canvas.penColor = settings.WireColor(selectState);
        band.drawnEdges_.Reset(3 * frame.faces.size());
        for (const auto& share : bins_) {
          for (const std::uint32_t entry : share[k]) {
            const std::size_t f = entry & ~kWholeFace;
            if ((entry & kWholeFace) != 0) {
              band.drawFace(frame, static_cast<int>(f), false);
            } else {
              canvas.Outline(screen_.data(), frame.faces[f].indices.data(),
                             frame.faces[f].indices.size(), band.drawnEdges_);
            }
          }
        }
      });
}

template <bool Smooth>
void SoftwareRenderer::fillBand(const Frame& frame, bool cullable, std::size_t band) {
  const ScreenPoint* const screen = owner().screen_.data();
  // A band's faces lie scattered over the mesh: the index lists of the faces a few entries on
  // are fetched ahead while this one is drawn, and, half as far on, what those lists point at.
  constexpr std::size_t kAhead = 8;
  const FaceP* const faces = frame.faces.data();
  const FaceP* const normalFaces = frame.normals.faceNormalIndices.data();
  const FaceP* const uvFaces =
      frame.hasTextureCoords ? frame.textureCoords.textureFaces.data() : nullptr;
  const std::size_t normalCount = frame.normals.faceNormalIndices.size();
  const std::size_t uvCount = uvFaces != nullptr ? frame.textureCoords.textureFaces.size() : 0;
  const std::size_t litCount = litCache_.size();
  for (const auto& share : owner().bins_) {
    const std::vector<std::uint32_t>& bin = share[band];
    for (std::size_t i = 0; i < bin.size(); ++i) {
      if (i + kAhead < bin.size()) {
        const std::size_t next = bin[i + kAhead] & ~kWholeFace;
        __builtin_prefetch(faces + next);
        if (next < normalCount) __builtin_prefetch(normalFaces + next);
        if (next < uvCount) __builtin_prefetch(uvFaces + next);
      }
      if (const std::size_t soon = i + kAhead / 2; soon < bin.size()) {
        const std::uint32_t soonEntry = bin[soon];
        const std::size_t next = soonEntry & ~kWholeFace;
        if ((soonEntry & kWholeFace) == 0) {  // a binned triangle: its corners are checked
          const int* index = faces[next].indices.data();
          for (int k = 0; k < 3; ++k) __builtin_prefetch(screen + index[k]);
        }
        if (next < normalCount && normalFaces[next].indices.size() >= 3) {
          const int* normalIndex = normalFaces[next].indices.data();
          for (int k = 0; k < 3; ++k) {
            const auto key = static_cast<std::size_t>(static_cast<unsigned>(normalIndex[k]));
            if (key < litCount) __builtin_prefetch(litCache_.data() + key);
          }
        }
      }
      const std::uint32_t entry = bin[i];
      const std::size_t f = entry & ~kWholeFace;
      if ((entry & kWholeFace) != 0) {
        drawFace(frame, static_cast<int>(f), cullable);
        continue;
      }
      const int* index = frame.faces[f].indices.data();
      fillPlainTriangle<Smooth>(frame, f, index, screen[static_cast<std::size_t>(index[0])],
                                screen[static_cast<std::size_t>(index[1])],
                                screen[static_cast<std::size_t>(index[2])]);
    }
  }
}

template void SoftwareRenderer::fillFacesInBands<true>(const Frame&, int, bool, std::size_t,
                                                       std::size_t);
template void SoftwareRenderer::fillFacesInBands<false>(const Frame&, int, bool, std::size_t,
                                                        std::size_t);
template void SoftwareRenderer::fillFaces<true>(const Frame&, int, bool);
template void SoftwareRenderer::fillFaces<false>(const Frame&, int, bool);
template void SoftwareRenderer::fillFace<true>(const Frame&, std::size_t, const int*, std::size_t);
template void SoftwareRenderer::fillFace<false>(const Frame&, std::size_t, const int*, std::size_t);

template <bool Smooth, class Load>
bool SoftwareRenderer::fillTriangle(const std::int64_t X[3], const std::int64_t Y[3], Load&& load) {
  constexpr int N = Smooth ? 8 : 1;
  SpanTarget target;
  Planes<N> planes;
  bool planesSet = false;
  bool loaded = true;
  SoftwareRenderer& picture = owner();
  // A band draws only its rows, with the planes of the whole triangle: they are set on its first
  // row with pixels and followed from there row by row, as on one thread.
  if (std::max({Y[0], Y[1], Y[2]}) <= bandTop_ || std::min({Y[0], Y[1], Y[2]}) >= bandBottom_) {
    return true;
  }
  const std::size_t rowStride = static_cast<std::size_t>(picture.stride);
  WalkTriangle(X, Y, picture.image.width(), picture.image.height(),
               [&](std::int64_t y, std::int64_t xs, std::int64_t xe) {
                 if (y >= bandBottom_) return false;
                 // Most small triangles of a big model cover no pixel at all.
                 if (planesSet) {
                   if (y < bandTop_) return true;
                   planes.moveTo(y);
                 } else {
                   double q[3][N];
                   if (!load(q)) {
                     loaded = false;
                     return false;
                   }
                   target.pixels = picture.image.data();
                   target.depth = picture.depthBuffer.data();
                   if constexpr (Smooth) {
                     target.texels = texture->texels.data();
                     target.tw = texture->width;
                     target.th = texture->height;
                     target.specR = specular.x * 255;
                     target.specG = specular.y * 255;
                     target.specB = specular.z * 255;
                   }
                   target.opaque = alpha == 1.0f;
                   target.alpha = alpha;
                   target.flat = flatPixel_;
                   planes.set(q, X, Y, y, target.tw, target.th);
                   planesSet = true;
                   if (y < bandTop_) return true;
                 }
                 PrepareRow(static_cast<std::size_t>(y));
                 const std::size_t rowBase = static_cast<std::size_t>(y) * rowStride;
                 float start[N];
                 for (int k = 0; k < N; ++k) start[k] = planes.at(k, xs);
                 drawSpan<Smooth>(target, rowBase + static_cast<std::size_t>(xs),
                                  rowBase + static_cast<std::size_t>(xe), start, planes.dx);
                 return true;
               });
  return loaded;
}

bool CoversPixel(const std::int64_t X[3], const std::int64_t Y[3], int width, int height) {
  bool any = false;
  WalkTriangle(X, Y, width, height, [&any](std::int64_t, std::int64_t, std::int64_t) {
    any = true;
    return false;
  });
  return any;
}

}  // namespace cme
