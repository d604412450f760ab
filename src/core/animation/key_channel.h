// What one frame's animation channel means. A key of type 0 holds a rotation quaternion
// (w, x, y, z), 1 a scale (x, y, z), 2 a position (x, y, z) and 4 a whole matrix laid out as
// FrameTransformMatrix; each replaces that part of the frame's own transform at the key's time.
// Between two keys the value is interpolated linearly (spherically for rotations, the shorter
// way round); before the first key and after the last the end keys hold. Other key types are
// kept in the model but not played.
#pragma once

#include "core/base/vectors.h"
#include "core/scene/records.h"

#include <vector>

namespace cme {

inline constexpr int kRotationKeys = 0;
inline constexpr int kScaleKeys = 1;
inline constexpr int kPositionKeys = 2;
inline constexpr int kMatrixKeys = 4;

// The speed DirectX files assume when they give no AnimTicksPerSecond.
inline constexpr int kDefaultTicksPerSecond = 4800;

// The values a key of `keyType` carries: 4, 3, 3 or 16; 0 for a type that is not played.
int KeyValueCount(int keyType);
inline bool IsPlayedKeyType(int keyType) { return KeyValueCount(keyType) > 0; }
// "rotation", "scale", "position", "matrix" or "not played".
const char* KeyTypeName(int keyType);

struct Quaternion {
  float w = 1, x = 0, y = 0, z = 0;
  friend bool operator==(const Quaternion&, const Quaternion&) = default;
};

// The rotation of a unit quaternion as a matrix for row vectors (p·M); a quaternion that is not
// of unit length is normalised first, a zero one is no rotation.
FrameTransformMatrix RotationMatrix(const Quaternion& q);
// The quaternion of a rotation matrix (its upper 3x3, rows of unit length), with w >= 0.
Quaternion QuaternionOf(const FrameTransformMatrix& rotation);
// The four-dimensional dot product; below 0 when b lies on the far side of a.
double Dot(const Quaternion& a, const Quaternion& b);
// From a to b by the fraction t along the shorter arc; b's sign is flipped when the two lie
// more than half a turn apart, so that the result is the same rotation either way.
Quaternion Slerp(const Quaternion& a, Quaternion b, float t);

// A frame's own transform in parts: a point is scaled, then rotated, then moved.
struct TransformParts {
  Vector scale{1, 1, 1};
  Quaternion rotation;
  Vector translation;
};
// The parts of a matrix: the lengths of its first three rows (the first negative for a mirror),
// the rotation left when they are divided out, and its translation. A shear is not kept.
TransformParts Decompose(const FrameTransformMatrix& m);
FrameTransformMatrix Compose(const TransformParts& parts);

// The channel's value at `time` (ticks) into `out` (KeyValueCount values). Keys may come in any
// order; a key with fewer values than its type needs is left out. False, with `out` unchanged,
// when the channel is not played or has no usable key.
bool SampleChannel(const AnimationKey& channel, double time, float* out);

// The keys that play, in the order of their times, each time once: the channel's keys with the
// values its type needs; of keys at one time, the first in the list plays. Empty for a type that
// is not played.
std::vector<const TimedFloatKeys*> PlayedKeys(const AnimationKey& channel);

// `local` with the channel's part replaced by its value at `time`; unchanged when the channel
// gives no value.
void ApplyChannel(const AnimationKey& channel, double time, FrameTransformMatrix& local);
// `local` with the part that a key of `keyType` sets replaced by its `values` (KeyValueCount of
// them), as the channel plays at that key's time.
void ApplyKeyValues(int keyType, const float* values, FrameTransformMatrix& local);

// Channels of several kinds for one frame as one channel of matrix keys, at every time any of
// them has a key: the frame's own transform `own` with the rotation, the scale and the position
// of that time in place of its own, as each channel alone would play (applied in that order
// whatever the order of the list; a later channel of a kind replaces an earlier one).
AnimationKey MergeChannels(const std::vector<AnimationKey>& channels,
                           const FrameTransformMatrix& own);

// A key's values for `keyType` taken from a frame's own transform (for setting a key at the
// current time): the rotation, scale or position part, or the matrix itself.
void KeyValuesOf(const FrameTransformMatrix& local, int keyType, float* out);

}  // namespace cme
