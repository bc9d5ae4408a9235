#pragma once

#include <QStringList>

#include "cli/Command.h"

namespace ostrune::cli {

// "pack [scan options] --out FILE [MAP...]": builds the package contents as scan does and packs
// them into the zip archive FILE through the same archive component and zip engine as the
// window's Make Zip, the description file included with --txt. While it packs, a progress line
// (file name, current and total percent) is redrawn on standard error when that is a terminal;
// --quiet shows none. Exit status 0 only when files were added, 1 otherwise, 2 for a wrong
// command line.
Command packCommand();

int runPack(const QStringList& arguments, Dialogs& dialogs);

}  // namespace ostrune::cli
