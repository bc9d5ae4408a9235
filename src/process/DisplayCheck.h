#pragma once

namespace ostrune {

// Qt ends a program whose window system cannot be reached with an abort (status 134) and the
// advice to reinstall it. A desktop program started where there is no desktop (over ssh, from a
// script) says instead that no display was found, on standard error, and ends with status 1.
//
// requireDisplay() is called before the application object is made, with the program's
// arguments. It ends the process at once when neither the environment nor the arguments name a
// display (no DISPLAY or WAYLAND_DISPLAY, no platform of Qt's by QT_QPA_PLATFORM, and no -platform
// or -display option of Qt's); otherwise a display that cannot be reached while the application
// object is made ends it the same way, with what Qt said of it. displayReached() is called once
// the application object exists: Qt's messages from its making then go out as they came.
void requireDisplay(int argc, char** argv);
void displayReached();

}  // namespace ostrune
