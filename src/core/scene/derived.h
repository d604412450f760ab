// Data derived from a model after loading: per-frame face normals and bounds, and the first
// fit of the views to the model's extent.
#pragma once

#include "core/scene/frame.h"
#include "core/scene/view_state.h"

namespace cme {

// Appends one normalised face normal per normal face and sets boundsMin/boundsMax from the
// vertices the faces use (left as they were when there are no faces). Indices outside the
// vertex or normal list are passed over.
void Nonfiledata(Frame& frame);

// Fits the 2D scale and centre and the 3D orbit to the model's extent, once: does nothing when
// the views are already fitted, the model is a single point, or the views have no size yet.
void FitViewsToModel(Frame& root, const TwoDViewSizes& sizes, ViewState& view);

}  // namespace cme
