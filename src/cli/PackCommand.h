#pragma once

#include <QStringList>

#include "cli/Command.h"

namespace ostrune::cli {

// "pack [scan options] --out FILE [MAP...]": builds the package contents as scan does and packs
// them into the zip archive FILE through the same archive component and zip engine as the
// window's Make Zip, the description file included with --txt. While it packs, a progress line
// (file name, current and total percent) is redrawn on standard error when that is a terminal;
// --quiet shows none, and no message on success. Each file left out is named on standard error
// with its reason, and each missing file. --strict writes nothing when a file is missing;
// --force replaces a FILE that is no zip archive. SIGINT and SIGTERM stop the packing, leave
// every file as it was and end the process by that signal. Exit status 0 when every file that
// exists was added, 3 when the archive was written with some left out, 1 when none was written
// (or it was not converted), 2 for a wrong command line.
Command packCommand();

int runPack(const QStringList& arguments, Dialogs& dialogs);

}  // namespace ostrune::cli
