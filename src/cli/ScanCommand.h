#pragma once

#include <QStringList>

#include "cli/Command.h"

namespace ostrune::cli {

// "scan [options] [MAP...]": builds the package contents exactly as the main window does for
// the same settings, map list and include list, and prints them one entry a line in their
// order, or with --table the contents table's four cells, tab-separated, in the table's order.
// Messages the window shows in boxes go to standard error. Exit status 0; 1 when a map was
// missing or could not be read, or a list file could not be opened; 2 for a wrong command line.
Command scanCommand();

int runScan(const QStringList& arguments, Dialogs& dialogs);

}  // namespace ostrune::cli
