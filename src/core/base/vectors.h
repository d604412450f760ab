// The value types the view math works on: a point or direction, a texture coordinate and a 4x4
// matrix. Plain structures with public fields, compared field by field.
#pragma once

namespace cme {

struct Vector {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vector&, const Vector&) = default;
};

// A texture coordinate; v grows upwards.
struct TwoDVect {
  float u = 0, v = 0;
  friend bool operator==(const TwoDVect&, const TwoDVect&) = default;
};

// A 4x4 matrix stored row by row; points are row vectors, the translation is m[12..14].
struct FrameTransformMatrix {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  friend bool operator==(const FrameTransformMatrix&, const FrameTransformMatrix&) = default;
};

}  // namespace cme
