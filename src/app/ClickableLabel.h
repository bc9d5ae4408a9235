#pragma once

#include <QLabel>

namespace ostrune {

// A label that reports a click with the left button: the about box's picture and links.
class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace ostrune
