// The fit to a box and the preset directions of the 3D view.
#include "core/render/view3d/view_framing.h"

#include <algorithm>
#include <cmath>

#include "core/base/view_math.h"
#include "core/render/view3d/three_d_view.h"
#include "core/scene/frame_cursor.h"

namespace cme {

namespace {

void grow(WorldBox& box, const Vector& p) {
  if (box.empty) {
    box.lo = box.hi = p;
    box.empty = false;
    return;
  }
  box.lo = {std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z)};
  box.hi = {std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z)};
}

}  // namespace

WorldBox FramesBox(Frame& root, const Frame& top) {
  WorldBox meshes, origins;
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  int topDepth = -1;  // the depth of `top` once the walk reached it
  do {
    const Frame& f = cursor.GetFramePtr();
    if (topDepth >= 0 && cursor.depth <= topDepth) break;  // past the frames below `top`
    if (&f == &top) topDepth = cursor.depth;
    if (topDepth < 0) continue;
    const FrameTransformMatrix m = cursor.GetFrameMatrix();
    grow(origins, VectorMatrix({0, 0, 0}, m));
    if (!f.hasMesh || f.faces.empty()) continue;
    // Every corner of the frame's own box, as a turned frame's box is not two of its corners.
    for (int k = 0; k < 8; ++k) {
      grow(meshes, VectorMatrix({k & 1 ? f.boundsMax.x : f.boundsMin.x,
                                 k & 2 ? f.boundsMax.y : f.boundsMin.y,
                                 k & 4 ? f.boundsMax.z : f.boundsMin.z},
                                m));
    }
  } while (cursor.IncRenderList());
  return meshes.empty ? origins : meshes;
}

void FitViewsToBox(const WorldBox& box, const TwoDViewSizes& sizes, int width, int height,
                   ViewState& view) {
  if (box.empty) return;
  const Vector e{box.hi.x - box.lo.x, box.hi.y - box.lo.y, box.hi.z - box.lo.z};
  const Vector c{(box.lo.x + box.hi.x) * 0.5f, (box.lo.y + box.hi.y) * 0.5f,
                 (box.lo.z + box.hi.z) * 0.5f};
  view.TwoDCenter = view.cameraCenter = {-c.x, -c.y, -c.z};

  // The 2D views: x across the XY and XZ views, y up the XY and ZY views, z up the XZ view and
  // across the ZY view.
  float scale = 0;
  const auto consider = [&](int pixels, float extent) {
    if (extent <= 0 || pixels <= 1) return;
    const float r = kFitFill * static_cast<float>(pixels) / extent;
    if (scale == 0 || r < scale) scale = r;
  };
  consider(sizes.width[0], e.x);
  consider(sizes.width[1], e.x);
  consider(sizes.height[0], e.y);
  consider(sizes.height[2], e.y);
  consider(sizes.height[1], e.z);
  consider(sizes.width[2], e.z);
  // Within the Zoom tool's limits.
  if (scale > 0) view.TwoDScale = std::clamp(scale, 0.011f, 5000.0f);

  // The 3D view: the sphere around the box inside the narrower of its two angles of view.
  const double radius = 0.5 * std::sqrt(double{e.x} * e.x + double{e.y} * e.y + double{e.z} * e.z);
  if (radius <= 0) return;
  const double tanHalf = std::tan(double{kFieldOfView} * 0.5);
  const double aspect = height > 0 && width > 0 ? static_cast<double>(width) / height : 1.0;
  const double half = std::atan(tanHalf * kFitFill * std::min(aspect, 1.0));
  view.cameraDistance = static_cast<float>(radius / std::sin(half));
}

void ApplyViewPreset(ThreeDView& view, ViewPreset preset) {
  // The camera looks along (cos a sin b, -sin a, cos a cos b) for angleX a and angleY b.
  const float quarter = kPi / 2.0f;
  float a = 0, b = 0;
  switch (preset) {
    case ViewPreset::Front:  // along +z
      break;
    case ViewPreset::Back:  // along -z
      b = kPi;
      break;
    case ViewPreset::Right:  // from +x
      b = 3 * quarter;
      break;
    case ViewPreset::Left:  // from -x
      b = quarter;
      break;
    case ViewPreset::Top:  // down from +y
      a = quarter;
      break;
    case ViewPreset::Bottom:  // up from -y
      a = -quarter;
      break;
  }
  view.angleX = a;
  view.angleY = b;
  view.angleZ = 0;
}

}  // namespace cme
