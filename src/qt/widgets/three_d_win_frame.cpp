/*
 * Joins the core 3D view, which holds the render settings and handles the mouse, to a surface
 * widget drawn by OpenGL or by the software renderer. InitInterface makes the surface, hands its
 * renderer to the core and installs this frame as the surface's event filter; CloseInterface takes
 * that down again. Mouse and wheel events pass through eventFilter to the core, and a repaint is
 * requested when the core reports a change. At most one of gl_ and software_ is set at a time.
 */
#include "qt/widgets/three_d_win_frame.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/render/view3d/three_d_view.h"
#include "qt/widgets/gl_view_widget.h"
#include "qt/widgets/software_image_widget.h"

namespace cme {

TThreeDWinFrame::TThreeDWinFrame(DataHandler& model, ViewState& view, QWidget* parent)
    : QWidget(parent), core_(std::make_unique<ThreeDView>()) {
  setObjectName("ThreeDWin");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  core_->Attach(model, view);
  setMinimumSize(1, 1);
}

// The core lets go of the renderer before the members, and with them the surface that owns it, are
// destroyed.
TThreeDWinFrame::~TThreeDWinFrame() { core_->SetRenderer(nullptr); }

RenderMode TThreeDWinFrame::renderMode() const { return core_->settings.renderMode; }
void TThreeDWinFrame::setRenderMode(RenderMode mode) { core_->settings.renderMode = mode; }
bool TThreeDWinFrame::allowTransparent() const { return core_->settings.allowTransparent; }
void TThreeDWinFrame::setAllowTransparent(bool on) { core_->settings.allowTransparent = on; }
bool TThreeDWinFrame::showHiddenTransparent() const {
  return core_->settings.showHiddenTransparent;
}
void TThreeDWinFrame::setShowHiddenTransparent(bool on) {
  core_->settings.showHiddenTransparent = on;
}

QWidget* TThreeDWinFrame::surface() const {
  if (gl_) return gl_.get();
  return software_.get();
}

void TThreeDWinFrame::InitInterface(int graphicsInterface) {
  // An interface that could not start also counts as ready, so asking for it again does nothing
  // until CloseInterface or a switch to another one.
  if (ready_ && graphicsInterface == graphicsInterface_) return;
  if (ready_) CloseInterface();
  graphicsInterface_ = graphicsInterface;
  core_->graphicsInterface = graphicsInterface;
  QWidget* shown = nullptr;
  if (graphicsInterface == 1 && !GLViewWidget::Available()) {
    // No context can be made: the view stays empty, as with a context that failed.
    ready_ = true;
    // Queued, so the callback runs from the event loop after InitInterface has returned, and a
    // handler set in the meantime is still called. With `this` as the context, the call is dropped
    // if the frame goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (onGLFailure) onGLFailure(":-)~ hrc == NULL");
        },
        Qt::QueuedConnection);
    return;
  }
  if (graphicsInterface == 1) {
    gl_ = std::make_unique<GLViewWidget>(*core_, this);
    gl_->setObjectName("GLView");
    gl_->onFailure = [this](const char* message) {
      if (onGLFailure) onGLFailure(message);
    };
    core_->SetRenderer(&gl_->renderer());
    shown = gl_.get();
  } else {
    software_ = std::make_unique<SoftwareImageWidget>(*core_, this);
    software_->setObjectName("Image1");
    core_->SetRenderer(&software_->renderer());
    shown = software_.get();
  }
  // Installed before the surface is shown, so that its first paint already passes through
  // eventFilter.
  shown->installEventFilter(this);
  shown->setMouseTracking(true);  // the status bar names the frame under the pointer
  layout()->addWidget(shown);
  shown->show();
  ready_ = true;
  Render();
}

void TThreeDWinFrame::CloseInterface() {
  if (!ready_) return;
  // The core must drop the renderer while the surface that owns it still exists.
  core_->SetRenderer(nullptr);
  // Deleting the GL widget releases its context; a new one is made on the next InitInterface.
  gl_.reset();
  software_.reset();
  ready_ = false;
}

void TThreeDWinFrame::Render() {
  // Without a surface, as after CloseInterface or a GL start that failed, there is nothing to
  // repaint. The software surface also has to be marked stale, or its paint would show the old
  // picture again.
  if (QWidget* s = surface()) {
    if (software_) software_->invalidate();
    s->update();
  }
}

void TThreeDWinFrame::setColours(ColorRef background, ColorRef selected, ColorRef selectedChild,
                                 ColorRef unselected) {
  RenderSettings& s = core_->settings;
  s.ThreeDWinColor = background;
  s.WireRenderSelected = selected;
  s.WireRenderSelectedChild = selectedChild;
  s.WireRenderUnselected = unselected;
}

void TThreeDWinFrame::ApplyGLState() {
  if (gl_) gl_->forceApply();
}

QImage TThreeDWinFrame::picture() {
  if (gl_) return gl_->grabFramebuffer();
  if (software_) return software_->picture();
  return {};
}

void TThreeDWinFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (software_) Render();  // the surface fits the picture to its new size when it paints
}

bool TThreeDWinFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched != surface()) return QWidget::eventFilter(watched, event);
  // Buttons other than left and right count as the middle one.
  auto button = [](Qt::MouseButton b) {
    return b == Qt::LeftButton    ? ThreeDButton::Left
           : b == Qt::RightButton ? ThreeDButton::Right
                                  : ThreeDButton::Middle;
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // The hook sees mouse events before the core does; when it returns true the event ends here
      // and neither the core nor the surface gets it.
      if (mouseHook && mouseHook(*static_cast<QMouseEvent*>(event))) return true;
      break;
    default:
      break;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      core_->mouseDown(button(e->button()), e->position().toPoint().x(),
                       e->position().toPoint().y());
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (core_->mouseMove(e->position().toPoint().x(), e->position().toPoint().y())) {
        Render();
        if (core_->dragButtons == kDragMiddle && onCentreMoved) onCentreMoved();
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Read before mouseUp, because the release may change dragButtons.
      const bool centre = core_->dragButtons == kDragMiddle;
      if (core_->mouseUp(e->position().toPoint().x(), e->position().toPoint().y())) {
        Render();
        if (centre && onCentreMoved) onCentreMoved();
      }
      return true;
    }
    case QEvent::Paint: {
      if (!aroundPaint) return QWidget::eventFilter(watched, event);
      // The surface paints here, inside the call, instead of after the filter.
      aroundPaint([&] { static_cast<QObject*>(watched)->event(event); });
      return true;
    }
    case QEvent::Wheel: {
      auto* e = static_cast<QWheelEvent*>(event);
      // Qt reports 120 for one notch of a common wheel, which gives a step of 1.0; a finer device
      // that reports 30 gives 0.25.
      if (core_->wheelZoom(static_cast<float>(e->angleDelta().y() / 120.0))) Render();
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

}  // namespace cme
