/*
 * Computes data that follows from a frame's mesh, then uses it to place the views. Nonfiledata()
 * fills in face normals and a bounding box for one frame; FitViewsToModel() merges those boxes
 * over the render list, so it needs them computed first. The merged box sets the 2D scale, the
 * shared centre and the camera distance, once per ViewState.
 */
#include "scene/derived.h"

#include <algorithm>

#include "render/math/view_math.h"
#include "scene/frame_cursor.h"

namespace cme {

void Nonfiledata(Frame& frame) {
  const auto& normals = frame.normals.normals;
  for (const FaceP& face : frame.normals.faceNormalIndices) {
    Vector sum;
    for (int i : face.indices) {
      // Bad indices are skipped, but the face still gets its entry below, which keeps the new
      // normals in step with faceNormalIndices.
      if (i < 0 || static_cast<std::size_t>(i) >= normals.size()) continue;
      sum.x += normals[static_cast<std::size_t>(i)].x;
      sum.y += normals[static_cast<std::size_t>(i)].y;
      sum.z += normals[static_cast<std::size_t>(i)].z;
    }
    frame.faceNormals.normals.push_back(Normalize(sum));
  }

  // The first valid vertex seeds both corners, so the box does not have to contain the origin.
  // Vertices that no face uses do not count, and without a valid index the bounds stay as they
  // were.
  bool first = true;
  for (const FaceP& face : frame.faces) {
    for (int i : face.indices) {
      if (i < 0 || static_cast<std::size_t>(i) >= frame.vertices.size()) continue;
      const Vector& v = frame.vertices[static_cast<std::size_t>(i)];
      if (first) {
        frame.boundsMin = frame.boundsMax = v;
        first = false;
        continue;
      }
      frame.boundsMin = {std::min(frame.boundsMin.x, v.x), std::min(frame.boundsMin.y, v.y),
                         std::min(frame.boundsMin.z, v.z)};
      frame.boundsMax = {std::max(frame.boundsMax.x, v.x), std::max(frame.boundsMax.y, v.y),
                         std::max(frame.boundsMax.z, v.z)};
    }
  }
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
    // A transform can mirror an axis: a scale of -1 turns x from 1..3 into -1..-3. Swapping makes
    // a the low corner again before the merge.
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
  // Keeps the smallest pixels-per-unit ratio, so the tightest view decides: 300 pixels for an
  // extent of 10 give 30, which beats 400 for 4 at 100. A flat axis is left out, as it would
  // divide by zero.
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
  // The centre is stored negated, as the offset that brings the model's middle to the origin: x
  // from 2 to 6 gives -4.
  view.TwoDCenter = view.cameraCenter = {-c.x, -c.y, -c.z};
  view.cameraDistance = std::max({e.x, e.y, e.z});
  view.ViewsFitted = true;
}

}  // namespace cme
