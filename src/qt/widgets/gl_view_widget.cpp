/*
 * Draws a 3D view into an OpenGL widget. paintGL asks the view to render, and the view reaches the
 * GL renderer through the adapter. painting_ is set while Qt has made the context current, and the
 * adapter's drawing calls return at once outside that time. The view is held by reference and must
 * outlive the widget.
 */
#include "qt/widgets/gl_view_widget.h"

#include <QOpenGLContext>

namespace cme {

bool GLViewWidget::Available() {
  // The static keeps the first answer for the rest of the run, so only one probe context is
  // created.
  static const bool available = [] {
    QOpenGLContext probe;
    return probe.create();
  }();
  return available;
}

GLViewWidget::GLViewWidget(ThreeDView& view, QWidget* parent) : QOpenGLWidget(parent), view_(view) {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setDepthBufferSize(32);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  // The format has to be set before Qt creates the widget's context, hence in the constructor.
  setFormat(format);
}

GLViewWidget::~GLViewWidget() {
  // Detaches only if the view still uses this adapter: another renderer may have replaced it, and
  // that one must stay.
  if (view_.renderer() == &adapter_) view_.SetRenderer(nullptr);
}

void GLViewWidget::initializeGL() {
  painting_ = true;
  // Qt sizes are logical while OpenGL counts device pixels: at a ratio of 1.5, a width of 400
  // becomes 600.
  const qreal ratio = devicePixelRatioF();
  static const std::vector<MaterialData> none;
  gl_.InitState(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio),
                view_.data ? view_.data->materials : none, view_.settings);
  initialized_ = true;
  painting_ = false;
}

void GLViewWidget::resizeGL(int w, int h) {
  // The view keeps its projection for the mouse tools; the picture follows in paintGL.
  view_.FrameResize(w, h);
  // Set only after FrameResize, so an adapter Resize called from there would do nothing; the
  // projection is set below.
  painting_ = true;
  const qreal ratio = devicePixelRatioF();
  gl_.SetProjection(static_cast<int>(w * ratio), static_cast<int>(h * ratio));
  painting_ = false;
}

void GLViewWidget::paintGL() {
  if (view_.renderer() != &adapter_) return;
  painting_ = true;
  view_.Render();
  painting_ = false;
}

void GLViewWidget::paintEvent(QPaintEvent* event) {
  QOpenGLWidget::paintEvent(event);
  // Checked after the base class has painted, when a context should exist. Without a handler the
  // failure is not marked as reported, so one installed later is still told.
  if (isValid() || failureReported_ || !onFailure) return;
  failureReported_ = true;
  const char* message =
      context() && context()->isValid() ? "Could not MakeCurrent" : ":-)~ hrc == NULL";
  // Not from inside a paint: the message box runs an event loop of its own.
  QMetaObject::invokeMethod(
      this, [this, message] { onFailure(message); }, Qt::QueuedConnection);
}

void GLViewWidget::Adapter::Resize(ThreeDView&) {
  if (!owner_.drawing()) return;
  const qreal ratio = owner_.devicePixelRatioF();
  owner_.gl_.SetProjection(static_cast<int>(owner_.width() * ratio),
                           static_cast<int>(owner_.height() * ratio));
}

void GLViewWidget::Adapter::BeginRender(ThreeDView& view) {
  if (!owner_.drawing()) return;
  owner_.gl_.BeginPicture(view.settings);
}

bool GLViewWidget::Adapter::WantsTranslucentPass(const ThreeDView& view) const {
  return view.settings.renderMode == RenderMode::Smooth && view.settings.allowTransparent;
}

void GLViewWidget::Adapter::RenderBones(ThreeDView&, const std::vector<BoneLine>& lines) {
  if (!owner_.drawing()) return;
  std::vector<Vector> ends;
  std::vector<ColorRef> colors;
  // Two ends but one colour per line: 3 lines give 6 ends and 3 colours, and ends 2i and 2i+1 go
  // with colour i.
  ends.reserve(lines.size() * 2);
  colors.reserve(lines.size());
  for (const BoneLine& line : lines) {
    ends.push_back(line.from);
    ends.push_back(line.to);
    colors.push_back(line.color);
  }
  owner_.gl_.DrawLines(ends, colors);
}

void GLViewWidget::Adapter::RenderFrame(ThreeDView& view, Frame& frame,
                                        const FrameTransformMatrix& modelView) {
  if (!owner_.drawing() || !view.data) return;
  owner_.gl_.RenderFrame(frame, modelView, view.renderPass, view.data->materials, view.settings);
}

}  // namespace cme
