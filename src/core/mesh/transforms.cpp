/*
 * Applies a matrix to a mesh's vertices, normals and, where asked, winding, then refreshes what is
 * derived from them. Scaling and mirroring only build the matrix and ask for the front to be kept;
 * baking a frame's own matrix does not. The whole-model versions walk the tree and change meshes
 * and frame matrices together, so that both still fit each other.
 */
#include "core/mesh/transforms.h"

#include <cmath>
#include <vector>

#include "core/base/view_math.h"
#include "core/mesh/mesh_lists.h"

namespace cme {

namespace {

// The match is exact: a matrix off by a rounding error still counts as a transform.
bool isIdentity(const FrameTransformMatrix& m) { return m == FrameTransformMatrix{}; }

FrameTransformMatrix scaling(float x, float y, float z) {
  FrameTransformMatrix m;
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
  return m;
}

FrameTransformMatrix mirror(Axis axis) {
  return scaling(axis == Axis::X ? -1.0f : 1.0f, axis == Axis::Y ? -1.0f : 1.0f,
                 axis == Axis::Z ? -1.0f : 1.0f);
}

// Every frame of the tree, parents before children.
template <class F>
void eachFrame(Frame& root, F&& visit) {
  // The stack holds pointers to children, so `visit` must not add or remove frames. Pushing in
  // reverse makes siblings come out in list order.
  std::vector<Frame*> stack{&root};
  while (!stack.empty()) {
    Frame* f = stack.back();
    stack.pop_back();
    visit(*f);
    for (auto it = f->children.rbegin(); it != f->children.rend(); ++it) stack.push_back(&*it);
  }
}

}  // namespace

bool TransformMesh(Frame& frame, const FrameTransformMatrix& m, bool keepFront) {
  if (isIdentity(m)) return false;
  for (Vector& v : frame.vertices) v = VectorMatrix(v, m);
  // The normal matrix is the inverse transpose of the linear part: its cofactors, up to the
  // determinant's size, which normalising takes away, and its sign, which is kept.
  const double a = m.m[0], b = m.m[1], c = m.m[2];
  const double d = m.m[4], e = m.m[5], f = m.m[6];
  const double g = m.m[8], h = m.m[9], i = m.m[10];
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  const double s = det < 0 ? -1.0 : 1.0;
  // Scaling x by 2 gives the diagonal 1, 2, 2: a normal (0.707, 0.707, 0) becomes (0.707, 1.414,
  // 0), then (0.447, 0.894, 0) once normalised. Mirroring x gives -1, 1, 1, since s undoes the
  // negative determinant.
  const double n[9] = {s * (e * i - f * h), s * (f * g - d * i), s * (d * h - e * g),
                       s * (c * h - b * i), s * (a * i - c * g), s * (b * g - a * h),
                       s * (b * f - c * e), s * (c * d - a * f), s * (a * e - b * d)};
  // The row vector times the cofactor matrix (n[3k + j] is the cofactor of row k, column j).
  const auto turn = [&](Vector& v) {
    const double x = v.x, y = v.y, z = v.z;
    const double ox = x * n[0] + y * n[3] + z * n[6];
    const double oy = x * n[1] + y * n[4] + z * n[7];
    const double oz = x * n[2] + y * n[5] + z * n[8];
    const double length = std::sqrt(ox * ox + oy * oy + oz * oz);
    // A normal that comes out with no length, as a zero normal does, becomes zero instead of being
    // divided by 0.
    v = length > 0 ? Vector{static_cast<float>(ox / length), static_cast<float>(oy / length),
                            static_cast<float>(oz / length)}
                   : Vector{};
  };
  for (Vector& v : frame.normals.normals) turn(v);
  if (det < 0 && keepFront) {
    for (std::size_t face = 0; face < frame.faces.size(); ++face) ReverseFace(frame, face);
  }
  RefreshDerived(frame);
  return true;
}

bool ApplyFrameTransform(Frame& frame) {
  const FrameTransformMatrix m = frame.frameMatrix;
  if (isIdentity(m)) return false;
  if (frame.hasMesh) TransformMesh(frame, m, false);
  // The child's matrix acts first. A child moved by 1 under a frame that scales by 2 ends up moved
  // by 2 and scaled by 2. Deeper frames get the change through their parents.
  for (Frame& child : frame.children) child.frameMatrix = MatrixMatrix(child.frameMatrix, m);
  frame.frameMatrix = FrameTransformMatrix{};
  return true;
}

bool ScaleMesh(Frame& frame, float factor) {
  // A negative factor has a negative determinant, so it reverses the faces as well.
  return TransformMesh(frame, scaling(factor, factor, factor), true);
}

void MirrorMesh(Frame& frame, Axis axis) { TransformMesh(frame, mirror(axis), true); }

void ScaleModel(Frame& root, float factor) {
  eachFrame(root, [&](Frame& f) {
    if (f.hasMesh) ScaleMesh(f, factor);
    // Cells 12 to 14 are the translation. The linear part can stay, since a uniform scale passes
    // through it: a point at 1 moved by 3 lands on 4, and with factor 2 on 2 + 6 = 8.
    for (int k = 12; k < 15; ++k) f.frameMatrix.m[k] *= factor;
  });
}

void MirrorModel(Frame& root, Axis axis) {
  const FrameTransformMatrix d = mirror(axis);
  eachFrame(root, [&](Frame& f) {
    if (f.hasMesh) MirrorMesh(f, axis);
    // The mirror is its own inverse, so the inner pairs cancel down the tree and one mirror is
    // left at the world's end.
    f.frameMatrix = MatrixMatrix(MatrixMatrix(d, f.frameMatrix), d);
  });
}

}  // namespace cme
