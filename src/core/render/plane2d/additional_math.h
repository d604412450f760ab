// AdditionalMath: what a 2D view needs to walk its model: a frame cursor of its own over the
// document's root, so that a view's walk never disturbs anybody else's.
#pragma once

#include "core/scene/frame_cursor.h"
#include "core/scene/model.h"

namespace cme {

class AdditionalMath {
 public:
  explicit AdditionalMath(Model& model) : data(model), cursor(model.root) {}

  // Puts the cursor on the root.
  void ResetRenderList();
  Frame& GetFramePtr() const { return cursor.GetFramePtr(); }
  bool IncRenderList() { return cursor.IncRenderList(); }
  FrameTransformMatrix GetFrameMatrix() const { return cursor.GetFrameMatrix(); }

  // Walks from the root until the cursor stands on the frame whose selectState is 1 and returns
  // it. With no such frame the walk ends and the answer (and the cursor's frame) is the root.
  Frame& FindSelectedFrame();

  Model& data;
  FrameCursor cursor;
};

}  // namespace cme
