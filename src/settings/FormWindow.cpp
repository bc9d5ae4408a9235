#include "settings/FormWindow.h"

namespace ostrune {

QFont formFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

}  // namespace ostrune
