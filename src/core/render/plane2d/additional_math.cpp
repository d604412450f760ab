/*
 * Restarts a 2D view's frame walk and searches it.
 */
#include "core/render/plane2d/additional_math.h"

namespace cme {

void AdditionalMath::ResetRenderList() {
  cursor.Rebind(data.root);
  cursor.ResetRenderList();
}

Frame& AdditionalMath::FindSelectedFrame() {
  ResetRenderList();
  // Testing before advancing lets the root itself match.
  while (GetFramePtr().selectState != 1 && IncRenderList()) {
  }
  return GetFramePtr();
}

}  // namespace cme
