// The pick index: a median-split hierarchy of boxes over the world triangles, and the rays of the
// 3D and 2D views.
#include "core/render/pick/pick_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/view_math.h"
#include "core/render/plane2d/two_d_win_control.h"
#include "core/render/tools/two_d_tools.h"
#include "core/render/view3d/three_d_view.h"
#include "core/scene/frame_cursor.h"

namespace cme {

namespace {

constexpr std::uint32_t kLeafSize = 4;

float axisOf(const Vector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

Vector sub(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

void PickIndex::Clear() {
  vertices_.clear();
  triangles_.clear();
  nodes_.clear();
  frames_.clear();
}

void PickIndex::Build(Frame& root) {
  Clear();
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  do {
    Frame& frame = cursor.GetFramePtr();
    if (!frame.visibleA || !frame.visibleC || !frame.hasMesh || frame.faces.empty()) continue;
    const FrameTransformMatrix w = cursor.GetFrameMatrix();
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const std::size_t count = frame.vertices.size();
    for (const Vector& v : frame.vertices) vertices_.push_back(VectorMatrix(v, w));
    const auto entry = static_cast<std::uint32_t>(frames_.size());
    frames_.push_back({&frame, frame.renderBackwards});
    for (std::size_t f = 0; f < frame.faces.size(); ++f) {
      const IndexList& corners = frame.faces[f].indices;
      if (corners.size() < 3) continue;
      const bool inside = std::all_of(corners.begin(), corners.end(), [&](int i) {
        return i >= 0 && static_cast<std::size_t>(i) < count;
      });
      if (!inside) continue;
      const auto at = [&](std::size_t k) { return base + static_cast<std::uint32_t>(corners[k]); };
      for (std::size_t k = 1; k + 1 < corners.size(); ++k)
        triangles_.push_back({at(0), at(k), at(k + 1), entry, static_cast<std::uint32_t>(f)});
    }
  } while (cursor.IncRenderList());
  if (triangles_.empty()) return;

  // Centroids (times three) decide the splits; each node's box is that of its triangles.
  std::vector<Vector> centre(triangles_.size());
  for (std::size_t i = 0; i < triangles_.size(); ++i) {
    const Triangle& t = triangles_[i];
    const Vector &a = vertices_[t.a], &b = vertices_[t.b], &c = vertices_[t.c];
    centre[i] = {a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
  }
  std::vector<std::uint32_t> order(triangles_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);

  nodes_.reserve(2 * triangles_.size() / kLeafSize + 1);
  nodes_.push_back({{}, {}, 0, static_cast<std::uint32_t>(triangles_.size())});
  // Nodes still to be split; each holds order[first, first + count).
  std::vector<std::uint32_t> pending{0};
  while (!pending.empty()) {
    const std::uint32_t n = pending.back();
    pending.pop_back();
    const std::uint32_t first = nodes_[n].first, count = nodes_[n].count;
    float lo[3], hi[3], clo[3], chi[3];
    for (int k = 0; k < 3; ++k) {
      lo[k] = clo[k] = std::numeric_limits<float>::infinity();
      hi[k] = chi[k] = -std::numeric_limits<float>::infinity();
    }
    for (std::uint32_t i = first; i < first + count; ++i) {
      const Triangle& t = triangles_[order[i]];
      for (const std::uint32_t v : {t.a, t.b, t.c}) {
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], axisOf(vertices_[v], k));
          hi[k] = std::max(hi[k], axisOf(vertices_[v], k));
        }
      }
      for (int k = 0; k < 3; ++k) {
        clo[k] = std::min(clo[k], axisOf(centre[order[i]], k));
        chi[k] = std::max(chi[k], axisOf(centre[order[i]], k));
      }
    }
    std::copy(lo, lo + 3, nodes_[n].lo);
    std::copy(hi, hi + 3, nodes_[n].hi);
    if (count <= kLeafSize) continue;
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
    const std::uint32_t half = count / 2;
    auto begin = order.begin() + first;
    std::nth_element(begin, begin + half, begin + count, [&](std::uint32_t p, std::uint32_t q) {
      return axisOf(centre[p], axis) < axisOf(centre[q], axis);
    });
    const auto left = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back({{}, {}, first, half});
    nodes_.push_back({{}, {}, first + half, count - half});
    nodes_[n].first = left;
    nodes_[n].count = 0;
    pending.push_back(left);
    pending.push_back(left + 1);
  }
  // The leaves name their triangles in hierarchy order.
  std::vector<Triangle> sorted(triangles_.size());
  for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = triangles_[order[i]];
  triangles_ = std::move(sorted);
}

PickHit PickIndex::Cast(const PickRay& ray) const {
  PickHit best;
  if (nodes_.empty()) return best;
  const float inv[3] = {1.0f / ray.direction.x, 1.0f / ray.direction.y, 1.0f / ray.direction.z};
  const float origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  float limit = ray.tMax;
  // The entry of the ray into a node's box, or infinity when it misses within [tMin, limit].
  const auto enter = [&](const Node& node) {
    float t0 = ray.tMin, t1 = limit;
    for (int k = 0; k < 3; ++k) {
      float a = (node.lo[k] - origin[k]) * inv[k];
      float b = (node.hi[k] - origin[k]) * inv[k];
      if (a > b) std::swap(a, b);
      // A ray parallel to a slab gives NaN when its origin lies on a face of the box: inside.
      if (!std::isnan(a)) t0 = std::max(t0, a);
      if (!std::isnan(b)) t1 = std::min(t1, b);
    }
    return t0 <= t1 ? t0 : std::numeric_limits<float>::infinity();
  };
  std::vector<std::uint32_t> stack;
  stack.reserve(64);
  if (enter(nodes_[0]) != std::numeric_limits<float>::infinity()) stack.push_back(0);
  while (!stack.empty()) {
    const Node& node = nodes_[stack.back()];
    stack.pop_back();
    if (node.count == 0) {
      // The nearer child is searched first, so that the farther one is often cut off.
      const float tl = enter(nodes_[node.first]), tr = enter(nodes_[node.first + 1]);
      const float inf = std::numeric_limits<float>::infinity();
      if (tl <= tr) {
        if (tr != inf) stack.push_back(node.first + 1);
        if (tl != inf) stack.push_back(node.first);
      } else {
        if (tl != inf) stack.push_back(node.first);
        stack.push_back(node.first + 1);
      }
      continue;
    }
    for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
      const Triangle& tri = triangles_[i];
      const Vector& p0 = vertices_[tri.a];
      const Vector e1 = sub(vertices_[tri.b], p0), e2 = sub(vertices_[tri.c], p0);
      // The renderers draw a face whose (p0 - p1) x (p2 - p1) points away from the eye, which is
      // e1 x e2 pointing against the ray.
      const float facing = dot(cross(e1, e2), ray.direction);
      if (ray.frontOnly && facing > 0 && !frames_[tri.frame].twoSided) continue;
      const Vector p = cross(ray.direction, e2);
      const float det = dot(e1, p);
      if (det == 0 || !std::isfinite(det)) continue;
      const float invDet = 1.0f / det;
      const Vector s = sub(ray.origin, p0);
      const float u = dot(s, p) * invDet;
      if (u < 0 || u > 1) continue;
      const Vector q = cross(s, e1);
      const float v = dot(ray.direction, q) * invDet;
      if (v < 0 || u + v > 1) continue;
      const float t = dot(e2, q) * invDet;
      if (t < ray.tMin || t > limit || (best && t >= best.t)) continue;
      best.frame = frames_[tri.frame].frame;
      best.face = static_cast<int>(tri.face);
      best.t = t;
      limit = t;
    }
  }
  return best;
}

PickRay PixelRay(const ThreeDView& view, int X, int Y) {
  // The pixel's centre in eye space at depth 1. The software picture puts eye x to the left
  // and y upwards, looking along +z, with its corners rounded to whole pixels and a pixel taken
  // where its whole coordinates lie; OpenGL's looks along -z with x to the right, a pixel's
  // centre half a pixel into it.
  Vector eye;
  if (view.graphicsInterface == kOpenGLInterface) {
    const double px = X + 0.5, py = Y + 0.5;
    const double tanHalf = std::tan(double{kFieldOfView} * 0.5);
    const double aspect = static_cast<double>(view.width) / view.height;
    eye = {static_cast<float>((2 * px / view.width - 1) * tanHalf * aspect),
           static_cast<float>((1 - 2 * py / view.height) * tanHalf), -1.0f};
  } else {
    const double d = view.projScale;
    eye = {static_cast<float>((view.halfW - X) / d), static_cast<float>((view.halfH - Y) / d),
           1.0f};
  }
  // Eye = (world + cameraCenter)·V with V a rotation and a shift along eye z; V's rows are the
  // world axes in eye terms, so a world vector is the eye vector against each row.
  const FrameTransformMatrix v = view.ViewMatrix();
  const Vector centre = view.cameraCenter != nullptr ? *view.cameraCenter : Vector{};
  const auto row = [&](const Vector& e, int i) {
    return e.x * v.m[4 * i] + e.y * v.m[4 * i + 1] + e.z * v.m[4 * i + 2];
  };
  const Vector shift{0, 0, -v.m[14]};  // the eye's own place in eye space, less V's shift
  PickRay ray;
  ray.direction = {row(eye, 0), row(eye, 1), row(eye, 2)};
  ray.origin = {row(shift, 0) - centre.x, row(shift, 1) - centre.y, row(shift, 2) - centre.z};
  // With the direction's eye depth 1, t is the depth: the picture's near and far planes.
  ray.tMin = kNearPlane;
  ray.tMax = kFarPlane;
  ray.frontOnly = true;
  return ray;
}

PickRay PlaneRay(const TwoDWinControl& view, int X, int Y) {
  PickRay ray;
  ray.origin = WorldAtPixel(view, X, Y);
  ray.direction = view.plane == kPlaneXY   ? Vector{0, 0, 1}
                  : view.plane == kPlaneXZ ? Vector{0, -1, 0}
                                           : Vector{1, 0, 0};
  ray.tMin = -std::numeric_limits<float>::max();
  ray.tMax = std::numeric_limits<float>::max();
  ray.frontOnly = false;
  return ray;
}

}  // namespace cme
