/*
 * Builds a fixed-size dialog from absolutely placed labels, with its logo painted in code. The
 * helpers paint and style the parts, the constructor places them and connects their signals, and
 * the link slots each hand one constant address to the desktop. The link colour is worked out from
 * the window's background, so that it suits light and dark palettes alike.
 */
#include "app/TAboutForm.h"

#include <QDesktopServices>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/ClickableLabel.h"

namespace ostrune {

// The project has no web presence of its own yet; these reserved names never resolve to
// someone else's site.
const QString TAboutForm::kHomePage = QStringLiteral("https://ostrune.example/");
const QString TAboutForm::kDownloadPage = QStringLiteral("https://ostrune.example/download/");
const QString TAboutForm::kContributorMail = QStringLiteral("mailto:maps@ostrune.example");

namespace {

QFont arial(int pixels, bool bold, bool italic) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// Takes a label made by the caller, so that plain and clickable ones share this code, and gives it
// to the parent, which then owns it. adjustSize must follow the text and the font, since the size
// depends on both.
QLabel* placedLabel(QWidget* parent, QLabel* label, const QString& text, QPoint at,
                    const QFont& font, const QColor& color) {
  label->setParent(parent);
  label->setText(text);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->adjustSize();
  label->move(at);
  return label;
}

ClickableLabel* link(QWidget* parent, const QString& text, QPoint at) {
  auto* label = new ClickableLabel;
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  font.setUnderline(true);
  // The colour is computed once, from the parent's palette at the time of the call.
  placedLabel(parent, label, text, at, font,
              TAboutForm::linkColour(parent->palette().color(QPalette::Window)));
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

// The relative luminance of a colour, and the contrast ratio of two, as the web's accessibility
// guidelines define them.
double luminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The larger luminance goes on top, so the order of the arguments does not matter. The result
  // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The logo: the program's name on a night sky over a city's roofs.
QPixmap logoPicture() {
  QPixmap picture(340, 128);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, 128);
  sky.setColorAt(0, QColor(0x10, 0x10, 0x30));
  sky.setColorAt(1, QColor(0x60, 0x40, 0x20));
  painter.fillRect(picture.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x08, 0x08, 0x08));
  // Pairs of left edge and height; a roof reaches to the next pair's left edge. The first covers x
  // 0 to 30 from y 128 - 40 = 88 down, and the last pair only closes the row at 340.
  const int roofs[][2] = {{0, 40},   {30, 70},  {60, 30},  {95, 55},  {130, 20}, {160, 65},
                          {200, 35}, {240, 50}, {270, 25}, {305, 60}, {340, 40}};
  for (size_t i = 0; i + 1 < std::size(roofs); ++i) {
    painter.drawRect(roofs[i][0], 128 - roofs[i][1], roofs[i + 1][0] - roofs[i][0], roofs[i][1]);
  }
  // The pen was switched off for the roofs, but text is drawn with it.
  painter.setPen(QColor(0xd0, 0xb0, 0x40));
  painter.setFont(arial(48, true, false));
  painter.drawText(picture.rect().adjusted(0, 0, 0, -24), Qt::AlignCenter,
                   QStringLiteral("OSTRUNE"));
  return picture;
}

}  // namespace

QColor TAboutForm::linkColour(const QColor& background) {
  constexpr double kReadable = 4.5;
  QColor colour(Qt::yellow);
  // The first pass gives full yellow again, later ones darken it by 5. On white the ratio is about
  // 1.07 at 255, 4.37 at 125 and 4.68 at 120, so 120 is kept; on black, yellow already has 19.6
  // and the loop is skipped.
  for (int value = 255; value >= 0 && contrast(colour, background) < kReadable; value -= 5) {
    colour = QColor::fromHsv(60, 255, value);
  }
  return colour;
}

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setWindowTitle(QStringLiteral("About OSTRN"));
  setFixedSize(468, 266);
  const QColor olive(0x80, 0x80, 0x00);

  Logo = new ClickableLabel(this);
  Logo->setPixmap(logoPicture());
  Logo->setGeometry(72, 8, 340, 128);
  Logo->setCursor(Qt::PointingHandCursor);

  placedLabel(this, new QLabel, QStringLiteral("Ostrune"), {8, 144}, arial(16, true, false), olive);
  placedLabel(this, new QLabel, QStringLiteral("Version 1.5"), {8, 168}, arial(15, false, true),
              olive);
  // The credits end before the contributor's link at x 184.
  placedLabel(this, new QLabel, QStringLiteral("With thanks to"), {8, 192}, arial(13, false, false),
              olive);
  Label5 = link(this, QStringLiteral("the mapping community"), {184, 192});
  Label4 = link(this, kDownloadPage, {8, 208});

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(208, 232, 75, 25);
  ok->setDefault(true);

  connect(Logo, &ClickableLabel::clicked, this, &TAboutForm::LogoClick);
  // Label5's clicks go to the slot numbered 3, which opens the mail address.
  connect(Label5, &ClickableLabel::clicked, this, &TAboutForm::Label3Click);
  connect(Label4, &ClickableLabel::clicked, this, &TAboutForm::Label4Click);
  connect(ok, &QPushButton::clicked, this, &TAboutForm::BtnOKClick);
}

// Each link is handed to the desktop's "open" action; whether it succeeds is not examined.
void TAboutForm::LogoClick() {
  QDesktopServices::openUrl(QUrl(kHomePage));
}
void TAboutForm::Label3Click() {
  QDesktopServices::openUrl(QUrl(kContributorMail));
}
void TAboutForm::Label4Click() {
  QDesktopServices::openUrl(QUrl(kDownloadPage));
}
void TAboutForm::BtnOKClick() {
  accept();
}

}  // namespace ostrune
