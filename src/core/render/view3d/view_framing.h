// Framing the views: the world box of the model or of one frame with everything below it, the
// fit of all four views to such a box with a margin (Fit All, Fit Selected), and the 3D view's
// six preset directions.
#pragma once

#include "core/scene/frame.h"
#include "core/scene/view_state.h"

namespace cme {

class ThreeDView;

struct WorldBox {
  Vector lo, hi;
  bool empty = true;
};

// The world box of the meshes of `top` and every frame below it (`root` is the tree `top`
// belongs to, for the world matrices); the frames' origins when none of them has a mesh.
WorldBox FramesBox(Frame& root, const Frame& top);

// The share of the tightest 2D view that a fitted box spans; the rest is its margin.
inline constexpr float kFitFill = 0.9f;

// Centres the 2D views and the 3D orbit on the box; the 2D zoom makes the box span kFitFill of
// the view where it is tightest, and the 3D distance puts the sphere around the box inside the
// 3D view (of `width` by `height` pixels) with the same margin. A box that is one point is only
// centred on; an empty one changes nothing.
void FitViewsToBox(const WorldBox& box, const TwoDViewSizes& sizes, int width, int height,
                   ViewState& view);

// The directions the 3D view can be turned to at once; each looks at the orbit centre as the
// matching 2D view does (Front as the XY view, Top as the XZ view, Left as the ZY view).
enum class ViewPreset { Front, Back, Right, Left, Top, Bottom };

// Sets the view's angles; the orbit centre and distance stay.
void ApplyViewPreset(ThreeDView& view, ViewPreset preset);

}  // namespace cme
