#pragma once

#include <QString>

namespace ostrune {

// The application's title: the main window's caption, the taskbar text and the caption of the
// general error box and of the plain message boxes.
inline QString applicationTitle() {
  return QStringLiteral("Ostrune v1.5");
}

// The version that --version prints and the package carries: the project's version in the build.
QString applicationVersion();

// The name of the desktop entry and of the icon in the icon theme (a reverse-DNS id), which
// the window system matches the program's windows with.
QString applicationId();

}  // namespace ostrune
