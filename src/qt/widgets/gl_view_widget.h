// GLViewWidget: the OpenGL surface of a 3D view. Qt gives it its own double-buffered context;
// the widget hands the view a renderer that draws with GLRenderer while that context is
// current. A picture is made only when Qt paints the widget, so requests coalesce.
#pragma once

#include <QOpenGLWidget>
#include <functional>

#include "core/render/view3d/three_d_view.h"
#include "qt/opengl/gl_renderer.h"

namespace cme {

class GLViewWidget : public QOpenGLWidget {
  Q_OBJECT
 public:
  // Whether this session can make OpenGL contexts at all (asked once). Where it cannot, a
  // GLViewWidget must not be made: Qt fails on showing one.
  static bool Available();

  GLViewWidget(ThreeDView& view, QWidget* parent = nullptr);
  ~GLViewWidget() override;

  // The renderer the view talks to while this widget is its surface.
  ThreeDRenderer& renderer() { return adapter_; }
  // The background or another state changed: apply the mode state at the next picture.
  void forceApply() { gl_.ForceApply(); }
  // Called once, after the first paint, when no OpenGL context could be made or made current;
  // the view then shows nothing. The argument is the message for the user.
  std::function<void(const char*)> onFailure;

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // ThreeDRenderer over GLRenderer, which draws with the view's settings.
  class Adapter : public ThreeDRenderer {
   public:
    explicit Adapter(GLViewWidget& owner) : owner_(owner) {}
    void Resize(ThreeDView& view) override;
    void BeginRender(ThreeDView& view) override;
    bool WantsTranslucentPass(const ThreeDView& view) const override;
    void RenderFrame(ThreeDView& view, Frame& frame,
                     const FrameTransformMatrix& modelView) override;
    void RenderBones(ThreeDView& view, const std::vector<BoneLine>& lines) override;
    void EndRender(ThreeDView&) override {}

   private:
    GLViewWidget& owner_;
  };

  bool drawing() const { return painting_; }

  ThreeDView& view_;
  GLRenderer gl_;
  Adapter adapter_{*this};
  bool initialized_ = false;
  bool painting_ = false;  // GL calls are made only inside paintGL/resizeGL
  bool failureReported_ = false;
};

}  // namespace cme
