#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace ostrune {

// Where a picture of the given size is shown in a box of the given size: scaled down to fit,
// keeping its aspect ratio, when it is wider or higher than the box, never enlarged, and centred
// (each offset truncated toward zero). A 282 x 100 picture in a 141 x 144 box is shown at
// 141 x 50 at (0, 47); a 100 x 50 one unscaled at (20, 47).
QRect pictureRectInBox(QSize picture, QSize box);

// The preview's picture control: it holds one picture and shows it centred in its area, scaled
// down when larger (pictureRectInBox). A picture with an alpha channel is shown on a
// checkerboard, so that what is transparent shows as such: one whose alpha is 0 everywhere
// would otherwise look like an empty box, as if it had not loaded.
class TImage : public QWidget {
  Q_OBJECT

 public:
  // The two colours of the checkerboard, and the side of its squares in pixels.
  static constexpr QRgb kCheckerLight = 0xffffffff;
  static constexpr QRgb kCheckerDark = 0xffc8c8c8;
  static constexpr int kCheckerSquare = 6;

  explicit TImage(QWidget* parent = nullptr);

  // Takes the picture, replacing the one held before; a null image leaves the control empty.
  void setPicture(QImage picture);
  // Empties the control.
  void clear() { setPicture(QImage()); }
  const QImage& picture() const { return picture_; }
  // Where the picture is shown now, in the control's coordinates; empty when there is none.
  QRect shownRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage picture_;
  // The picture scaled for the current size, made once per picture and size.
  QPixmap shown_;
};

}  // namespace ostrune
