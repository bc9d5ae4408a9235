/*
 * Turns a left-button release into a click, but only while the pointer is still inside.
 */
#include "app/ClickableLabel.h"

#include <QMouseEvent>

namespace ostrune {

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
}

}  // namespace ostrune
