/*
 * Paints a bitmap that the widget does not own and passes mouse input on to the owner, adding the
 * plane number so that one owner can serve several views. Positions are rounded to whole widget
 * pixels. The bitmap must stay alive while it is set, since each paint reads its pixels directly.
 */
#include "qt/widgets/two_d_image.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "qt/ports/qt_image.h"
#include "qt/widgets/mdi_child.h"

namespace cme {

TwoDImage::TwoDImage(TMDIChild& owner, int plane, QWidget* parent)
    : QWidget(parent), owner_(owner), plane_(plane) {
  // Qt then does not clear the background before a paint, so paintEvent() has to cover the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);  // the status bar shows the world point under the pointer
}

void TwoDImage::paintEvent(QPaintEvent*) {
  // Comes before bitmap_ is tested and wrapped, so that what it draws there shows in this same
  // paint.
  owner_.paintPendingPlanes();
  QPainter painter(this);
  if (!bitmap_ || bitmap_->width() == 0 || bitmap_->height() == 0) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  const QImage picture = WrapImage(*bitmap_);
  painter.drawImage(0, 0, picture);
  if (picture.width() < width() || picture.height() < height()) {
    // The right strip has the full height and the bottom one stops at the picture's width, so they
    // do not overlap: a 280 x 150 picture in a 300 x 200 widget leaves 20 x 200 and 280 x 50.
    painter.fillRect(picture.width(), 0, width() - picture.width(), height(), Qt::white);
    painter.fillRect(0, picture.height(), picture.width(), height() - picture.height(), Qt::white);
  }
}

void TwoDImage::mousePressEvent(QMouseEvent* event) {
  owner_.TwoDMouseDown(plane_, event->button(), event->position().toPoint().x(),
                       event->position().toPoint().y(), event->modifiers());
}

void TwoDImage::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click that is no pick is the second press it always was (the Zoom tool zooms
  // twice).
  if (!owner_.TwoDDoubleClick(plane_, event->button(), event->position().toPoint().x(),
                              event->position().toPoint().y(), event->modifiers()))
    mousePressEvent(event);
}

void TwoDImage::mouseMoveEvent(QMouseEvent* event) {
  owner_.TwoDMouseMove(plane_, event->position().toPoint().x(), event->position().toPoint().y());
}

void TwoDImage::mouseReleaseEvent(QMouseEvent* event) {
  owner_.TwoDMouseUp(plane_, event->button(), event->position().toPoint().x(),
                     event->position().toPoint().y());
}

void TwoDImage::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 units for a usual wheel notch, so 240 becomes 2.0 steps and a fine wheel's 60
  // becomes 0.5.
  owner_.TwoDWheel(plane_, event->position().toPoint().x(), event->position().toPoint().y(),
                   event->angleDelta().y() / 120.0);
}

void TwoDImage::leaveEvent(QEvent*) { owner_.TwoDLeave(); }

}  // namespace cme
