#include "ui/TGroupBox.h"

namespace ostrune {

TGroupBox::TGroupBox(const QString& title, QWidget* parent) : QGroupBox(parent) {
  // The title's box lies in the margin above the frame, centred on the frame's line; the frame
  // is left out behind it. A padding of one pixel keeps the line off the letters.
  setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); margin-top: %1px; }"
                               "QGroupBox::title { subcontrol-origin: margin;"
                               " subcontrol-position: top left; left: %2px; padding: 0 1px; }")
                    .arg(kFrameTop)
                    .arg(kTitleLeft - 1));
  // The title after the style sheet: set before, it would be measured by the plain style first,
  // in a bold font that the box never shows.
  setTitle(title);
}

}  // namespace ostrune
