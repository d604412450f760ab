#include "core/scene/derived.h"

#include <algorithm>
#include <vector>

#include "core/base/parallel.h"
#include "core/base/view_math.h"
#include "core/scene/frame_cursor.h"

namespace cme {

namespace {

// One normalised normal per normal face of [from, to), written from `out` on.
void faceNormalsOf(const Frame& frame, std::size_t from, std::size_t to, Vector* out) {
  const auto& normals = frame.normals.normals;
  const auto& faces = frame.normals.faceNormalIndices;
  for (std::size_t f = from; f < to; ++f) {
    Vector sum;
    for (int i : faces[f].indices) {
      if (i < 0 || static_cast<std::size_t>(i) >= normals.size()) continue;
      const Vector& n = normals[static_cast<std::size_t>(i)];
      sum.x += n.x;
      sum.y += n.y;
      sum.z += n.z;
    }
    *out++ = Normalize(sum);
  }
}

void boundsOf(Frame& frame) {
  // The corners are gathered in locals: stores into the frame could alias the vertices, which
  // would keep the compiler from holding them in registers over millions of faces.
  const Vector* vertices = frame.vertices.data();
  const std::size_t count = frame.vertices.size();
  bool first = true;
  Vector lo, hi;
  for (const FaceP& face : frame.faces) {
    for (int i : face.indices) {
      if (i < 0 || static_cast<std::size_t>(i) >= count) continue;
      const Vector& v = vertices[i];
      if (first) {
        lo = hi = v;
        first = false;
        continue;
      }
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
  }
  if (!first) {
    frame.boundsMin = lo;
    frame.boundsMax = hi;
  }
}

}  // namespace

void Nonfiledata(Frame& frame) {
  auto& out = frame.faceNormals.normals;
  const std::size_t base = out.size();
  const std::size_t n = frame.normals.faceNormalIndices.size();
  out.resize(base + n);
  // Large meshes are worked on by several threads: the bounds on one (the order of the corners
  // decides them where a coordinate is not a number), the face normals, each on its own, in
  // ranges on the others.
  constexpr std::size_t kFacesPerThread = std::size_t{1} << 16;
  const std::size_t threads = ThreadsFor(n + frame.faces.size(), kFacesPerThread, 16);
  if (threads < 2) {
    faceNormalsOf(frame, 0, n, out.data() + base);
    boundsOf(frame);
    return;
  }
  const std::size_t ranges = threads - 1;
  OnThreads(threads, [&](std::size_t k) {
    if (k == ranges) {
      boundsOf(frame);
      return;
    }
    const std::size_t from = n / ranges * k, to = k + 1 < ranges ? n / ranges * (k + 1) : n;
    faceNormalsOf(frame, from, to, out.data() + base + from);
  });
}

void FitViewsToModel(Frame& root, const TwoDViewSizes& sizes, ViewState& view) {
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  Vector lo, hi;
  bool isRoot = true;
  do {
    const Frame& f = cursor.GetFramePtr();
    FrameTransformMatrix m = cursor.GetFrameMatrix();
    Vector a = VectorMatrix(f.boundsMin, m);
    Vector b = VectorMatrix(f.boundsMax, m);
    if (b.x < a.x) std::swap(a.x, b.x);
    if (b.y < a.y) std::swap(a.y, b.y);
    if (b.z < a.z) std::swap(a.z, b.z);
    if (isRoot) {
      lo = a;
      hi = b;
      isRoot = false;
    } else {
      lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
      hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
  } while (cursor.IncRenderList());

  const Vector e{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  if ((e.x == 0 && e.y == 0 && e.z == 0) || view.ViewsFitted) return;

  bool any = false;
  float scale = 0;
  auto consider = [&](float pixels, float extent) {
    if (extent == 0) return;
    float r = pixels / extent;
    if (!any || r < scale) scale = r;
    any = true;
  };
  consider(static_cast<float>(sizes.height[1]), e.z);  // XZ view's height
  consider(static_cast<float>(sizes.width[2]), e.z);   // ZY view's width
  consider(static_cast<float>(sizes.height[0]), e.y);  // XY view's height
  consider(static_cast<float>(sizes.width[0]), e.x);   // XY view's width
  // Views that have no size yet would give a zoom of 0, from which doubling never recovers:
  // leave the views unfitted so that the next fit, with real sizes, takes effect.
  if (!(scale > 0)) return;
  view.TwoDScale = scale;

  const Vector c{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
  view.TwoDCenter = view.cameraCenter = {-c.x, -c.y, -c.z};
  view.cameraDistance = std::max({e.x, e.y, e.z});
  view.ViewsFitted = true;
}

}  // namespace cme
