/*
 * Samples an animation channel at a time and writes the result into a frame's local matrix.
 * ApplyChannel has SampleChannel find the keys around the time and blend them, then ApplyKeyValues
 * replaces just the part of the matrix that the key type drives, splitting the matrix into row
 * lengths and unit rows to keep the rest. Decompose, Compose and KeyValuesOf convert between
 * matrices and key values, and MergeChannels bakes separate channels into one of matrix keys. Rows
 * 0 to 2 hold the scaled axes, and elements 12 to 14 the translation.
 */
#include "core/animation/key_channel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace cme {

namespace {

// A matrix's first three rows split into lengths and unit rows, as Decompose defines them.
struct RowsOf {
  double scale[3];
  double unit[3][3];
};
RowsOf rowsOf(const FrameTransformMatrix& m) {
  RowsOf r{};
  for (int i = 0; i < 3; ++i) {
    const double x = m.m[i * 4], y = m.m[i * 4 + 1], z = m.m[i * 4 + 2];
    r.scale[i] = std::sqrt(x * x + y * y + z * z);
  }
  const float* a = &m.m[0];
  const float* b = &m.m[4];
  const float* c = &m.m[8];
  const double det = double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) -
                     double{a[1]} * (double{b[0]} * c[2] - double{b[2]} * c[0]) +
                     double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0]);
  // A negative determinant means a mirrored matrix, which no rotation can express, so the sign
  // goes to the first scale. The diagonal (1, 1, -1) gives scales (-1, 1, 1) and unit rows with
  // the diagonal (-1, 1, -1), a half turn about y. The division below uses the signed scale, so
  // scale times unit row still gives the old row.
  if (det < 0) r.scale[0] = -r.scale[0];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // A row squashed to nothing keeps its own axis, so that a later scale can bring it back.
      r.unit[i][j] = r.scale[i] != 0 ? m.m[i * 4 + j] / r.scale[i] : (i == j ? 1.0 : 0.0);
    }
  }
  return r;
}

// Writes the upper 3x3 only; the translation and the fourth column keep what `m` held.
void setRows(FrameTransformMatrix& m, const double scale[3], const double unit[3][3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i * 4 + j] = static_cast<float>(scale[i] * unit[i][j]);
  }
}

void unitRows(const FrameTransformMatrix& rotation, double unit[3][3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) unit[i][j] = rotation.m[i * 4 + j];
  }
}

}  // namespace

// The number of floats a key of this type must carry. The 0 for other types is what makes
// SampleChannel and PlayedKeys turn them away.
int KeyValueCount(int keyType) {
  switch (keyType) {
    case kRotationKeys:
      return 4;
    case kScaleKeys:
    case kPositionKeys:
      return 3;
    case kMatrixKeys:
      return 16;
    default:
      return 0;
  }
}

const char* KeyTypeName(int keyType) {
  switch (keyType) {
    case kRotationKeys:
      return "rotation";
    case kScaleKeys:
      return "scale";
    case kPositionKeys:
      return "position";
    case kMatrixKeys:
      return "matrix";
    default:
      return "not played";
  }
}

// Normalises first, so keys that are not of unit length still give a pure rotation; a zero
// quaternion returns the default-constructed matrix. The rows are the images of the axes: a
// quarter turn about z (w = z = 0.7071) gives (0, 1, 0) as row 0.
FrameTransformMatrix RotationMatrix(const Quaternion& q) {
  double w = q.w, x = q.x, y = q.y, z = q.z;
  const double len = std::sqrt(w * w + x * x + y * y + z * z);
  FrameTransformMatrix m;
  if (len == 0) return m;
  w /= len;
  x /= len;
  y /= len;
  z /= len;
  const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                       2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                       2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i * 4 + j] = static_cast<float>(r[i * 3 + j]);
  }
  return m;
}

