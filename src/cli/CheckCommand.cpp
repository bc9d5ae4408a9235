#include "cli/CheckCommand.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include "analysis/ArchiveCheck.h"
#include "analysis/StockLists.h"
#include "cli/ScanCommand.h"
#include "files/RegularFile.h"
#include "formats/FormatError.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"

namespace ostrune::cli {
namespace {

QString commandName() {
  return QStringLiteral("check");
}

QString usage() {
  return QStringLiteral(
             "Usage: %1 check [OPTIONS] FILE\n"
             "\n"
             "Tells whether the zip archive or self-extracting program FILE holds what its maps\n"
             "need. Every .bsp and .map file under maps/ or main/maps/ (letter case ignored) is\n"
             "read from the archive, without extracting anything; each sky image, texture and\n"
             "sound that a map needs and that is neither in the archive nor in the stock lists\n"
             "is named, one a line, and a line of totals ends the list:\n"
             "  maps/mymap.bsp: missing main/textures/mymap/wall2.tga (texture)\n"
             "\n"
             "Options:\n")
             .arg(toolName()) +
         appDirUsage() +
         QStringLiteral(
             "  --sky, --no-sky         check each map's sky images (default: on)\n"
             "  --sounds, --no-sounds   check each map's sounds (default: on)\n"
             "  --textures, --no-textures  check each map's textures (default: on)\n"
             "  --bsp, --no-bsp         check that each map source comes with its compiled map\n"
             "                          (default: on)\n"
             "  --table                 print every file the maps need instead, tab-separated:\n"
             "                          its name, its kind and where it was found (archive,\n"
             "                          stock, missing)\n"
             "  --why                   with --table, add a column: the map that needs the file\n"
             "  -h, --help              show this help\n"
             "\n"
             "A sky's reflection image (winrefl) is optional: it counts only when the archive\n"
             "holds it. Names are matched as the game matches them, letter case ignored. An entry\n"
             "whose name the installer refuses (\"..\", a device, a character that Windows does\n"
             "not allow) is named in a warning and counts as not in the archive.\n"
             "\n"
             "Exit status: 0 when nothing is missing, 3 when something is, 1 when FILE is not an\n"
             "archive that can be read or a map in it could not be read, 2 for a wrong command\n"
             "line.\n");
}

QString kindText(MapFileKind kind) {
  switch (kind) {
    case MapFileKind::CompiledMap:
      return QStringLiteral("compiled map");
    case MapFileKind::Sky:
      return QStringLiteral("sky");
    case MapFileKind::Texture:
      return QStringLiteral("texture");
    case MapFileKind::Sound:
      return QStringLiteral("sound");
  }
  return {};
}

QString whereText(FoundIn where) {
  switch (where) {
    case FoundIn::Archive:
      return QStringLiteral("archive");
    case FoundIn::Stock:
      return QStringLiteral("stock");
    case FoundIn::Missing:
      return QStringLiteral("missing");
  }
  return {};
}

// "1 file", "2 files".
QString counted(qsizetype count, const QString& one, const QString& many) {
  return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// Opens the archive; false, with the reason told, when it cannot be read.
bool openArchive(QFile& file, const QString& name, Dialogs& dialogs) {
  const ReadFailure failure = openRegularFile(file, name);
  if (failure == ReadFailure::None) {
    return true;
  }
  if (failure == ReadFailure::NotRegularFile) {
    dialogs.error(QStringLiteral("cannot read %1").arg(name) + readFailureReason(failure));
  } else if (!QFileInfo::exists(name)) {
    dialogs.error(QStringLiteral("cannot open %1: there is no such file").arg(name));
  } else {
    dialogs.error(QStringLiteral("cannot open %1").arg(name));
  }
  return false;
}

void warnRefused(const QString& archive, const std::vector<RefusedEntry>& refused,
                 Dialogs& dialogs) {
  if (refused.empty()) {
    return;
  }
  QStringList named;
  for (const RefusedEntry& entry : refused) {
    named.append(QStringLiteral("%1 (%2)").arg(withControlsEscaped(entry.name), entry.reason));
  }
  dialogs.warning(QStringLiteral("%1 holds %2 that the installer refuses, counted as not in the "
                                 "archive: ")
                      .arg(archive, counted(qsizetype(refused.size()), QStringLiteral("name"),
                                            QStringLiteral("names"))) +
                  named.join(QStringLiteral("; ")));
}

// Every file the maps need, one a line: name, kind, where, and with why the map.
QString table(const ArchiveCheck& check, bool why) {
  QString out;
  for (const NeededFile& needed : check.files) {
    QStringList cells{withControlsEscaped(needed.file.path), kindText(needed.file.kind),
                      whereText(needed.file.where)};
    if (why) {
      cells.append(withControlsEscaped(check.maps.at(size_t(needed.map)).name));
    }
    out += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return out;
}

// The missing files, map by map, and the totals.
QString report(const ArchiveCheck& check) {
  QString out;
  for (const CheckedMap& map : check.maps) {
    for (const CheckedFile& file : map.files) {
      if (file.where == FoundIn::Missing) {
        out += QStringLiteral("%1: missing %2 (%3)\n")
                   .arg(withControlsEscaped(map.name), withControlsEscaped(file.path),
                        kindText(file.kind));
      }
    }
  }
  qsizetype totals[3] = {};
  for (const NeededFile& needed : check.files) {
    ++totals[int(needed.file.where)];
  }
  out +=
      QStringLiteral("%1 missing for %2; %3 found in the archive, %4 in the stock game\n")
          .arg(counted(totals[int(FoundIn::Missing)], QStringLiteral("file"),
                       QStringLiteral("files")),
               counted(qsizetype(check.maps.size()), QStringLiteral("map"), QStringLiteral("maps")))
          .arg(totals[int(FoundIn::Archive)])
          .arg(totals[int(FoundIn::Stock)]);
  return out;
}

}  // namespace

Command checkCommand() {
  return {commandName(), QStringLiteral("[OPTIONS] FILE"),
          QStringLiteral("tell whether a zip or installer holds what its maps need"), &usage,
          &runCheck};
}

int runCheck(const QStringList& arguments, Dialogs& dialogs) {
  QCommandLineParser parser;
  const QCommandLineOption appDir(QStringLiteral("appdir"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption tableOption(QStringLiteral("table"));
  const QCommandLineOption why(QStringLiteral("why"));
  const Switch sky(QStringLiteral("sky"), true);
  const Switch sounds(QStringLiteral("sounds"), true);
  const Switch textures(QStringLiteral("textures"), true);
  const Switch bsp(QStringLiteral("bsp"), true);
  parser.addOptions({appDir, tableOption, why});
  for (const Switch* s : {&sky, &sounds, &textures, &bsp}) {
    parser.addOption(s->on);
    parser.addOption(s->off);
  }
  if (const std::optional<int> status =
          parseCommandLine(parser, arguments, checkCommand(), dialogs)) {
    return *status;
  }
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) {
    return usageError(dialogs, QStringLiteral("the archive to check is missing: FILE"),
                      checkCommand());
  }
  if (files.size() > 1) {
    return usageError(
        dialogs, QStringLiteral("one archive at a time: \"%1\" is one too many").arg(files.at(1)),
        checkCommand());
  }

  SharedState state;
  if (const std::optional<int> status =
          appDirFromCommandLine(parser, appDir, state, dialogs, /*writeNothing=*/true)) {
    return *status;
  }
  LoadStockLists(state, dialogs);
  ScanOptions options;
  options.sky = sky.value(arguments);
  options.sounds = sounds.value(arguments);
  options.textures = textures.value(arguments);
  options.bsp = bsp.value(arguments);

  const QString& name = files.first();
  QFile file;
  if (!openArchive(file, name, dialogs)) {
    return ExitFailure;
  }
  ArchiveCheck check;
  try {
    check = CheckArchive(file, state, options);
  } catch (const formats::FormatError& failure) {
    dialogs.error(QStringLiteral("%1 is not a zip archive that can be read: %2")
                      .arg(name, QString::fromUtf8(failure.what())));
    return ExitFailure;
  }

  warnRefused(name, check.refused, dialogs);
  if (check.maps.empty()) {
    dialogs.warning(
        QStringLiteral("%1 holds no map: no .bsp or .map file under maps/ or main/maps/")
            .arg(name));
  }
  bool unread = false;
  for (const CheckedMap& map : check.maps) {
    for (const QString& problem : map.problems) {
      dialogs.error(withControlsEscaped(problem));
      unread = true;
    }
  }
  writeStdout(parser.isSet(tableOption) ? table(check, parser.isSet(why)) : report(check));
  const bool missing = std::any_of(check.files.begin(), check.files.end(), [](const NeededFile& f) {
    return f.file.where == FoundIn::Missing;
  });
  return unread ? ExitFailure : missing ? ExitLeftOut : ExitSuccess;
}

}  // namespace ostrune::cli
