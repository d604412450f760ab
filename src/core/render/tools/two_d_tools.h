// The mouse tools of the 2D views: what a drag does in a TwoDWinControl under the model window's
// ToolMode (1 Move Frame, 2 Zoom, 3 Pan View, 4 Rotate Frame, 5 Move Camera Center; 0 none).
// Whatever the tool, a middle-button drag pans and the wheel zooms towards the pointer.
//
// Frame moves and rotations change the frame selected at the press live while the left button is
// held (that frame, even when another one is marked meanwhile); the release that ends the press
// hands the matrix from before the press and the matrix now to the recorder, once per press, so
// that the document records one undoable step. View changes (pan, zoom, orbit centre) are not
// recorded. The tools set TwoDDirty and ThreeDDirty; the caller
// repaints.
#pragma once

#include <functional>

#include "core/render/plane2d/two_d_win_control.h"

namespace cme {

enum class MouseButton { Left, Right, Middle };

// Records a finished move or rotation of `frame`: its frameMatrix went from `before` to `after`
// (which it already holds).
using FrameMatrixRecorder = std::function<void(Frame& frame, const FrameTransformMatrix& before,
                                               const FrameTransformMatrix& after)>;

void MouseDown2D(TwoDWinControl& view, MouseButton button, int X, int Y);
void MouseMove2D(TwoDWinControl& view, int X, int Y);
// A release of any button ends the press.
void MouseUp2D(TwoDWinControl& view, int X, int Y, const FrameMatrixRecorder& record);
// Ends any drag where the pointer last was, as a release there would: a frame moved or rotated
// so far is recorded once, and later moves of the held buttons change nothing. Called before an
// undo, redo, delete or paste, which may move or remove the frame the drag started on.
void EndDrag2D(TwoDWinControl& view, const FrameMatrixRecorder& record);

// Multiplies the zoom of all 2D views by `factor` (kept within the Zoom tool's limits), keeping
// the world point under the pixel (X, Y) of `view` where it is. True when the zoom changed.
bool WheelZoom2D(TwoDWinControl& view, int X, int Y, float factor);

// The world point shown at the pixel (X, Y) of `view`, 0 along the axis normal to its plane.
Vector WorldAtPixel(const TwoDWinControl& view, int X, int Y);

}  // namespace cme
