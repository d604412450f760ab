// The matrix and vector kit of every view: 4x4 matrices stored row by row, points as row vectors
// (p·M, translation in m[12..14]), "A then B" is A·B. The layout goes to OpenGL unchanged.
// All values are stored as 32-bit floats; intermediates are computed in double.
#pragma once

#include <cstdint>

#include "core/base/vectors.h"

namespace cme {

// The single-precision pi every view uses (bit pattern 0x40490FDA).
inline constexpr float kPi = 3.1415925f;

// Projection constants the software and OpenGL renderers share.
inline constexpr double kFieldOfViewDegrees = 60.0;         // as OpenGL's perspective takes it
inline constexpr float kFieldOfView = kPi * (1.0f / 3.0f);  // the same in radians
inline constexpr float kNearPlane = 0.25f;
inline constexpr float kFarPlane = 5000.0f;

enum GraphicsInterface : int { kSoftwareInterface = 0, kOpenGLInterface = 1 };

FrameTransformMatrix MatrixMatrix(const FrameTransformMatrix& a, const FrameTransformMatrix& b);
// Inline: the renderers call these once per vertex.
inline Vector VectorMatrix(const Vector& p, const FrameTransformMatrix& m) {
  const double x = p.x, y = p.y, z = p.z;
  return {static_cast<float>(x * m.m[0] + y * m.m[4] + z * m.m[8] + m.m[12]),
          static_cast<float>(x * m.m[1] + y * m.m[5] + z * m.m[9] + m.m[13]),
          static_cast<float>(x * m.m[2] + y * m.m[6] + z * m.m[10] + m.m[14])};
}
inline Vector NormMatrix(const Vector& n, const FrameTransformMatrix& m) {
  const double x = n.x, y = n.y, z = n.z;
  return {static_cast<float>(x * m.m[0] + y * m.m[4] + z * m.m[8]),
          static_cast<float>(x * m.m[1] + y * m.m[5] + z * m.m[9]),
          static_cast<float>(x * m.m[2] + y * m.m[6] + z * m.m[10])};
}
inline float dotproduct(const Vector& a, const Vector& b) {
  return static_cast<float>(double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z);
}
// v divided by its length; the zero vector stays zero.
Vector Normalize(const Vector& v);

// Truncates toward zero, then adds one when the fraction is at least 0.5: halves round up for
// non-negative values, negative values truncate.
inline std::int32_t round(float x) {
  const auto t = static_cast<std::int32_t>(x);
  // Added as a number rather than chosen by a branch: the fraction is as good as random, and
  // projecting a big mesh rounds millions of them.
  return t + static_cast<std::int32_t>(x - static_cast<float>(t) >= 0.5f);
}

// The camera orientation matrix for the given interface (the OpenGL form mirrors the angles and
// negates the distance so that its eye space is OpenGL's).
FrameTransformMatrix ViewMatrix(float angleX, float angleY, float angleZ, float cameraDistance,
                                int graphicsInterface);

// The model-view matrix of a frame: its world matrix shifted by cameraCenter, then the view.
FrameTransformMatrix EyeMatrix(const FrameTransformMatrix& world, const Vector& cameraCenter,
                               const FrameTransformMatrix& view);

}  // namespace cme
