/*
 * Derives normals from polygon corners through one shared edge sum, which the face functions
 * return normalised or raw. The vertex function adds up unit face normals per vertex and
 * normalises the total. Sums run in double and are narrowed to float only on output.
 */
#include "core/render/view3d/drawing_normals.h"

#include <cmath>

namespace cme {

namespace {

// The area vector of the face: twice its area long, along its normal; zero for a face of no area.
void NewellSum(const Frame& frame, std::size_t f, double& x, double& y, double& z) {
  x = y = z = 0;
  const IndexList& corners = frame.faces[f].indices;
  const std::size_t count = frame.vertices.size();
  const Vector* first = nullptr;
  const Vector* previous = nullptr;
  const auto add = [&](const Vector& a, const Vector& b) {
    // Each edge adds to all three components. For the square (0,0,0), (1,0,0), (1,1,0), (0,1,0)
    // only the third edge counts, z += (1 - 0) * (1 + 1) = 2, twice the area of 1.
    x += (double{a.y} - b.y) * (double{a.z} + b.z);
    y += (double{a.z} - b.z) * (double{a.x} + b.x);
    z += (double{a.x} - b.x) * (double{a.y} + b.y);
  };
  for (int v : corners) {
    if (v < 0 || static_cast<std::size_t>(v) >= count) continue;
    const Vector& p = frame.vertices[static_cast<std::size_t>(v)];
    if (previous) add(*previous, p);
    if (!first) first = &p;
    previous = &p;
  }
  // The closing edge, without which the sum would depend on the starting corner. A single valid
  // corner meets itself here and adds zero.
  if (previous) add(*previous, *first);
}

}  // namespace

Vector FaceNormal(const Frame& frame, std::size_t f) {
  double x, y, z;
  NewellSum(frame, f, x, y, z);
  const double length = std::sqrt(x * x + y * y + z * z);
  // Written as a negation so that a NaN length takes the fallback too.
  if (!(length > 0)) return {0, 0, 1};
  return {static_cast<float>(x / length), static_cast<float>(y / length),
          static_cast<float>(z / length)};
}

Vector FaceAreaVector(const Frame& frame, std::size_t f) {
  double x, y, z;
  NewellSum(frame, f, x, y, z);
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void VertexNormals(const Frame& frame, std::vector<Vector>& out) {
  const std::size_t count = frame.vertices.size();
  std::vector<double> sum(count * 3, 0.0);
  for (std::size_t f = 0; f < frame.faces.size(); ++f) {
    double x, y, z;
    NewellSum(frame, f, x, y, z);
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0)) continue;
    // Scaling to unit length first gives a small face the same weight as a large one.
    x /= length, y /= length, z /= length;
    for (int v : frame.faces[f].indices) {
      if (v < 0 || static_cast<std::size_t>(v) >= count) continue;
      double* s = &sum[static_cast<std::size_t>(v) * 3];
      s[0] += x, s[1] += y, s[2] += z;
    }
  }
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double* s = &sum[i * 3];
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    out[i] = length > 0
                 ? Vector{static_cast<float>(s[0] / length), static_cast<float>(s[1] / length),
                          static_cast<float>(s[2] / length)}
                 : Vector{0, 0, 1};
  }
}

}  // namespace cme
