// The about box: the credits line ends before the contributor's link, and the links stay
// readable on the dialog's background.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/ClickableLabel.h"
#include "app/TAboutForm.h"

namespace ostrune {
namespace {

// The contrast ratio of two colours, as the web's accessibility guidelines define it.
double contrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(TAboutForm, TheCreditsEndBeforeTheLinkAndEveryTextFitsTheBox) {
  TAboutForm about;
  about.show();
  EXPECT_EQ(about.Label5->pos(), QPoint(184, 192));
  EXPECT_EQ(about.Label4->pos(), QPoint(8, 208));
  for (QLabel* label : about.findChildren<QLabel*>()) {
    if (label->text().isEmpty()) {
      continue;  // the logo
    }
    const QRect drawn(label->pos(), QSize(label->fontMetrics().horizontalAdvance(label->text()),
                                          label->fontMetrics().height()));
    EXPECT_LE(drawn.right(), 468) << label->text().toStdString();
    if (label != about.Label5 && label->y() == 192) {
      EXPECT_LT(drawn.right(), 184) << label->text().toStdString();
    }
  }
}

TEST(TAboutForm, LinksAreYellowWhereThatIsReadableAndDarkerWhereNot) {
  struct Case {
    QColor background;
    bool yellow;
  } cases[] = {
      {QColor(0x10, 0x10, 0x10), true},  // a dark theme
      {QColor(0x00, 0x00, 0x80), true},  // navy
      {QColor(0xef, 0xef, 0xef), false},
      {QColor(0xc0, 0xc0, 0xc0), false},  // the classic silver
      {Qt::white, false},
  };
  for (const Case& c : cases) {
    const QColor link = TAboutForm::linkColour(c.background);
    EXPECT_EQ(link == QColor(Qt::yellow), c.yellow) << c.background.name().toStdString();
    EXPECT_GE(contrastRatio(link, c.background), 4.5) << c.background.name().toStdString();
    EXPECT_EQ(link.hue(), 60) << c.background.name().toStdString();  // still a yellow
  }
  TAboutForm about;
  EXPECT_EQ(about.Label4->palette().color(QPalette::WindowText),
            TAboutForm::linkColour(about.palette().color(QPalette::Window)));
}

}  // namespace
}  // namespace ostrune
