#include "cli/ScanCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>

#include "analysis/ContentsTable.h"
#include "analysis/ProgressDisplay.h"
#include "analysis/ScanMaps.h"
#include "analysis/StockLists.h"
#include "base/SortedList.h"
#include "base/UserError.h"
#include "cli/ForwardingDialogs.h"
#include "files/NativePath.h"
#include "lists/FileDrops.h"
#include "lists/ListFile.h"
#include "lists/MapList.h"
#include "settings/AppDirectory.h"
#include "settings/PathSettings.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"

namespace ostrune::cli {
namespace {

QString usage() {
  return QStringLiteral(
             "Usage: %1 scan [OPTIONS] [MAP...]\n"
             "\n"
             "Prints the package contents of the maps as the main window builds them: one entry\n"
             "a line, in their order.\n"
             "\n"
             "Options:\n")
             .arg(toolName()) +
         scanOptionsUsage() +
         QStringLiteral(
             "  --table                 print the contents table's cells instead, tab-separated\n"
             "  --why                   add a column: what brought the entry in (the map, or\n"
             "                          the include list line)\n"
             "  --missing               print only the entries whose file does not exist under\n"
             "                          the install directory, with the --why column; exit\n"
             "                          status 1 when there is any\n"
             "  -h, --help              show this help\n"
             "\n"
             "%2"
             "After \"--\" every argument is a map name, even one that begins with \"-\".\n"
             "An entry whose name holds a line break, a tab or another control character is\n"
             "left out, named in one warning on standard error, and the exit status is 1.\n")
             .arg(mapArgumentsUsage());
}

// Passes every message on and remembers whether an error was among them (a map that could not
// be read).
class CountingDialogs : public ForwardingDialogs {
 public:
  using ForwardingDialogs::ForwardingDialogs;
  void message(MessageIcon icon, const QString& caption, const QString& text) override {
    if (icon == MessageIcon::Error) {
      ++errors;
    }
    ForwardingDialogs::message(icon, caption, text);
  }
  int errors = 0;
};

}  // namespace

// Whether a text holds a line break or another control character (a tab among them), which
// would break a line of the listing or a column of the table apart.
bool holdsControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
  });
}

