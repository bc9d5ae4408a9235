#include "analysis/TFormUpdate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>

namespace ostrune {
namespace {

// Repainting after every item of a long list would cost more than the work itself; a few
// milliseconds between paints look the same to the user.
constexpr qint64 kRepaintIntervalMs = 15;

}  // namespace

TFormUpdate::TFormUpdate(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFixedSize(303, 71);
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  setFont(font);
  Msg1 = new QLabel(this);
  Msg1->setGeometry(8, 8, 289, 17);
  Msg2 = new QLabel(this);
  Msg2->setGeometry(8, 24, 289, 17);
  // The lines show names as they are, never as markup, and keep their size: a new text then
  // costs no layout of the window, which matters when it changes for every entry of a long list.
  for (QLabel* line : {Msg1, Msg2}) {
    line->setTextFormat(Qt::PlainText);
    line->setFixedSize(line->size());
  }
  ProgressBar = new QProgressBar(this);
  ProgressBar->setGeometry(8, 48, 289, 16);
  ProgressBar->setMinimum(0);
  ProgressBar->setTextVisible(false);
}

void TFormUpdate::begin(const QString& caption, const QString& firstLine, int maximum) {
  setWindowTitle(caption);
  Msg1->setText(firstLine);
  Msg2->clear();
  // A range of 0 to 0 would turn the bar into a busy indicator; with a maximum of 0 every
  // position is 0, so a range of 0 to 1 shows the same empty bar.
  ProgressBar->setMaximum(std::max(maximum, 1));
  ProgressBar->setValue(0);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - rect().center());
  }
  show();
  paintNow();
}

void TFormUpdate::step(const QString& secondLine, int position) {
  Msg2->setText(secondLine);
  ProgressBar->setValue(position);
  if (sinceRepaint_.elapsed() >= kRepaintIntervalMs) {
    paintNow();
  }
}

void TFormUpdate::end() {
  close();
  hide();
}

void TFormUpdate::paintNow() {
  repaint();
  sinceRepaint_.start();
}

}  // namespace ostrune
