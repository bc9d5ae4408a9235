#pragma once

#include <QString>

namespace ostrune {

// Moves a file into the desktop's trash (the freedesktop trash on Linux, the Recycle Bin on
// Windows), from where the user can restore it; its record there names it URL-escaped, as the
// freedesktop trash specification asks. Returns false when it could not be moved; the
// file then stays where it was.
bool moveToTrash(const QString& path);

}  // namespace ostrune
