#include "cli/SampleInstallCommand.h"

#include <QCommandLineParser>
#include <QDir>

#include "base/UserError.h"
#include "sample/SampleInstallation.h"
#include "ui/Dialogs.h"

namespace ostrune::cli {
namespace {

QString usage() {
  return QStringLiteral(
             "Usage: %1 sample-install DIR\n"
             "\n"
             "Writes a small sample installation of the game into DIR (a new or empty folder):\n"
             "an empty Kingpin.exe, two maps under main/maps (a .bsp and a .map) with their sky,\n"
             "textures and sounds, one texture left out on purpose, and a text file and a PCX\n"
             "picture for the include list. Point the program's install directory at DIR and\n"
             "its map directory at DIR/main/maps to try it.\n"
             "\n"
             "Options:\n"
             "  -h, --help  show this help\n")
      .arg(toolName());
}

}  // namespace

Command sampleInstallCommand() {
  return {QStringLiteral("sample-install"), QStringLiteral("DIR"),
          QStringLiteral("write a sample game installation to try the program on"), &usage,
          &runSampleInstall};
}

int runSampleInstall(const QStringList& arguments, Dialogs& dialogs) {
  QCommandLineParser parser;
  const Command command = sampleInstallCommand();
  if (const std::optional<int> status = parseCommandLine(parser, arguments, command, dialogs)) {
    return *status;
  }
  const QStringList positional = parser.positionalArguments();
  if (positional.isEmpty() || positional.first().isEmpty()) {
    return usageError(dialogs, QStringLiteral("missing argument DIR"), command);
  }
  if (positional.size() > 1) {
    return usageError(dialogs, QStringLiteral("unexpected argument \"%1\"").arg(positional.at(1)),
                      command);
  }
  const QString& dir = positional.first();
  try {
    const QStringList files = sample::writeSampleInstallation(dir);
    writeStdout(QStringLiteral("Wrote a sample installation of %1 files to %2\n")
                    .arg(QString::number(files.size()), QDir::toNativeSeparators(dir)));
  } catch (const UserError& failure) {
    dialogs.error(failure.message());
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace ostrune::cli