// Expects perpendicular unit rows without mirroring; Decompose takes the lengths and the mirror
// sign out beforehand.
Quaternion QuaternionOf(const FrameTransformMatrix& rotation) {
  const auto e = [&](int row, int col) { return double{rotation.m[row * 4 + col]}; };
  const double trace = e(0, 0) + e(1, 1) + e(2, 2);
  double w, x, y, z;
  // The largest of the four terms is divided by, so that no small one loses precision.
  if (trace > 0) {
    // Here s is four times w: the identity has trace 3, so s = 4 and w = 1. A half turn about x
    // has trace -1 and goes to the next branch, where s = 4 gives x = 1 and w = 0.
    const double s = std::sqrt(trace + 1) * 2;
    w = s / 4;
    x = (e(1, 2) - e(2, 1)) / s;
    y = (e(2, 0) - e(0, 2)) / s;
    z = (e(0, 1) - e(1, 0)) / s;
  } else if (e(0, 0) > e(1, 1) && e(0, 0) > e(2, 2)) {
    const double s = std::sqrt(1 + e(0, 0) - e(1, 1) - e(2, 2)) * 2;
    w = (e(1, 2) - e(2, 1)) / s;
    x = s / 4;
    y = (e(0, 1) + e(1, 0)) / s;
    z = (e(2, 0) + e(0, 2)) / s;
  } else if (e(1, 1) > e(2, 2)) {
    const double s = std::sqrt(1 + e(1, 1) - e(0, 0) - e(2, 2)) * 2;
    w = (e(2, 0) - e(0, 2)) / s;
    x = (e(0, 1) + e(1, 0)) / s;
    y = s / 4;
    z = (e(1, 2) + e(2, 1)) / s;
  } else {
    const double s = std::sqrt(1 + e(2, 2) - e(0, 0) - e(1, 1)) * 2;
    w = (e(0, 1) - e(1, 0)) / s;
    x = (e(2, 0) + e(0, 2)) / s;
    y = (e(1, 2) + e(2, 1)) / s;
    z = s / 4;
  }
  // A quaternion and its negative are the same rotation; keeping w from being negative settles on
  // one of them.
  if (w < 0) {
    w = -w;
    x = -x;
    y = -y;
    z = -z;
  }
  const double len = std::sqrt(w * w + x * x + y * y + z * z);
  return {static_cast<float>(w / len), static_cast<float>(x / len), static_cast<float>(y / len),
          static_cast<float>(z / len)};
}

double Dot(const Quaternion& a, const Quaternion& b) {
  return double{a.w} * b.w + double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z;
}

// Blends along the arc from `a` (t = 0) to `b` (t = 1). The inputs need not be of unit length.
Quaternion Slerp(const Quaternion& a, Quaternion b, float t) {
  double dot = Dot(a, b);
  // Negating `b` keeps its rotation but takes the shorter way round.
  if (dot < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    dot = -dot;
  }
  const double la = std::sqrt(Dot(a, a));
  const double lb = std::sqrt(Dot(b, b));
  // A zero quaternion has no direction to blend, so the nearer end is returned as it is.
  if (la == 0 || lb == 0) return t < 0.5f ? a : b;
  dot /= la * lb;
  double ka, kb;
  // Equal rotations would make theta and s zero and the weights below 0/0, so close ones take the
  // linear weights.
  if (dot > 0.9995) {
    // Nearly the same rotation: the arc is a straight line to within a float.
    ka = 1 - t;
    kb = t;
  } else {
    const double theta = std::acos(std::min(dot, 1.0));
    const double s = std::sin(theta);
    ka = std::sin((1 - t) * theta) / s;
    kb = std::sin(t * theta) / s;
  }
  // Dividing the weights by the lengths has the effect of normalising `a` and `b`.
  ka /= la;
  kb /= lb;
  double w = ka * a.w + kb * b.w, x = ka * a.x + kb * b.x, y = ka * a.y + kb * b.y,
         z = ka * a.z + kb * b.z;
  // The linear weights cut across the arc and leave the result slightly short, so it is brought
  // back to unit length.
  const double len = std::sqrt(w * w + x * x + y * y + z * z);
  if (len > 0) {
    w /= len;
    x /= len;
    y /= len;
    z /= len;
  }
  return {static_cast<float>(w), static_cast<float>(x), static_cast<float>(y),
          static_cast<float>(z)};
}

