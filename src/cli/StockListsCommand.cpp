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
             "Usage: %1 stock-lists --install DIR [--out DIR] [--loose]\n"
             "\n"
             "Writes the stock lists skys.txt, sounds.txt and textures.txt from a game\n"
             "installation: the names in its main/pak*.pak files, which is what the game ships.\n"
             "The loose files under main/ are your own work and the custom maps you installed:\n"
             "they count as stock only with --loose.\n"
             "\n"
             "Options:\n"
             "  --install DIR  the game's install directory, the one that holds main/\n"
             "  --out DIR      where the three files go (default: the folder the program reads\n"
             "                 them from, as for scan --appdir); made when its parent exists\n"
             "  --loose        count the loose files under main/env, main/sound and\n"
             "                 main/textures as stock too\n"
             "  -h, --help     show this help\n")
      .arg(toolName());
}

}  // namespace

Command stockListsCommand() {
  return {QStringLiteral("stock-lists"), QStringLiteral("--install DIR [--out DIR] [--loose]"),
          QStringLiteral("write skys.txt, sounds.txt and textures.txt from a game installation"),
          &usage, &runStockLists};
}

int runStockLists(const QStringList& arguments, Dialogs& dialogs) {
  QCommandLineParser parser;
  const QCommandLineOption install(QStringLiteral("install"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption loose(QStringLiteral("loose"));
  parser.addOptions({install, out, loose});
  const Command command = stockListsCommand();
  if (const std::optional<int> status = parseCommandLine(parser, arguments, command, dialogs)) {
    return *status;
  }
  if (!parser.positionalArguments().isEmpty()) {
    return usageError(
        dialogs,
        QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()),
        command);
  }
  if (!parser.isSet(install)) {
    return usageError(dialogs, QStringLiteral("missing option --install DIR"), command);
  }
  for (const QCommandLineOption* option : {&install, &out}) {
    if (parser.isSet(*option) && parser.value(*option).isEmpty()) {
      return usageError(
          dialogs, QStringLiteral("--%1 needs a directory").arg(option->names().first()), command);
    }
  }
  const QString installDir = parser.value(install);
  const bool countLoose = parser.isSet(loose);

  try {
    const QString outDir = parser.isSet(out)
                               ? parser.value(out)
                               : QDir::toNativeSeparators(takeAppDir(runningAppDirPlaces()));
    // A wrong --out is told before the paks are read; a new folder is made when the lists are
    // written.
    StockListGenerator::checkOutputFolder(outDir);
    StockListGenerator generator(installDir, countLoose ? StockListGenerator::LooseFiles::Counted
                                                        : StockListGenerator::LooseFiles::LeftOut);
    generator.read();
    const qsizetype leftOut = generator.looseFilesLeftOut();
    const QString looseHint = leftOut == 1
                                  ? QStringLiteral(
                                        "1 loose file under main/ is not counted as stock; give "
                                        "--loose to count it")
                                  : QStringLiteral(
                                        "%1 loose files under main/ are not counted as stock; give "
                                        "--loose to count them")
                                        .arg(leftOut);
    if (generator.pakFiles().isEmpty()) {
      // Without a pak there is nothing the game ships: empty lists would replace the ones there.
      if (!countLoose) {
        dialogs.error(QStringLiteral("no pak file in the folder main of %1, so nothing to list; "
                                     "the stock lists are left as they were")
                          .arg(installDir));
        if (leftOut > 0) {
          dialogs.information(looseHint);
        }
        return ExitFailure;
      }
      dialogs.warning(
          QStringLiteral(
              "No pak file in the folder main of %1: the lists hold only its loose files")
              .arg(installDir));
    }
    generator.write(outDir);
    if (leftOut > 0) {
      dialogs.information(looseHint);
    }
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
