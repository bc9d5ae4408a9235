#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

#include "analysis/ScanMaps.h"
#include "cli/Command.h"
#include "state/SharedState.h"

namespace ostrune::cli {

// "scan [options] [MAP...]": builds the package contents exactly as the main window does for
// the same settings, map list and include list, and prints them one entry a line in their
// order, or with --table the contents table's four cells, tab-separated, in the table's order.
// --why adds a tab and what brought the entry in: the map list entry for a map's own files, sky,
// textures and sounds, the include list line for an include entry or a rule's expansion.
// --missing prints only the entries whose file does not exist under the install directory (as
// the table's "Exists" column has it), with that second column.
// An entry whose line would hold a line break, a tab or another control character is left out,
// and one warning names them all with those characters escaped, so that the output stays one
// entry a line. Messages the window shows in boxes go to standard error. Exit status 0; 1 when a
// map was missing or could not be read, a list file could not be opened, --missing found a
// missing file, or entries were left out; 2 for a wrong command line.
Command scanCommand();

int runScan(const QStringList& arguments, Dialogs& dialogs);

// A command line's package contents, built as scan builds them.
struct PackageScan {
  QCommandLineParser parser;  // holds the values of the calling command's own options too
  SharedState state;
  ScanOptions options;
  // Whether the calling command needs to know what brought each entry in, asked once the command
  // line is parsed; without it nothing is gathered.
  std::function<bool(const QCommandLineParser&)> wantOrigins;
  // Whether it needs the install directory (to look at the files or pack them), asked likewise.
  std::function<bool(const QCommandLineParser&)> needsInstallDir;
  PackageOrigins origins;  // what brought each entry in, when wanted
  bool failed = false;     // a map was missing (named, and left out of maps) or could not be read
  QStringList maps;        // the map list the contents were built from
  QString mapListFile;     // the list files read, when given
  QString includeListFile;
};

// Parses the options of scan, with the calling command's extraOptions, reads the settings and
// lists they name and builds the package contents into scan, with their origins when the caller
// wants them. A MAP argument is taken as mapArgumentsUsage says; each map of the list whose file
// is not in the map directory is named ("no map city3 in /games/kp/main/maps") and the others are
// scanned. Returns the command's exit status when it ends here (a wrong command line, with
// command's help hint; --help; an --appdir without ostrn.ini; settings without the map directory
// or the install directory the run needs, said once; a MAP path outside the map directory; a list
// file that could not be read), nullopt when the contents were built.
std::optional<int> scanPackage(const QStringList& arguments,
                               const QList<QCommandLineOption>& extraOptions,
                               const Command& command, Dialogs& dialogs, PackageScan& scan);

// The help lines of the options that scanPackage takes, and of its MAP arguments.
QString scanOptionsUsage();
QString mapArgumentsUsage();
// The help lines of --appdir alone, which is among them.
QString appDirUsage();

// Takes state.AppDir from the option appDir (--appdir DIR), or else as the window takes it (or,
// with writeNothing, as readAppDir takes it, without making the user's folder). Returns the
// command's exit status when it ends here: a folder that cannot be made ready, or an --appdir
// without ostrn.ini (a wrong command line); nullopt when state.AppDir is set.
std::optional<int> appDirFromCommandLine(const QCommandLineParser& parser,
                                         const QCommandLineOption& appDir, SharedState& state,
                                         Dialogs& dialogs, bool writeNothing = false);

// A switch with its "--no-" twin; the last one given wins. After "--" every argument is a map
// name, so no switch is looked for there.
struct Switch {
  QCommandLineOption on;
  QCommandLineOption off;
  bool fallback;

  Switch(const QString& name, bool byDefault)
      : on(name), off(QStringLiteral("no-") + name), fallback(byDefault) {}
  bool value(const QStringList& arguments) const {
    bool result = fallback;
    for (const QString& argument : arguments) {
      if (argument == QLatin1String("--")) {
        break;
      }
      if (argument == QLatin1String("--") + on.names().constFirst()) {
        result = true;
      } else if (argument == QLatin1String("--") + off.names().constFirst()) {
        result = false;
      }
    }
    return result;
  }
};

// Whether a text holds a line break or another control character (a tab among them), which
// would break a line of a listing or a column of a table apart.
bool holdsControlCharacter(const QString& text);
// A name for a message line: its control characters, and the controls that reorder text, as
// \xHH (\uHHHH beyond Latin-1), so that it stays on one line and shows what it holds.
QString withControlsEscaped(const QString& text);

}  // namespace ostrune::cli
