#include "ui/FormWindow.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace ostrune {

QFont formFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

namespace {

// The width the text takes when drawn: its advance, or the ink's extent where a glyph reaches
// past it (the left side of a "D").
int drawnWidth(const QFontMetrics& metrics, const QString& text) {
  return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
}

}  // namespace

void fitTextToWidth(QWidget& control, const QString& text) {
  const int needed = drawnWidth(control.fontMetrics(), text);
  const int beside =
      std::max(0, control.sizeHint().width() - control.fontMetrics().horizontalAdvance(text));
  const int room = control.width() - beside - 2;
  if (needed <= room) {
    return;
  }
  // The stretch is tried step by step, since glyph widths are rounded and a computed stretch
  // can fall short.
  QFont narrower = control.font();
  for (int stretch = std::min(99, 100 * room / needed); stretch >= 50; --stretch) {
    narrower.setStretch(stretch);
    if (drawnWidth(QFontMetrics(narrower), text) <= room) {
      break;
    }
  }
  control.setFont(narrower);
}

void fitTextsToWidth(const QList<QWidget*>& controls, const QStringList& texts) {
  int narrowest = QFont::Unstretched;
  for (qsizetype i = 0; i < controls.size(); ++i) {
    fitTextToWidth(*controls.at(i), texts.at(i));
    const int stretch = controls.at(i)->font().stretch();
    narrowest =
        std::min(narrowest, stretch == QFont::AnyStretch ? int(QFont::Unstretched) : stretch);
  }
  for (QWidget* control : controls) {
    QFont font = control->font();
    font.setStretch(narrowest);
    control->setFont(font);
  }
}

}  // namespace ostrune
