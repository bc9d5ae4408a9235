#include "ui/TImage.h"

#include <QPainter>

namespace ostrune {

QRect pictureRectInBox(QSize picture, QSize box) {
  const int w = picture.width();
  const int h = picture.height();
  const int boxW = box.width();
  const int boxH = box.height();
  int shownW = w;
  int shownH = h;
  if (w > boxW || h > boxH) {
    const double ratio = double(w) / double(h);
    if (w > h) {
      shownW = boxW;
      shownH = int(boxW / ratio);
      if (shownH > boxH) {
        shownH = boxH;
        shownW = int(boxH * ratio);
      }
    } else {
      shownH = boxH;
      shownW = int(boxH * ratio);
      if (shownW > boxW) {
        shownW = boxW;
        shownH = int(boxW / ratio);
      }
    }
  }
  // Integer division truncates toward zero, also for a negative difference.
  return QRect((boxW - shownW) / 2, (boxH - shownH) / 2, shownW, shownH);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(QImage picture) {
  picture_ = std::move(picture);
  shown_ = QPixmap();
  update();
}

QRect TImage::shownRect() const {
  if (picture_.isNull()) {
    return {};
  }
  return pictureRectInBox(picture_.size(), size());
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
  const QRect where = shownRect();
  if (where.isEmpty()) {
    return;
  }
  if (shown_.size() != where.size()) {
    shown_ = QPixmap::fromImage(
        picture_.scaled(where.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  QPainter painter(this);
  if (picture_.hasAlphaChannel()) {
    static const QPixmap board = [] {
      QPixmap squares(2 * kCheckerSquare, 2 * kCheckerSquare);
      squares.fill(QColor::fromRgb(kCheckerLight));
      QPainter checker(&squares);
      checker.fillRect(0, 0, kCheckerSquare, kCheckerSquare, QColor::fromRgb(kCheckerDark));
      checker.fillRect(kCheckerSquare, kCheckerSquare, kCheckerSquare, kCheckerSquare,
                       QColor::fromRgb(kCheckerDark));
      return squares;
    }();
    painter.setBrushOrigin(where.topLeft());
    painter.fillRect(where, QBrush(board));
  }
  painter.drawPixmap(where.topLeft(), shown_);
}

void TImage::resizeEvent(QResizeEvent* event) {
  shown_ = QPixmap();
  QWidget::resizeEvent(event);
}

}  // namespace ostrune