QString withControlsEscaped(const QString& text) {
  // The controls of the bidirectional algorithm reorder the rest of the line on a terminal, so
  // that a hostile name could make a warning read as something else.
  const auto bidirectional = [](char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
  };
  QString shown;
  for (const QChar c : text) {
    if (holdsControlCharacter(QString(c)) || bidirectional(c.unicode())) {
      const bool latin1 = c.unicode() < 0x100;
      shown += (latin1 ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
               QString::number(c.unicode(), 16).toUpper().rightJustified(latin1 ? 2 : 4, u'0');
    } else {
      shown += c;
    }
  }
  return shown;
}

namespace {

// The map list as the window keeps it: the list file's entries (repeats stay), then each MAP
// argument's entry not yet there in any letter case, all in ascending order with letter case
// ignored.
QStringList mapListOf(const QStringList& fromFile, const QStringList& arguments) {
  QStringList maps = fromFile;
  sortMapList(maps);
  for (const QString& map : arguments) {
    if (const qsizetype place = mapListInsertIndex(maps, map); place >= 0) {
      maps.insert(place, map);
    }
  }
  return maps;
}

// The entries one a line, in the system's 8-bit encoding, made straight into one block of
// bytes: a name of ASCII characters alone (most are) is copied character by character. A name
// that holds a control character is left out and noted in leftOut, as the other listings do.
QByteArray plainListing(const SortedList& entries, QStringList& leftOut) {
  qsizetype length = 0;
  entries.forEachEntry([&](const QString& entry) { length += entry.size() + 1; });
  QStringEncoder encoder(QStringConverter::System);
  QByteArray out(encoder.requiredSpace(length), Qt::Uninitialized);
  char* end = out.data();
  entries.forEachInOrder([&](const QString& entry) {
    const QChar* const text = entry.constData();
    const qsizetype size = entry.size();
    qsizetype i = 0;
    for (; i < size; ++i) {
      const char16_t c = text[i].unicode();
      if (c < 0x20 || c >= 0x7F) {
        break;
      }
      end[i] = static_cast<char>(c);
    }
    if (i < size) {
      if (holdsControlCharacter(entry)) {
        leftOut.append(withControlsEscaped(entry));
        return;
      }
      end = encoder.appendToBuffer(end, entry);
    } else {
      end += size;
    }
    *end++ = '\n';
  });
  out.truncate(end - out.constData());
  return out;
}

// A MAP argument as the map list holds it (a file name of the map directory), or why it cannot
// be one.
struct MapArgument {
  QString entry;
  QString problem;  // empty when entry is the map
};

bool isMapFileName(const QString& name) {
  const QString extension = extractFileExt(name);
  return extension.compare(QLatin1String(".bsp"), Qt::CaseInsensitive) == 0 ||
         extension.compare(QLatin1String(".map"), Qt::CaseInsensitive) == 0;
}

// A map is named as a shell user names a file: a path to a file of the map directory, relative to
// the working folder or absolute, stands for its file name; a bare name without the extension
// .bsp or .map for the compiled map when there is one, else the source. Any other name is a file
// name of the map directory, as the map list's entries are.
MapArgument mapArgumentEntry(const QString& argument, const QString& mapDir) {
  if (argument.contains(QLatin1Char('/')) || argument.contains(QDir::separator())) {
    const QFileInfo file(argument);
    if (relativePathBelow(file, mapDir) != file.fileName()) {
      return {{},
              QStringLiteral("%1 is not in the map directory %2; give --map-dir DIR to take the "
                             "maps of another folder")
                  .arg(argument, QDir::toNativeSeparators(mapDir))};
    }
    return {file.fileName(), {}};
  }
  if (!isMapFileName(argument)) {
    for (const char* extension : {".bsp", ".map"}) {
      const QString found =
          resolvePathIgnoringCase(joinNative(mapDir, argument + QLatin1String(extension)));
      if (!found.isEmpty() && QFileInfo(found).isFile()) {
        return {QFileInfo(found).fileName(), {}};
      }
    }
  }
  return {argument, {}};
}

// Why a map of the map list cannot be scanned, in the tool's words; empty when its file is there.
// A map that is there is answered from the map folder's listing, read once for all of them: the
// scan then asks the system of each map only to open and read it.
QString whyNoMap(const QString& entry, const QString& mapDir, CaseInsensitivePaths& paths) {
  const QString path = joinNative(mapDir, entry);
  if (paths.isFile(path)) {
    return {};
  }
  const QString file = paths.resolve(path);
  if (file.isEmpty()) {
    return QStringLiteral("no map %1 in %2").arg(entry, QDir::toNativeSeparators(mapDir));
  }
  return QStringLiteral("%1 is not a map file").arg(QDir::toNativeSeparators(file));
}

// What the settings lack for this run, said once with how to give it: the folder taken for the
// settings and that it has no ostrn.ini, or what ostrn.ini leaves empty. missing names the options
// that would give it ("--map-dir DIR").
QString missingSettingsText(const QString& appDir, const QStringList& what,
                            const QStringList& missing) {
  const QString dialog =
      QStringLiteral("or set the directories in the window (Option > Directories)");
  const QString settings = settingsFilePath(appDir);
  if (!QFileInfo(settings).isFile()) {
    return QStringLiteral(
               "no ostrn.ini in %1, the folder taken for the settings: give --appdir DIR "
               "for the folder that holds one, or %2, %3")
        .arg(appDir, missing.join(QStringLiteral(" and ")), dialog);
  }
  return QStringLiteral("%1 sets no %2: give %3, %4")
      .arg(settings, what.join(QStringLiteral(" and no ")), missing.join(QStringLiteral(" and ")),
           dialog);
}

void warnLeftOut(Dialogs& dialogs, const QStringList& leftOut) {
  if (!leftOut.isEmpty()) {
    dialogs.warning(QStringLiteral("These entries are left out of the listing, because their "
                                   "names hold a line break or another control character "
                                   "(shown as \\xHH):\n") +
                    leftOut.join(QLatin1Char('\n')));
  }
}

}  // namespace

Command scanCommand() {
  return {QStringLiteral("scan"), QStringLiteral("[OPTIONS] [MAP...]"),
          QStringLiteral("print the package contents of maps, as the main window builds them"),
          &usage, &runScan};
}

QString appDirUsage() {
  return QStringLiteral(
      "  --appdir DIR            where ostrn.ini and the stock lists are read (default: the\n"
      "                          working directory when ostrn.ini is there; else, installed,\n"
      "                          $XDG_CONFIG_HOME/ostrune; else the program's folder when\n"
      "                          ostrn.ini is there, else the working directory)\n");
}

QString scanOptionsUsage() {
  return appDirUsage() +
         QStringLiteral(
             "  --install-dir DIR       the game's install directory (default: from ostrn.ini)\n"
             "  --map-dir DIR           the default map directory (default: from ostrn.ini)\n"
             "  --map-list FILE.kml     a map list file whose entries join the MAP arguments\n"
             "  --include-list FILE.kil an include list file\n"
             "  --sky, --no-sky         collect each map's sky images (default: on)\n"
             "  --sounds, --no-sounds   collect each map's sounds (default: on)\n"
             "  --textures, --no-textures  collect each map's textures (default: on)\n"
             "  --bsp, --no-bsp         add each map's compiled file (default: on)\n"
             "  --map, --no-map         add each map's source file (default: off)\n"
             "  --txt, --no-txt         add each map's description text (default: off)\n");
}

std::optional<int> appDirFromCommandLine(const QCommandLineParser& parser,
                                         const QCommandLineOption& appDir, SharedState& state,
                                         Dialogs& dialogs, bool writeNothing) {
  try {
    // Without --appdir, the folder the window takes.
    const AppDirPlaces places = runningAppDirPlaces();
    state.AppDir =
        QDir::toNativeSeparators(parser.isSet(appDir) ? QDir(parser.value(appDir)).absolutePath()
                                 : writeNothing       ? readAppDir(places)
                                                      : takeAppDir(places));
  } catch (const UserError& failure) {
    dialogs.error(failure.message());
    return ExitFailure;
  }
  // A folder named for the settings that holds none is a slip of the command line; reading on
  // would only say that each stock list is missing.
  if (parser.isSet(appDir) && !QFileInfo(settingsFilePath(state.AppDir)).isFile()) {
    dialogs.error(
        QStringLiteral("%1 has no ostrn.ini: --appdir names the folder of the settings file and "
                       "the stock lists")
            .arg(state.AppDir));
    return ExitUsage;
  }
  return std::nullopt;
}

QString mapArgumentsUsage() {
  return QStringLiteral(
      "A MAP is a map of the map directory: its file name (city1.bsp), its name without the\n"
      "extension (city1: the .bsp when there is one, else the .map), or a path to it,\n"
      "relative to the working directory or absolute.\n");
}

namespace {

// The lines of the list file that option names (its name kept in file); none without the
// option. Throws UserError when the file cannot be read.
QStringList readListFileOption(const QCommandLineParser& parser, const QCommandLineOption& option,
                               QString& file) {
  if (!parser.isSet(option)) {
    return {};
  }
  file = parser.value(option);
  return readListFile(file);
}

// Without the folders the run needs, every map would only be "not found": the settings are
// named once, with how to give what they lack. Empty when nothing is lacking.
QString lackingSettings(const PackageScan& scan, bool mapsNamed) {
  QStringList lacking;
  QStringList givers;
  if (mapsNamed && scan.state.DefaultMapDir.isEmpty()) {
    lacking.append(QStringLiteral("map directory"));
    givers.append(QStringLiteral("--map-dir DIR"));
  }
  if (scan.needsInstallDir && scan.needsInstallDir(scan.parser) &&
      scan.state.GameInstallDir.isEmpty()) {
    lacking.append(QStringLiteral("install directory"));
    givers.append(QStringLiteral("--install-dir DIR"));
  }
  return lacking.isEmpty() ? QString() : missingSettingsText(scan.state.AppDir, lacking, givers);
}

}  // namespace

std::optional<int> scanPackage(const QStringList& arguments,
                               const QList<QCommandLineOption>& extraOptions,
                               const Command& command, Dialogs& dialogs, PackageScan& scan) {
  QCommandLineParser& parser = scan.parser;
  const QCommandLineOption appDir(QStringLiteral("appdir"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption installDir(QStringLiteral("install-dir"), QString(),
                                      QStringLiteral("DIR"));
  const QCommandLineOption mapDir(QStringLiteral("map-dir"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption mapList(QStringLiteral("map-list"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption includeList(QStringLiteral("include-list"), QString(),
                                       QStringLiteral("FILE"));
  const Switch sky(QStringLiteral("sky"), true);
  const Switch sounds(QStringLiteral("sounds"), true);
  const Switch textures(QStringLiteral("textures"), true);
  const Switch bsp(QStringLiteral("bsp"), true);
  const Switch map(QStringLiteral("map"), false);
  const Switch txt(QStringLiteral("txt"), false);
  parser.addOptions({appDir, installDir, mapDir, mapList, includeList});
  parser.addOptions(extraOptions);
  for (const Switch* s : {&sky, &sounds, &textures, &bsp, &map, &txt}) {
    parser.addOption(s->on);
    parser.addOption(s->off);
  }
  if (const std::optional<int> status = parseCommandLine(parser, arguments, command, dialogs)) {
    return *status;
  }

  CountingDialogs counted(dialogs);
  SharedState& state = scan.state;
  if (const std::optional<int> status = appDirFromCommandLine(parser, appDir, state, dialogs)) {
    return *status;
  }
  loadDirectorySettings(state);
  if (parser.isSet(installDir)) {
    state.GameInstallDir = parser.value(installDir);
  }
  if (parser.isSet(mapDir)) {
    state.DefaultMapDir = parser.value(mapDir);
  }

  QStringList fromFile;
  QStringList includes;
  try {
    fromFile = readListFileOption(parser, mapList, scan.mapListFile);
    includes = readListFileOption(parser, includeList, scan.includeListFile);
  } catch (const UserError& failure) {
    counted.error(failure.message());
    return ExitFailure;
  }

  const QStringList positional = parser.positionalArguments();
  if (const QString lacking = lackingSettings(scan, !positional.isEmpty() || !fromFile.isEmpty());
      !lacking.isEmpty()) {
    counted.error(lacking);
    return ExitFailure;
  }

  QStringList named;
  for (const QString& argument : positional) {
    const MapArgument given = mapArgumentEntry(argument, state.DefaultMapDir);
    if (!given.problem.isEmpty()) {
      counted.error(given.problem);
      return ExitUsage;
    }
    named.append(given.entry);
  }
  LoadStockLists(state, counted);

  // Each map whose file is not there is named with the folder it was looked for in; the others
  // are scanned.
  QStringList& maps = scan.maps;
  CaseInsensitivePaths mapFiles;
  for (const QString& entry : mapListOf(fromFile, named)) {
    if (const QString why = whyNoMap(entry, state.DefaultMapDir, mapFiles); !why.isEmpty()) {
      counted.error(why);
      scan.failed = true;
      continue;
    }
    maps.append(entry);
  }

  ScanOptions& options = scan.options;
  options.sky = sky.value(arguments);
  options.sounds = sounds.value(arguments);
  options.textures = textures.value(arguments);
  options.bsp = bsp.value(arguments);
  options.map = map.value(arguments);
  options.fileId = txt.value(arguments);

  const int errorsBefore = counted.errors;
  SilentProgress progress;
  const QStringList missingMaps =
      ScanMaps(state, maps, includes, options, counted, progress, {},
               scan.wantOrigins && scan.wantOrigins(parser) ? &scan.origins : nullptr);
  scan.failed = scan.failed || !missingMaps.isEmpty() || counted.errors > errorsBefore;
  return std::nullopt;
}

int runScan(const QStringList& arguments, Dialogs& dialogs) {
  const QCommandLineOption table(QStringLiteral("table"));
  const QCommandLineOption missingFiles(QStringLiteral("missing"));
  const QCommandLineOption why(QStringLiteral("why"));
  PackageScan scan;
  scan.wantOrigins = [&](const QCommandLineParser& parsed) {
    return parsed.isSet(missingFiles) || parsed.isSet(why);
  };
  // The Exists column is the install directory's.
  scan.needsInstallDir = [&](const QCommandLineParser& parsed) {
    return parsed.isSet(table) || parsed.isSet(missingFiles);
  };
  if (const std::optional<int> status =
          scanPackage(arguments, {table, missingFiles, why}, scanCommand(), dialogs, scan)) {
    return *status;
  }
  const QCommandLineParser& parser = scan.parser;
  const bool onlyMissing = parser.isSet(missingFiles);
  const bool withOrigin = onlyMissing || parser.isSet(why);
  const SharedState& state = scan.state;
  SilentProgress progress;

  QStringList leftOut;
  if (!parser.isSet(table) && !withOrigin) {
    const QByteArray listing = plainListing(state.PackageList, leftOut);
    warnLeftOut(dialogs, leftOut);
    writeStdoutBytes(listing);
    return scan.failed || !leftOut.isEmpty() ? ExitFailure : ExitSuccess;
  }
  const QStringList& entries = state.PackageList.items();

  // The table's rows, in PackageList's order, also tell which files exist.
  std::vector<QStringList> cells;
  if ((parser.isSet(table) || onlyMissing) && !entries.isEmpty()) {
    cells = buildContentsRows(state, progress);
  }
  std::vector<QStringList> lines;
  bool anyMissing = false;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (onlyMissing && cells[size_t(i)].at(ContentsColumn::kExists) == QLatin1String("Yes")) {
      continue;
    }
    QStringList line = parser.isSet(table) ? cells[size_t(i)] : QStringList{entries.at(i)};
    if (withOrigin) {
      line.append(scan.origins.value(entries.at(i)));
    }
    // A line break inside a name would make two lines of one, and a tab two columns.
    if (std::any_of(line.begin(), line.end(), holdsControlCharacter)) {
      leftOut.append(withControlsEscaped(entries.at(i)));
      continue;
    }
    anyMissing = anyMissing || onlyMissing;
    lines.push_back(std::move(line));
  }
  warnLeftOut(dialogs, leftOut);
  if (parser.isSet(table)) {
    lines = sortContentsRows(std::move(lines), ContentsColumn::kFileName);
  }

  QString out;
  for (const QStringList& line : lines) {
    out += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  writeStdout(out);
  return scan.failed || anyMissing || !leftOut.isEmpty() ? ExitFailure : ExitSuccess;
}

}  // namespace ostrune::cli
