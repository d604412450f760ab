/*
 * Builds the matrices that take points from a frame's space to the camera's. ViewMatrix turns
 * three angles and a distance into the view, and EyeMatrix joins it to a frame's world matrix
 * through MatrixMatrix. Products are formed in double and rounded to float once per element.
 */
#include "core/base/view_math.h"

#include <cmath>

namespace cme {

FrameTransformMatrix MatrixMatrix(const FrameTransformMatrix& a, const FrameTransformMatrix& b) {
  FrameTransformMatrix r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      double s = 0;
      // Row of `a` times column of `b`, so `a` acts on a row vector first.
      for (int k = 0; k < 4; ++k) s += double{a.m[row * 4 + k]} * b.m[k * 4 + col];
      r.m[row * 4 + col] = static_cast<float>(s);
    }
  }
  return r;
}

Vector Normalize(const Vector& v) {
  double len = std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z);
  float l = static_cast<float>(len);
  // Tested after narrowing, so a length too small for a float also avoids the division by zero.
  if (l == 0) l = 0.000001f;
  return {v.x / l, v.y / l, v.z / l};
}

FrameTransformMatrix ViewMatrix(float angleX, float angleY, float angleZ, float cameraDistance,
                                int graphicsInterface) {
  float a = angleX, b = angleY, c = angleZ, t = cameraDistance;
  if (graphicsInterface == kOpenGLInterface) {
    const float twoPi = kPi * 2.0f;
    a = twoPi - angleX;
    c = twoPi - angleZ;
    // Half a turn is added and kept within one turn: 0 becomes pi, 1.5 pi becomes 0.5 pi.
    b = (angleY + kPi <= twoPi) ? angleY + kPi : angleY - kPi;
    t = -cameraDistance;
  }
  const auto f = [](double v) { return static_cast<float>(v); };
  const float sa = f(std::sin(double{a})), ca = f(std::cos(double{a}));
  const float sb = f(std::sin(double{b})), cb = f(std::cos(double{b}));
  const float sc = f(std::sin(double{c})), cc = f(std::cos(double{c}));
  FrameTransformMatrix m;
  const double SA = sa, CA = ca, SB = sb, CB = cb, SC = sc, CC = cc;
  m.m[0] = f(CB * CC);
  m.m[1] = f(SA * SB * CC - CA * SC);
  m.m[2] = f(CA * SB * CC + SA * SC);
  m.m[3] = 0;
  m.m[4] = f(CB * SC);
  m.m[5] = f(SA * SB * SC + CA * CC);
  m.m[6] = f(CA * SB * SC - SA * CC);
  m.m[7] = 0;
  m.m[8] = -sb;
  m.m[9] = f(SA * CB);
  m.m[10] = f(CA * CB);
  m.m[11] = 0;
  m.m[12] = 0;
  m.m[13] = 0;
  m.m[14] = t;
  m.m[15] = 1;
  return m;
}

FrameTransformMatrix EyeMatrix(const FrameTransformMatrix& world, const Vector& cameraCenter,
                               const FrameTransformMatrix& view) {
  FrameTransformMatrix w = world;
  // Shifting the translation row moves the frame after its own world transform and before the view
  // rotates it.
  w.m[12] += cameraCenter.x;
  w.m[13] += cameraCenter.y;
  w.m[14] += cameraCenter.z;
  return MatrixMatrix(w, view);
}

}  // namespace cme
