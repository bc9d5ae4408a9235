#pragma once

#include <QString>

#include "files/WriteSteps.h"

namespace ostrune {

// The folders that AppDir, the folder of the settings file, the stock lists and the icon
// files, is chosen from.
struct AppDirPlaces {
  QString workingDir;  // the process's working directory
  QString programDir;  // the running program's own folder
  QString dataDir;     // the installed program's shared data; an installed program has it
  QString userDir;     // the user's own folder for the program ($XDG_CONFIG_HOME/ostrune)
};

// The places of the running program.
AppDirPlaces runningAppDirPlaces();

// Whether the program runs as installed under a prefix: its shared data folder exists.
bool runsInstalled(const AppDirPlaces& places);

// Which folder is AppDir:
// - the working directory when the settings file lies there;
// - for a program that is not installed (the build folder, a portable copy), its own folder
//   when the settings file lies there, else the working directory;
// - for an installed program, the user's own folder. Its own folder is never taken, so that
//   nothing is ever written into an installed program's folder.
QString chooseAppDir(const AppDirPlaces& places);

// chooseAppDir, made ready for use: when it is the user's own folder, the folder is created
// if need be, and each shipped data file (the stock lists and icon files) that it lacks is
// copied in from the data folder, so that the user can rewrite them there. A file the user
// already has stays as it is; one that the data folder lacks is left out. Each copy is whole or
// absent. Throws UserError, "Cannot create directory <folder>" or "Cannot create file <file>",
// when the folder or a copy cannot be made. steps are the atomic write's steps (tests fail them).
QString takeAppDir(const AppDirPlaces& places, const WriteSteps& steps = {});

// chooseAppDir for a command that writes nothing: the user's own folder, before a first start has
// made it, gives the installed data folder, whose shipped files that start would copy into it.
QString readAppDir(const AppDirPlaces& places);

}  // namespace ostrune
