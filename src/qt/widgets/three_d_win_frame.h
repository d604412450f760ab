// TThreeDWinFrame: the 3D view of a model window. It hosts either the software renderer's image
// or an OpenGL widget and swaps them when the graphics interface changes. Render() only asks for
// a repaint; the picture is made once per batch of events when the widget paints.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/edit/data_handler.h"
#include "core/image/image.h"
#include "core/render/view3d/render_settings.h"
#include "core/scene/view_state.h"

class QMouseEvent;

namespace cme {

class ThreeDView;
class SoftwareImageWidget;
class GLViewWidget;

class TThreeDWinFrame : public QWidget {
  Q_OBJECT
 public:
  TThreeDWinFrame(DataHandler& model, ViewState& view, QWidget* parent = nullptr);
  ~TThreeDWinFrame() override;

  RenderMode renderMode() const;
  void setRenderMode(RenderMode mode);
  bool allowTransparent() const;
  void setAllowTransparent(bool on);
  bool showHiddenTransparent() const;
  void setShowHiddenTransparent(bool on);
  int graphicsInterface() const { return graphicsInterface_; }

  // 0 software, 1 OpenGL.
  void InitInterface(int graphicsInterface);
  void CloseInterface();

  void Render();
  void setColours(ColorRef background, ColorRef selected, ColorRef selectedChild,
                  ColorRef unselected);
  // The OpenGL state is applied again at the next picture (a new background colour).
  void ApplyGLState();

  // Told when the OpenGL surface could not get a working context.
  std::function<void(const char*)> onGLFailure;
  // Given each paint of the 3D surface to run, so that other work can be done beside it; the
  // paint must have run when it returns.
  std::function<void(const std::function<void()>& paint)> aroundPaint;
  // Told when a middle drag moved the orbit centre.
  std::function<void()> onCentreMoved;
  // Sees every press, move, release and double click of the surface first (picking and
  // painting); an event it takes (returns true for) does not reach the camera.
  std::function<bool(QMouseEvent& event)> mouseHook;

  // What the view shows now, at its own size.
  QImage picture();
  ThreeDView& core() { return *core_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* surface() const;

  std::unique_ptr<ThreeDView> core_;  // first: the surfaces below refer to it
  std::unique_ptr<SoftwareImageWidget> software_;
  std::unique_ptr<GLViewWidget> gl_;
  int graphicsInterface_ = 1;
  bool ready_ = false;
};

}  // namespace cme
