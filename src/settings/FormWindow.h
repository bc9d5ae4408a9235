#pragma once

#include <QFont>
#include <QMargins>
#include <QSize>

class QWidget;

namespace ostrune {

// The font of the directory forms, as of the main window: "MS Sans Serif", 11 pixels high
// (the system's sans-serif face where that one is missing). The forms' fixed layouts are
// measured for it.
QFont formFont();

// The forms' fixed layouts are measured for the original faces. Where the system's face is
// wider, a control's font (a label, radio button or check box) is narrowed just enough for its
// text to fit the control's width.
void fitTextToWidth(QWidget& control);

// The frame that the window system draws around a top-level window (title bar and borders);
// zero while the window system has not reported it, as before the first show.
QMargins windowFrameMargins(const QWidget& window);

// Moves a top-level window so that its outer rectangle, of outerSize with the frame included,
// is centred on the full primary screen.
void centreOnPrimaryScreen(QWidget& window, QSize outerSize);

}  // namespace ostrune
