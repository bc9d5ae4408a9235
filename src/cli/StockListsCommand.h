#pragma once

#include <QStringList>

#include "cli/Command.h"

namespace ostrune::cli {

// "stock-lists --install DIR [--out DIR]": writes skys.txt, sounds.txt and textures.txt, read
// from the game installation DIR, into the output directory (default: the working directory).
// Exit status 0 when the three files were written; 1 when the installation could not be read or
// a file could not be written ("error: <message>" on standard error, no list file changed by a
// failed read); 2 for a wrong command line, such as a missing --install.
Command stockListsCommand();

int runStockLists(const QStringList& arguments, Dialogs& dialogs);

}  // namespace ostrune::cli
