#pragma once

#include <QStringList>

#include "cli/Command.h"

namespace ostrune::cli {

// "check [OPTIONS] FILE": reads the zip archive or self-extracting program FILE without
// extracting it, works out what each of its maps needs as scan does, and prints one line for
// each file that a map needs and that is neither in the archive nor in the stock lists
// ("maps/mymap.bsp: missing main/textures/mymap/wall2.tga (texture)"), then a line of totals; or
// with --table every needed file, tab-separated: its name, kind and where it was found, with
// --why the map that needs it. Names that the installer refuses are named in one warning; a map
// that cannot be read is named with the reason. Nothing is written. Exit status 0 when nothing
// is missing, 3 when something is, 1 when FILE is no archive that can be read or a map in it
// could not be read, 2 for a wrong command line.
Command checkCommand();

int runCheck(const QStringList& arguments, Dialogs& dialogs);

}  // namespace ostrune::cli
