// The change of axes between another tool's convention and the game's left-handed, Y-up one.
// A convention names the tool's right, up and toward-the-viewer directions; the change maps them
// to +x, +y and -z. A change that mirrors (every change from a right-handed convention) reverses
// the winding of faces so that front faces stay front.
#pragma once

#include <optional>
#include <string>

#include "core/base/vectors.h"

namespace cme {

enum class AxesChoice {
  Auto,  // what the file says, else the format's usual convention
  YUp,   // right-handed, Y up, Z toward the viewer (glTF, OBJ, most tools)
  ZUp,   // right-handed, Z up, -Y toward the viewer (CAD, 3D printing)
  None,  // taken as they are: already left-handed and Y up
};

// "auto", "y-up", "z-up", "none".
const char* AxesChoiceName(AxesChoice choice);
std::optional<AxesChoice> ParseAxesChoice(const std::string& text);

// A signed permutation of the three axes: game axis i is `sign[i]` times source axis `from[i]`.
struct AxisChange {
  int from[3] = {0, 1, 2};
  float sign[3] = {1, 1, 1};

  bool mirrors() const;
  Vector apply(const Vector& v) const;
  Vector unapply(const Vector& v) const;
  // A local matrix in the game's row-vector convention of a source matrix given column-vector
  // style, row by row (Assimp's aiMatrix4x4 layout), and the way back.
  FrameTransformMatrix toGame(const float sourceRows[16]) const;
  void fromGame(const FrameTransformMatrix& m, float sourceRows[16]) const;
  // This change applied after `first`.
  AxisChange after(const AxisChange& first) const;
  // "right-handed Y up to left-handed Y up: z negated, winding reversed", for the report.
  std::string describe() const;
};

// The change for a source whose right, up and toward-viewer directions are the given axes
// (0 x, 1 y, 2 z) with signs +1 or -1.
AxisChange ChangeFromAxes(int right, int rightSign, int up, int upSign, int front, int frontSign);
// True when a source matrix (column-vector style, row by row) only turns or mirrors the axes
// (no translation, scale or other rotation, and not the identity); `turn` is then that change.
bool AxisTurnOf(const float sourceRows[16], AxisChange& turn);

// The change for a fixed choice (not Auto).
AxisChange ChangeFor(AxesChoice choice);

}  // namespace cme