// Compose can rebuild the matrix from these parts only when its first three rows are
// perpendicular, as shear has no place in them.
TransformParts Decompose(const FrameTransformMatrix& m) {
  const RowsOf r = rowsOf(m);
  FrameTransformMatrix rotation;
  setRows(rotation, std::array<double, 3>{1, 1, 1}.data(), r.unit);
  TransformParts parts;
  parts.scale = {static_cast<float>(r.scale[0]), static_cast<float>(r.scale[1]),
                 static_cast<float>(r.scale[2])};
  parts.rotation = QuaternionOf(rotation);
  parts.translation = {m.m[12], m.m[13], m.m[14]};
  return parts;
}

// Each row of the rotation is multiplied by its own scale, the reverse of the split in rowsOf.
FrameTransformMatrix Compose(const TransformParts& parts) {
  FrameTransformMatrix m;
  double unit[3][3];
  unitRows(RotationMatrix(parts.rotation), unit);
  const double scale[3] = {parts.scale.x, parts.scale.y, parts.scale.z};
  setRows(m, scale, unit);
  m.m[12] = parts.translation.x;
  m.m[13] = parts.translation.y;
  m.m[14] = parts.translation.z;
  return m;
}

// `out` needs room for KeyValueCount floats, up to 16, and is left untouched when the answer is
// false. The keys may be in any order, since one pass finds the neighbours of `time`. The strict
// comparisons let the first of several keys at one time win, as in PlayedKeys.
bool SampleChannel(const AnimationKey& channel, double time, float* out) {
  const int n = KeyValueCount(channel.keyType);
  if (n == 0) return false;
  const auto count = static_cast<std::size_t>(n);
  const TimedFloatKeys* before = nullptr;  // the last key at or before `time`
  const TimedFloatKeys* after = nullptr;   // the first key after it
  const TimedFloatKeys* first = nullptr;
  for (const TimedFloatKeys& key : channel.keys) {
    // Skipping keys with too few values keeps the reads by index below within bounds.
    if (key.values.size() < count) continue;
    if (!first || key.time < first->time) first = &key;
    if (key.time <= time) {
      if (!before || key.time > before->time) before = &key;
    } else if (!after || key.time < after->time) {
      after = &key;
    }
  }
  if (!first) return false;
  // Outside the keys the nearest end is held: with keys at 10 and 30, time 5 gives the key at 10
  // and time 40 the key at 30.
  if (!before || !after) {
    const TimedFloatKeys* held = before ? before : first;
    for (std::size_t i = 0; i < count; ++i) out[i] = held->values[i];
    return true;
  }
  // `before` is at or before `time` and `after` beyond it, so the divisor is above zero and f is
  // not negative. Time 15 between keys at 10 and 30 gives 0.25.
  const auto f =
      static_cast<float>((time - before->time) / (static_cast<double>(after->time) - before->time));
  const std::vector<float>& a = before->values;
  const std::vector<float>& b = after->values;
  if (channel.keyType == kRotationKeys) {
    const Quaternion q = Slerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, f);
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
    return true;
  }
  // Matrix keys are blended element by element like positions and scales: 2 and 6 at f = 0.25 give
  // 3.
  for (std::size_t i = 0; i < count; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
  return true;
}

// The pointers lead into channel.keys and hold only as long as that vector is not changed.
std::vector<const TimedFloatKeys*> PlayedKeys(const AnimationKey& channel) {
  std::vector<const TimedFloatKeys*> keys;
  const int n = KeyValueCount(channel.keyType);
  if (n == 0) return keys;
  for (const TimedFloatKeys& key : channel.keys) {
    if (key.values.size() >= static_cast<std::size_t>(n)) keys.push_back(&key);
  }
  const auto byTime = [](const TimedFloatKeys* a, const TimedFloatKeys* b) {
    return a->time < b->time;
  };
  // Stable, so that of keys at the same time the first in the channel stays in front and is the
  // one std::unique keeps.
  std::stable_sort(keys.begin(), keys.end(), byTime);
  keys.erase(std::unique(keys.begin(), keys.end(),
                         [](const TimedFloatKeys* a, const TimedFloatKeys* b) {
                           return a->time == b->time;
                         }),
             keys.end());
  return keys;
}

