// The preview's picture control: where a picture is shown in its box.
#include <gtest/gtest.h>

#include <QImage>

#include "ui/TImage.h"

namespace ostrune {
namespace {

TEST(PictureRectInBox, ScalesDownKeepingTheRatioNeverUpAndCentres) {
  const QSize box(141, 144);
  struct Case {
    QSize picture;
    QRect shown;
  } cases[] = {
      {{282, 100}, {0, 47, 141, 50}},  // wider than the box: fitted to its width
      {{100, 50}, {20, 47, 100, 50}},  // smaller: its own size, centred
      {{141, 144}, {0, 0, 141, 144}},  // the box's size exactly
      {{100, 300}, {46, 0, 48, 144}},  // higher: fitted to the height
      {{200, 200}, {0, 1, 141, 141}},  // square: the height first, then the width
      {{1000, 10}, {0, 71, 141, 1}},   // a sliver
      {{150, 100}, {0, 25, 141, 94}},  // wider, the height follows
      {{1, 1}, {70, 71, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictureRectInBox(c.picture, box), c.shown)
        << c.picture.width() << " x " << c.picture.height();
  }
}

TEST(TImage, ShowsItsPictureInItsAreaAndTakesNullForEmpty) {
  TImage image;
  image.resize(141, 144);
  EXPECT_TRUE(image.shownRect().isEmpty());
  QImage picture(282, 100, QImage::Format_RGB32);
  picture.fill(Qt::red);
  image.setPicture(picture);
  EXPECT_EQ(image.shownRect(), QRect(0, 47, 141, 50));
  const QImage drawn = image.grab().toImage();
  EXPECT_EQ(QColor(drawn.pixel(70, 60)), QColor(Qt::red));
  EXPECT_NE(QColor(drawn.pixel(70, 20)), QColor(Qt::red));
  image.clear();
  EXPECT_TRUE(image.picture().isNull());
  EXPECT_TRUE(image.shownRect().isEmpty());
}

// A picture whose alpha is 0 everywhere shows the checkerboard where it stands, not the box's
// background, which looked as if nothing had loaded; half-transparent pixels are drawn over it.
TEST(TImage, APictureWithAlphaIsShownOnACheckerboard) {
  TImage image;
  image.resize(141, 144);
  QImage clear(60, 60, QImage::Format_ARGB32);
  clear.fill(QColor(0x40, 0x80, 0xc0, 0));
  image.setPicture(clear);
  const QRect where = image.shownRect();
  ASSERT_EQ(where, QRect(40, 42, 60, 60));
  const QImage drawn = image.grab().toImage();
  const int square = TImage::kCheckerSquare;
  EXPECT_EQ(drawn.pixel(where.left(), where.top()), TImage::kCheckerDark);
  EXPECT_EQ(drawn.pixel(where.left() + square, where.top()), TImage::kCheckerLight);
  EXPECT_EQ(drawn.pixel(where.left() + square, where.top() + square), TImage::kCheckerDark);
  EXPECT_NE(drawn.pixel(where.left() - 1, where.top()), TImage::kCheckerDark);

  QImage opaque(60, 60, QImage::Format_ARGB32);
  opaque.fill(QColor(0x40, 0x80, 0xc0, 0xff));
  image.setPicture(opaque);
  EXPECT_EQ(image.grab().toImage().pixel(where.left(), where.top()), 0xff4080c0);
}

}  // namespace
}  // namespace ostrune
