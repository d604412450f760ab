// Polygon filling of the software renderer: a fan of triangles, each walked row by row between
// its long edge and its two short edges, every quantity stepped by constant increments per row
// and per pixel (linear in screen space). The increments are accumulated, not recomputed, and
// texture coordinates wrap in the running value, because that is what defines the pictures.
#include <algorithm>
#include <cmath>
#include <utility>

#include "render/software/software_renderer.h"

namespace cme {

namespace {

// Per-vertex quantities: x and z, then (smooth shading) red, green, blue, u, v and specular.
template <int N>
struct Attrs {
  float q[N];
};

template <int N>
Attrs<N> attrsOf(const vectd& v) {
  Attrs<N> a;
  a.q[0] = v.position.x;
  a.q[1] = v.position.z;
  if constexpr (N == 8) {
    a.q[2] = v.colour.x;
    a.q[3] = v.colour.y;
    a.q[4] = v.colour.z;
    a.q[5] = v.uv.u;
    a.q[6] = v.uv.v;
    a.q[7] = v.specular;
  }
  return a;
}

// The increment that takes `from` to `to` in `steps` steps (0 steps count as 1).
template <int N>
Attrs<N> stepOf(const Attrs<N>& from, const Attrs<N>& to, int steps) {
  const double count = steps == 0 ? 1 : steps;
  Attrs<N> r;
  for (int k = 0; k < N; ++k) r.q[k] = static_cast<float>((double{to.q[k]} - from.q[k]) / count);
  return r;
}

template <int N>
void advance(Attrs<N>& a, const Attrs<N>& step) {
  for (int k = 0; k < N; ++k) a.q[k] += step.q[k];
}

std::uint32_t packPixel(double r, double g, double b) {
  return 0xFF000000u | (PixelChannel(r) << 16) | (PixelChannel(g) << 8) | PixelChannel(b);
}

// Brings a running texel coordinate into 0..size−1 by whole turns, as repeated subtraction or
// addition of the size would; far-off values are first reduced with fmod, which gives the same
// result exactly (integer turns of a float below 2^24 are exact).
int wrapTexel(float& t, int size) {
  const float s = static_cast<float>(size);
  if (t >= 0 && t < s) return static_cast<int>(t);  // already inside: nothing to wrap
  if (!std::isfinite(t)) t = 0;
  if (std::fabs(t) > 64.0f * s) t = std::fmod(t, s);
  while (static_cast<int>(t) > size - 1) t -= s;
  while (static_cast<int>(t) < 0) t += s;
  return static_cast<int>(t);
}

}  // namespace

void SoftwareRenderer::FillPolygon() {
  const std::size_t n = clipBuffer.size();
  if (n < 3) return;
  if (renderMode == 2) {
    const double tw = texture->width - 1, th = texture->height - 1;
    for (vectd& v : clipBuffer) {
      v.uv.u = static_cast<float>(v.uv.u * tw);
      v.uv.v = static_cast<float>((1 - double{v.uv.v}) * th);
    }
    for (std::size_t i = 0; i + 2 < n; ++i) {
      fillTriangle<true>(clipBuffer[0], clipBuffer[i + 1], clipBuffer[i + 2]);
    }
  } else {
    for (std::size_t i = 0; i + 2 < n; ++i) {
      fillTriangle<false>(clipBuffer[0], clipBuffer[i + 1], clipBuffer[i + 2]);
    }
  }
}

template <bool Smooth>
void SoftwareRenderer::fillTriangle(const vectd& a, const vectd& b, const vectd& c) {
  constexpr int N = Smooth ? 8 : 2;
  const vectd* v0 = &a;
  const vectd* v1 = &b;
  const vectd* v2 = &c;
  if (v0->position.y > v1->position.y) std::swap(v0, v1);
  if (v0->position.y > v2->position.y) std::swap(v0, v2);
  if (v1->position.y > v2->position.y) std::swap(v1, v2);
  if (v0->position.y == v1->position.y && v1->position.x < v0->position.x) std::swap(v0, v1);

  const int y0 = cme::round(v0->position.y);
  const int y1 = cme::round(v1->position.y);
  const int y2 = cme::round(v2->position.y);
  const Attrs<N> a0 = attrsOf<N>(*v0), a1 = attrsOf<N>(*v1), a2 = attrsOf<N>(*v2);
  const Attrs<N> step02 = stepOf(a0, a2, y2 - y0);
  const Attrs<N> step01 = stepOf(a0, a1, y1 - y0);
  const Attrs<N> step12 = stepOf(a1, a2, y2 - y1);

  const int imageW = image.width(), imageH = image.height();
  std::uint32_t* pixels = image.data();
  float* depth = depthBuffer.data();
  const Texel* texels = nullptr;
  int tw = 1, th = 1;
  double specR = 0, specG = 0, specB = 0;
  if constexpr (Smooth) {
    texels = texture->texels.data();
    tw = texture->width;
    th = texture->height;
    specR = double{specular.x} * 255;
    specG = double{specular.y} * 255;
    specB = double{specular.z} * 255;
  }
  const bool opaque = alpha == 1.0f;
  const double materialAlpha = alpha;

  // The long edge V0→V2 and the short side: V0→V1 through V1's row, V1→V2 below it. A flat
  // top row runs from V0 to V1.
  Attrs<N> longEdge = a0;
  Attrs<N> shortEdge = y0 == y1 ? a1 : a0;
  for (int y = y0; y <= y2 && y < imageH; ++y) {
    if (y >= 0) {
      const bool longLeft = longEdge.q[0] <= shortEdge.q[0];
      const Attrs<N>& left = longLeft ? longEdge : shortEdge;
      const Attrs<N>& right = longLeft ? shortEdge : longEdge;
      int xs = cme::round(left.q[0]);
      int xe = cme::round(right.q[0]);
      // A span of one pixel never steps.
      const Attrs<N> step = xe > xs ? stepOf(left, right, xe - xs) : Attrs<N>{};
      Attrs<N> p = left;
      if (xs < 0) {
        // Only rounding can put a clipped polygon's pixel left of the image, by a pixel or so.
        const int skip = -xs;
        if (skip <= 64) {
          for (int k = 0; k < skip; ++k) advance(p, step);
        } else {
          for (int k = 1; k < N; ++k) p.q[k] += step.q[k] * static_cast<float>(skip);
        }
        xs = 0;
      }
      xe = std::min(xe, imageW - 1);
      const std::size_t rowBase = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      float z = p.q[1];
      const float dz = step.q[1];
      if constexpr (!Smooth) {
        const std::uint32_t colour = flatPixel_;
        for (int x = xs; x <= xe; ++x) {
          const std::size_t i = rowBase + static_cast<std::size_t>(x);
          if (depth[i] > z) {
            depth[i] = z;
            pixels[i] = colour;
          }
          z += dz;
        }
      } else {
        float r = p.q[2], g = p.q[3], bl = p.q[4], u = p.q[5], v = p.q[6], s = p.q[7];
        const float dr = step.q[2], dg = step.q[3], db = step.q[4], du = step.q[5], dv = step.q[6],
                    ds = step.q[7];
        for (int x = xs; x <= xe; ++x) {
          const std::size_t i = rowBase + static_cast<std::size_t>(x);
          if (depth[i] > z) {
            const int tx = wrapTexel(u, tw);
            const int ty = wrapTexel(v, th);
            const Texel& t = texels[static_cast<std::size_t>(tx) * th + ty];
            const double keep = 1 - double{s};
            double vr = t.r * double{r} * keep + s * specR;
            double vg = t.g * double{g} * keep + s * specG;
            double vb = t.b * double{bl} * keep + s * specB;
            vr = std::min(vr, 255.0);
            vg = std::min(vg, 255.0);
            vb = std::min(vb, 255.0);
            if (opaque && t.a == 255) {
              depth[i] = z;
              pixels[i] = packPixel(vr, vg, vb);
            } else {
              const double k = t.a * materialAlpha / 255;
              const std::uint32_t present = pixels[i];
              const double pr = (present >> 16) & 0xFFu, pg = (present >> 8) & 0xFFu,
                           pb = present & 0xFFu;
              pixels[i] =
                  packPixel(pr * (1 - k) + vr * k, pg * (1 - k) + vg * k, pb * (1 - k) + vb * k);
            }
          }
          z += dz;
          r += dr;
          g += dg;
          bl += db;
          u += du;
          v += dv;
          s += ds;
        }
      }
    }
    advance(longEdge, step02);
    if (y < y1) {
      advance(shortEdge, step01);
    } else if (y == y1) {
      shortEdge = a1;
      advance(shortEdge, step12);
    } else {
      advance(shortEdge, step12);
    }
  }
}

}  // namespace cme
