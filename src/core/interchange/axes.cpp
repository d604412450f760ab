/*
 * Describes a change of axes as a signed permutation and applies it to points, to matrices and to
 * other changes. The directions of a convention become such a permutation in ChangeFromAxes, and
 * one can also be recognised in a plain matrix by AxisTurnOf. Matrices are changed on both sides,
 * by C and its inverse; as C is a signed permutation, its inverse is simply its transpose, so
 * nothing here has to invert or divide.
 */
#include "core/interchange/axes.h"

namespace cme {

namespace {

// The change as a 4x4 matrix, column-vector style: game = C * source.
void changeMatrix(const AxisChange& c, float out[16]) {
  // Zeros with a 1 in the last corner; the loop below then gives each of the first three rows its
  // single +1 or -1.
  for (int i = 0; i < 16; ++i) out[i] = i == 15 ? 1.0f : 0.0f;
  for (int i = 0; i < 3; ++i) out[i * 4 + c.from[i]] = c.sign[i];
}

void multiply(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      float s = 0;
      for (int j = 0; j < 4; ++j) s += a[r * 4 + j] * b[j * 4 + k];
      out[r * 4 + k] = s;
    }
  }
}

void transpose(const float a[16], float out[16]) {
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) out[k * 4 + r] = a[r * 4 + k];
  }
}

}  // namespace

const char* AxesChoiceName(AxesChoice choice) {
  switch (choice) {
    case AxesChoice::YUp:
      return "y-up";
    case AxesChoice::ZUp:
      return "z-up";
    case AxesChoice::None:
      return "none";
    case AxesChoice::Auto:
      break;
  }
  return "auto";
}

std::optional<AxesChoice> ParseAxesChoice(const std::string& text) {
  // Compares with the names AxesChoiceName gives, so the two cannot drift apart. The match is
  // exact: "Y-up" is refused.
  for (AxesChoice c : {AxesChoice::Auto, AxesChoice::YUp, AxesChoice::ZUp, AxesChoice::None}) {
    if (text == AxesChoiceName(c)) return c;
  }
  return std::nullopt;
}

bool AxisChange::mirrors() const {
  // The sign of a signed permutation's determinant: its signs times the permutation's parity.
  float det = sign[0] * sign[1] * sign[2];
  // Z-up has from = 0, 2, 1 and signs all +1: one pair is out of order, so the determinant is -1
  // and the change mirrors.
  int inversions = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) inversions += from[i] > from[j] ? 1 : 0;
  }
  if (inversions % 2) det = -det;
  return det < 0;
}

Vector AxisChange::apply(const Vector& v) const {
  const float s[3] = {v.x, v.y, v.z};
  return {sign[0] * s[from[0]], sign[1] * s[from[1]], sign[2] * s[from[2]]};
}

Vector AxisChange::unapply(const Vector& v) const {
  const float g[3] = {v.x, v.y, v.z};
  float s[3] = {0, 0, 0};
  // The inverse writes where apply reads. With from = 0, 2, 1 and signs +1, apply turns (1, 2, 3)
  // into (1, 3, 2), and this turns it back.
  for (int i = 0; i < 3; ++i) s[from[i]] = sign[i] * g[i];
  return {s[0], s[1], s[2]};
}

FrameTransformMatrix AxisChange::toGame(const float sourceRows[16]) const {
  float c[16], ct[16], t[16], u[16];
  changeMatrix(*this, c);
  transpose(c, ct);
  multiply(c, sourceRows, t);
  multiply(t, ct, u);  // C S C^T, still column-vector style
  FrameTransformMatrix m;
  // The game multiplies row vectors, so its matrix is the transpose of the column-vector one.
  transpose(u, m.m);
  return m;
}

void AxisChange::fromGame(const FrameTransformMatrix& m, float sourceRows[16]) const {
  float c[16], ct[16], t[16], u[16];
  changeMatrix(*this, c);
  transpose(c, ct);
  transpose(m.m, t);
  multiply(ct, t, u);
  multiply(u, c, sourceRows);  // C^T T C
}

AxisChange AxisChange::after(const AxisChange& first) const {
  AxisChange c;
  for (int i = 0; i < 3; ++i) {
    // Looks through this change into the first: axis i reads the middle axis from[i], which in
    // turn reads source axis first.from[from[i]]; the signs multiply along the way.
    c.from[i] = first.from[from[i]];
    c.sign[i] = sign[i] * first.sign[from[i]];
  }
  return c;
}

bool AxisTurnOf(const float m[16], AxisChange& turn) {
  // The last column must hold no translation and the last row must be 0, 0, 0, 1.
  if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[12] != 0 || m[13] != 0 || m[14] != 0 ||
      m[15] != 1) {
    return false;
  }
  bool identity = true, used[3] = {false, false, false};
  for (int r = 0; r < 3; ++r) {
    int found = -1;
    for (int c = 0; c < 3; ++c) {
      const float v = m[r * 4 + c];
      if (v == 0) continue;
      // The comparison is exact, so a quarter turn with rounding errors in it is refused, as is a
      // row with a second entry.
      if ((v != 1 && v != -1) || found >= 0) return false;
      found = c;
    }
    // Two rows reading the same source axis would lose another one. On a refusal `turn` may
    // already be partly overwritten.
    if (found < 0 || used[found]) return false;
    used[found] = true;
    turn.from[r] = found;
    turn.sign[r] = m[r * 4 + found];
    identity = identity && found == r && turn.sign[r] == 1;
  }
  return !identity;
}

std::string AxisChange::describe() const {
  static const char* const kAxis[3] = {"x", "y", "z"};
  std::string text;
  for (int i = 0; i < 3; ++i) {
    if (i) text += ", ";
    text += kAxis[i];
    text += " = ";
    if (sign[i] < 0) text += '-';
    text += kAxis[from[i]];
  }
  text += mirrors() ? ", winding reversed" : ", winding kept";
  return text;
}

AxisChange ChangeFromAxes(int right, int rightSign, int up, int upSign, int front, int frontSign) {
  AxisChange c;
  c.from[0] = right;
  c.sign[0] = rightSign < 0 ? -1.0f : 1.0f;
  c.from[1] = up;
  c.sign[1] = upSign < 0 ? -1.0f : 1.0f;
  // The game's viewer looks along +z, so the source's toward-viewer direction becomes -z.
  c.from[2] = front;
  // The sign is flipped: Z toward the viewer (+1) gives game z = -z, while Z-up's -Y toward the
  // viewer gives game z = +y.
  c.sign[2] = frontSign < 0 ? 1.0f : -1.0f;
  return c;
}

AxisChange ChangeFor(AxesChoice choice) {
  switch (choice) {
    case AxesChoice::ZUp:
      return ChangeFromAxes(0, 1, 2, 1, 1, -1);
    case AxesChoice::None:
      return AxisChange{};
    case AxesChoice::YUp:
    case AxesChoice::Auto:
      // Auto gets the same change as Y-up here.
      break;
  }
  return ChangeFromAxes(0, 1, 1, 1, 2, 1);
}

}  // namespace cme
