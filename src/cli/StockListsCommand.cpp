#include "cli/StockListsCommand.h"

#include <QCommandLineParser>
#include <QDir>

#include "analysis/StockListGenerator.h"
#include "base/UserError.h"
#include "settings/AppDirectory.h"
#include "ui/Dialogs.h"

namespace ostrune::cli {
namespace {

QString usage() {
  return QStringLiteral(
             "Usage: %1 stock-lists --install DIR [--out DIR]\n"
             "\n"
             "Writes the stock lists skys.txt, sounds.txt and textures.txt from a game\n"
             "installation: the names in its main/pak*.pak files and its loose files under main/.\n"
             "\n"
             "Options:\n"
             "  --install DIR  the game's install directory, the one that holds main/\n"
             "  --out DIR      where the three files go (default: the folder the program reads\n"
             "                 them from, as for scan --appdir)\n"
             "  -h, --help     show this help\n")
      .arg(toolName());
}

}  // namespace

Command stockListsCommand() {
  return {QStringLiteral("stock-lists"), QStringLiteral("--install DIR [--out DIR]"),
          QStringLiteral("write skys.txt, sounds.txt and textures.txt from a game installation"),
          &runStockLists};
}

int runStockLists(const QStringList& arguments, Dialogs& dialogs) {
  QCommandLineParser parser;
  const QCommandLineOption install(QStringLiteral("install"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("DIR"));
  parser.addOptions({install, out});
  if (const std::optional<int> status = parseCommandLine(parser, arguments, usage(), dialogs)) {
    return *status;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return usageError(
        dialogs,
        QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()),
        usage());
  }
  if (!parser.isSet(install)) {
    return usageError(dialogs, QStringLiteral("missing option --install DIR"), usage());
  }
  for (const QCommandLineOption* option : {&install, &out}) {
    if (parser.isSet(*option) && parser.value(*option).isEmpty()) {
      return usageError(
          dialogs, QStringLiteral("--%1 needs a directory").arg(option->names().first()), usage());
    }
  }
  const QString installDir = parser.value(install);

  try {
    const QString outDir = parser.isSet(out)
                               ? parser.value(out)
                               : QDir::toNativeSeparators(takeAppDir(runningAppDirPlaces()));
    StockListGenerator generator(installDir);
    generator.read();
    if (generator.pakFiles().isEmpty()) {
      dialogs.warning(
          QStringLiteral(
              "No pak file in the folder main of %1: the lists hold only its loose files")
              .arg(installDir));
    }
    generator.write(outDir);
    writeStdout(QStringLiteral("Wrote skys.txt, sounds.txt and textures.txt to %1 (skies: %2, "
                               "sounds: %3, textures: %4)\n")
                    .arg(outDir, QString::number(generator.skies().size()),
                         QString::number(generator.sounds().size()),
                         QString::number(generator.textures().size())));
  } catch (const UserError& failure) {
    dialogs.error(failure.message());
    return ExitFailure;
  }
  return ExitSuccess;
}

}  // namespace ostrune::cli
