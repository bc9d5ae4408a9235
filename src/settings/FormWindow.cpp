#include "settings/FormWindow.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/WindowGeometry.h"

namespace ostrune {

QFont formFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

void fitTextToWidth(QWidget& control) {
  // The size hint is the text's width plus what the control draws beside it (an indicator, its
  // spacing), so narrowing until the hint fits leaves that part alone.
  QFont font = control.font();
  for (int stretch = 95; control.sizeHint().width() > control.width() && stretch >= 50;
       stretch -= 5) {
    font.setStretch(stretch);
    control.setFont(font);
  }
}

QMargins windowFrameMargins(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

void centreOnPrimaryScreen(QWidget& window, QSize outerSize) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRect full = screen->geometry();
  const QRect placed = centredWindowRect(full.size(), outerSize.width(), outerSize.height());
  // For a top-level window, move() places the outer (frame) corner.
  window.move(full.topLeft() + placed.topLeft());
}

}  // namespace ostrune
