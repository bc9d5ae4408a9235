#pragma once

#include <QStringList>

#include "cli/Command.h"

namespace ostrune::cli {

// "sample-install DIR": writes a small sample installation of the game into DIR, which must be
// new or empty, so that the program can be tried without the game. Exit status 0 when it was
// written; 1 when DIR is not empty or a file could not be written ("error: <message>" on
// standard error); 2 for a wrong command line.
Command sampleInstallCommand();

int runSampleInstall(const QStringList& arguments, Dialogs& dialogs);

}  // namespace ostrune::cli
