#pragma once

#include <QString>
#include <QStringList>

namespace ostrune {

// The folders of a program installed under a prefix, found from the program's own folder
// (<prefix>/bin) so that the installed tree works wherever it was put: another prefix, or a
// staging folder (DESTDIR). Each is a path whether or not it exists; a program that was not
// installed (the build folder, a portable copy) has none of them.

// <prefix>/share/ostrune: the self-extractor stub, and the stock lists and icon files that a
// user's own folder starts with.
QString installedDataDirectory(const QString& programDir);
// <prefix>/lib/ostrune: the zip engine library.
QString installedLibraryDirectory(const QString& programDir);

// The running program's own folder; empty before the application object exists.
QString programDirectory();

// The files of the installed data folder that are copied into a user's own folder on its first
// start: the stock lists and the icon files, which the user may then rewrite.
QStringList shippedDataFiles();

// The user's own folder for the program's settings: $XDG_CONFIG_HOME/ostrune, or
// ~/.config/ostrune when that variable is unset, empty, not an absolute path or not UTF-8.
QString userConfigDirectory();

}  // namespace ostrune