void ApplyChannel(const AnimationKey& channel, double time, FrameTransformMatrix& local) {
  float v[16];
  // Without a usable key `local` keeps the frame's own transform.
  if (SampleChannel(channel, time, v)) ApplyKeyValues(channel.keyType, v, local);
}

// Values replace their part of `local` rather than being multiplied onto it, so applying the same
// key twice changes nothing more.
void ApplyKeyValues(int keyType, const float* v, FrameTransformMatrix& local) {
  switch (keyType) {
    case kMatrixKeys:
      for (int i = 0; i < 16; ++i) local.m[i] = v[i];
      break;
    case kPositionKeys:
      local.m[12] = v[0];
      local.m[13] = v[1];
      local.m[14] = v[2];
      break;
    case kScaleKeys: {
      // The directions of the rows stay and only their lengths are replaced.
      const RowsOf r = rowsOf(local);
      const double scale[3] = {v[0], v[1], v[2]};
      setRows(local, scale, r.unit);
      break;
    }
    case kRotationKeys: {
      // The row lengths, with any mirror sign, are kept and put onto the new rotation.
      const RowsOf r = rowsOf(local);
      double unit[3][3];
      unitRows(RotationMatrix({v[0], v[1], v[2], v[3]}), unit);
      setRows(local, r.scale, unit);
      break;
    }
    default:
      break;
  }
}

// Makes one matrix key for each distinct time found in the channels. Rotation keys at 0 and 20
// with position keys at 0 and 10 give keys at 0, 10 and 20: at 10 the rotation is halfway, and at
// 20 the position is held from 10.
AnimationKey MergeChannels(const std::vector<AnimationKey>& channels,
                           const FrameTransformMatrix& own) {
  const AnimationKey* byKind[3] = {nullptr, nullptr, nullptr};
  std::vector<int> times;
  for (const AnimationKey& k : channels) {
    // The key type is the index here, so these three types must be numbered within 0 to 2. A later
    // channel of the same type replaces an earlier one.
    if (k.keyType >= kRotationKeys && k.keyType <= kPositionKeys) byKind[k.keyType] = &k;
    times.reserve(times.size() + k.keys.size());
    for (const TimedFloatKeys& t : k.keys) times.push_back(t.time);
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  AnimationKey out;
  out.keyType = kMatrixKeys;
  for (const int t : times) {
    // Each time starts again from `own`, so parts without a channel keep the frame's own values.
    FrameTransformMatrix m = own;
    for (const AnimationKey* k : byKind) {
      if (k) ApplyChannel(*k, t, m);
    }
    out.keys.emplace_back(t, 16, m.m);
  }
  return out;
}

// The counterpart of ApplyKeyValues: reads from `local` the values a key of this type would hold,
// in the same order. Other types leave `out` untouched.
void KeyValuesOf(const FrameTransformMatrix& local, int keyType, float* out) {
  const TransformParts parts = Decompose(local);
  switch (keyType) {
    case kRotationKeys:
      out[0] = parts.rotation.w;
      out[1] = parts.rotation.x;
      out[2] = parts.rotation.y;
      out[3] = parts.rotation.z;
      break;
    case kScaleKeys:
      out[0] = parts.scale.x;
      out[1] = parts.scale.y;
      out[2] = parts.scale.z;
      break;
    case kPositionKeys:
      out[0] = parts.translation.x;
      out[1] = parts.translation.y;
      out[2] = parts.translation.z;
      break;
    case kMatrixKeys:
      // Copied directly rather than through the parts, so that shear is kept.
      for (int i = 0; i < 16; ++i) out[i] = local.m[i];
      break;
    default:
      break;
  }
}

}  // namespace cme
