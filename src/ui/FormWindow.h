#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/WindowPlacement.h"

class QWidget;

namespace ostrune {

// The font of the directory forms, as of the main window: "MS Sans Serif", 11 pixels high
// (the system's sans-serif face where that one is missing). The forms' fixed layouts are
// measured for it.
QFont formFont();

// The forms' fixed layouts are measured for the original faces. Where the system's face is
// wider, a control's font is narrowed just enough for its text to fit whole within the
// control's width, beside whatever else the control draws (a radio button's indicator).
void fitTextToWidth(QWidget& control, const QString& text);
// The same for controls that stand together (the labels of a column): each is fitted, and then
// all take the narrowest font among them, so that they read as one size.
void fitTextsToWidth(const QList<QWidget*>& controls, const QStringList& texts);

}  // namespace ostrune
