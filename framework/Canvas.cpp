/*
 * Clears to the palette's window colour unless told not to, paints through the Paint callback, and
 * offers mouse presses to MouseDown.
 */
#include "framework/Canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace fw {

void Canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (eraseBackground) painter.fillRect(rect(), palette().window());
  if (!Paint) return;
  Graphics g(painter, width(), height());
  Paint(g);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Without MouseDown, or when it returns false, QWidget handles the press.
  if (!MouseDown || !MouseDown(at.x(), at.y())) QWidget::mousePressEvent(event);
}

}  // namespace fw
