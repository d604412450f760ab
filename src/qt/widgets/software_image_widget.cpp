/*
 * Lets the 3D view draw into a renderer owned by this widget and shows the finished image,
 * rendering again only after an invalidate, whether the request comes from a paint or from
 * picture().
 */
#include "qt/widgets/software_image_widget.h"

#include <QPainter>

#include "core/render/software/software_renderer.h"
#include "qt/ports/qt_image.h"

namespace cme {

SoftwareImageWidget::SoftwareImageWidget(ThreeDView& view, QWidget* parent)
    : QWidget(parent), view_(view), renderer_(std::make_unique<SoftwareRenderer>()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

SoftwareImageWidget::~SoftwareImageWidget() {
  // The view keeps only a pointer to the renderer, so it is cleared before the renderer goes; a
  // different renderer set in the meantime is left alone.
  if (view_.renderer() == renderer_.get()) view_.SetRenderer(nullptr);
}

ThreeDRenderer& SoftwareImageWidget::renderer() { return *renderer_; }

void SoftwareImageWidget::drawIfStale() {
  if (!stale_) return;
  // Cleared before drawing, so that an invalidate arriving during Render still counts for the next
  // paint.
  stale_ = false;
  if (view_.clientWidth != width() || view_.clientHeight != height()) {
    view_.FrameResize(width(), height());
  }
  view_.Render();
}

void SoftwareImageWidget::paintEvent(QPaintEvent*) {
  drawIfStale();
  QPainter painter(this);
  const Image& image = renderer_->picture();
  if (image.width() == 0 || image.height() == 0) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.drawImage(0, 0, WrapImage(image));
}

QImage SoftwareImageWidget::picture() {
  drawIfStale();
  return WrapImage(renderer_->picture()).copy();
}

}  // namespace cme
