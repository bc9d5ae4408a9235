#pragma once

#include <QFont>

#include "platform/WindowPlacement.h"

namespace ostrune {

// The font of the directory forms, as of the main window: "MS Sans Serif", 11 pixels high
// (the system's sans-serif face where that one is missing). The forms' fixed layouts are
// measured for it.
QFont formFont();

}  // namespace ostrune
