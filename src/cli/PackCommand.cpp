#include "cli/PackCommand.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "archiver/PackingProgressView.h"
#include "archiver/TZipArchiver.h"
#include "base/UserError.h"
#include "cli/ForwardingDialogs.h"
#include "cli/ScanCommand.h"
#include "files/NativePath.h"
#include "packaging/MakeZip.h"
#include "process/ProcessSetup.h"
#include "process/Terminal.h"
#include "sfx/SfxSettings.h"
#include "ui/Dialogs.h"

namespace ostrune::cli {
namespace {

QString usage() {
  return QStringLiteral(
             "Usage: %1 pack [OPTIONS] --out FILE [MAP...]\n"
             "\n"
             "Packs the package contents of the maps, built as scan builds them, into the zip\n"
             "archive FILE, as the main window's Make Zip does. An existing FILE is replaced\n"
             "once the new archive is complete. With --sfx the archive then becomes a\n"
             "self-extracting Windows program of the same name with the extension .exe, made as\n"
             "the section SFX of ostrn.ini says. A linked file or folder is packed with the\n"
             "bytes it leads to, under its name below the install directory.\n"
             "\n"
             "Options:\n"
             "  --out FILE              the archive to write (required)\n"
             "  --sfx                   convert it into a self-extracting program\n"
             "  --strict                write nothing when a file of the package does not exist\n"
             "  --force                 replace FILE, and with --sfx its program, even when it\n"
             "                          is no zip archive or self-extracting program of ours\n"
             "  --level N               compress at level N, from 0 (store) to 9, the strongest\n"
             "                          and the default, as the window packs\n"
             "  --quiet                 show no progress line and nothing on success\n")
             .arg(toolName()) +
         scanOptionsUsage() +
         QStringLiteral(
             "  -h, --help              show this help\n"
             "\n") +
         mapArgumentsUsage() +
         QStringLiteral(
             "\n"
             "Each file that exists but is left out of the archive is named on standard error\n"
             "(\"left out: main/sound/x.wav: not a regular file\"), and so is each file of the\n"
             "package that does not exist (\"missing: ...\"; not with --quiet).\n"
             "\n"
             "Exit status: 0 when every file that exists was added, 3 when the archive was\n"
             "written but some were left out, 1 when no archive was written or it could not\n"
             "be converted, 2 for a wrong command line.\n");
}

// The progress line on a terminal (standard error): the file being packed and how far it and the
// batch are, redrawn in place. Messages that come meanwhile start on a line of their own. While it
// lives, slot points at it; the final message comes after it is gone, so it takes itself out.
class ProgressLine : public PackingProgressView {
 public:
  explicit ProgressLine(ProgressLine*& slot) : slot_(slot) { slot_ = this; }
  ~ProgressLine() override {
    clear();
    if (slot_ == this) {
      slot_ = nullptr;
    }
  }

  void display() override {}
  void setFileBeingZipped(const QString& name) override {
    name_ = name;
    current_ = 0;  // a new file starts empty
    draw();
  }
  void setCurrentPosition(int position) override {
    current_ = percent(position);
    draw();
  }
  void setTotalPosition(int position) override {
    total_ = percent(position);
    draw();
  }
  void setStatusPanel(int, const QString&) override {}

  // Takes the line away, so that what is written next starts at the left.
  void clear() {
    if (shown_) {
      writeStderr(QStringLiteral("\r\x1b[K"));
      shown_ = false;
      last_.clear();
    }
  }

 private:
  static int percent(int position) {
    return (position - PackingProgressView::kBarMinimum) /
           ((PackingProgressView::kBarMaximum - PackingProgressView::kBarMinimum) / 100);
  }
  void draw() {
    if (name_.isEmpty()) {
      clear();
      return;
    }
    const QString line = QStringLiteral("%1  %2%  total %3%").arg(name_).arg(current_).arg(total_);
    if (line == last_) {
      return;
    }
    last_ = line;
    shown_ = true;
    writeStderr(QStringLiteral("\r\x1b[K") + line);
  }

  ProgressLine*& slot_;
  QString name_;
  QString last_;
  int current_ = 0;
  int total_ = 0;
  bool shown_ = false;
};

// Passes every message on, after taking the progress line away; with quiet set, information
// (which only says that all went well) is not passed on.
class LineClearingDialogs : public ForwardingDialogs {
 public:
  LineClearingDialogs(Dialogs& inner, ProgressLine*& line, bool quiet)
      : ForwardingDialogs(inner), line_(line), quiet_(quiet) {}
  void message(MessageIcon icon, const QString& caption, const QString& text) override {
    if (quiet_ && icon == MessageIcon::Information) {
      return;
    }
    if (line_ != nullptr) {
      line_->clear();
    }
    ForwardingDialogs::message(icon, caption, text);
  }

 private:
  ProgressLine*& line_;
  bool quiet_;
};

// Whether a switch is given before "--", where every argument is a map name.
bool isGiven(const QStringList& arguments, const QString& option) {
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--")) {
      break;
    }
    if (argument == option) {
      return true;
    }
  }
  return false;
}

// The maps and list files the package was made from, for the check that the archive replaces
// none of them.
QList<MakeZip::ReadFile> filesReadBy(const PackageScan& scan) {
  QList<MakeZip::ReadFile> files;
  for (const QString& map : scan.maps) {
    const QString found = resolvePathIgnoringCase(joinNative(scan.state.DefaultMapDir, map));
    if (!found.isEmpty()) {
      files.append({found, QStringLiteral("the map %1").arg(map)});
    }
  }
  if (!scan.mapListFile.isEmpty()) {
    files.append({scan.mapListFile, QStringLiteral("the map list")});
  }
  if (!scan.includeListFile.isEmpty()) {
    files.append({scan.includeListFile, QStringLiteral("the include list")});
  }
  return files;
}

}  // namespace

Command packCommand() {
  return {QStringLiteral("pack"), QStringLiteral("[OPTIONS] --out FILE [MAP...]"),
          QStringLiteral("pack the package contents of maps into a zip archive"), &usage, &runPack};
}

namespace {

// The compression level that --level asks for (9, the strongest, without it), or -1 when its
// value is not a number from 0 to 9.
int compressionLevelOf(const QCommandLineParser& parser, const QCommandLineOption& level) {
  if (!parser.isSet(level)) {
    return 9;
  }
  bool number = false;
  const int value = parser.value(level).toInt(&number);
  return number && value >= 0 && value <= 9 ? value : -1;
}

// What the run left out, and (when asked) the package's files that do not exist, a line each
// with the reason.
QString omissionLines(const MakeZip::Result& result, bool withMissing) {
  QString lines;
  for (const MakeZip::LeftOut& file : result.leftOut) {
    lines += QStringLiteral("left out: %1: %2\n")
                 .arg(withControlsEscaped(MakeZip::shownName(file)), file.reason);
  }
  if (withMissing) {
    for (const QString& entry : result.missing) {
      const QString reason = result.missingReasons.value(entry);
      lines += QStringLiteral("missing: %1%2\n")
                   .arg(withControlsEscaped(MakeZip::shownEntryName(entry)),
                        reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    }
  }
  return lines;
}

}  // namespace

int runPack(const QStringList& arguments, Dialogs& dialogs) {
  const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("FILE"));
  const QCommandLineOption quiet(QStringLiteral("quiet"));
  const QCommandLineOption sfx(QStringLiteral("sfx"));
  const QCommandLineOption strict(QStringLiteral("strict"));
  const QCommandLineOption force(QStringLiteral("force"));
  const QCommandLineOption level(QStringLiteral("level"), QString(), QStringLiteral("N"));
  ProgressLine* line = nullptr;
  // --quiet is seen before the scan, so that the scan's own information goes too.
  LineClearingDialogs messages(dialogs, line, isGiven(arguments, QStringLiteral("--quiet")));
  // The package's lists live to the end of the tool.
  PackageScan& scan = keptUntilExit<PackageScan>();
  // The package's files are looked up under the install directory.
  scan.needsInstallDir = [](const QCommandLineParser&) { return true; };
  if (const std::optional<int> status = scanPackage(
          arguments, {out, quiet, sfx, strict, force, level}, packCommand(), messages, scan)) {
    return *status;
  }
  if (!scan.parser.isSet(out) || scan.parser.value(out).isEmpty()) {
    return usageError(dialogs, QStringLiteral("the archive to write is missing: --out FILE"),
                      packCommand());
  }
  const int compressionLevel = compressionLevelOf(scan.parser, level);
  if (compressionLevel < 0) {
    return usageError(dialogs,
                      QStringLiteral("the level is a number from 0 to 9: --level %1")
                          .arg(scan.parser.value(level)),
                      packCommand());
  }
  const QString zipName = QDir::toNativeSeparators(QDir().absoluteFilePath(scan.parser.value(out)));

  const bool showProgress = !scan.parser.isSet(quiet) && isTerminal(stderr);
  TZipArchiver archiver(messages);
  // The stub is looked for in the application folder, as the window looks in the folder it
  // started in.
  archiver.setStartDir(scan.state.AppDir);
  MakeZip::Host host;
  const bool descriptionFile = scan.options.fileId;
  host.descriptionFile = [descriptionFile] { return descriptionFile; };
  const bool convert = scan.parser.isSet(sfx);
  host.autoConvert = [convert] { return convert; };
  if (convert) {
    for (const QString& warning : sfxSettingsWarnings(scan.state.AppDir)) {
      messages.warning(warning);
    }
  }
  if (showProgress) {
    host.createProgressView = [&line]() -> std::unique_ptr<PackingProgressView> {
      return std::make_unique<ProgressLine>(line);
    };
  }
  host.filesRead = [&scan] { return filesReadBy(scan); };
  host.stopRequested = [] { return stopSignal() != 0; };
  host.refuseMissingFiles = scan.parser.isSet(strict);
  host.compressionLevel = compressionLevel;
  // A slip of --out, or a program of the user's beside the archive that --sfx would write, must
  // not cost a file that is no archive of ours; the window asks.
  const bool forced = scan.parser.isSet(force);
  host.mayReplace = [forced, &messages](const QString& output, bool ours) {
    if (forced || ours) {
      return true;
    }
    messages.error(QStringLiteral("%1 is neither a zip archive nor a self-extracting program made "
                                  "by Ostrune; give --force to replace it")
                       .arg(QDir::toNativeSeparators(output)));
    return false;
  };
  // The plan of the package's 20,000 files, and the new archive's directory, live to the end of
  // the tool.
  host.keepUntilExit = [](std::shared_ptr<void> data) { detail::keepUntilExit(std::move(data)); };
  const bool tellMissing = !scan.parser.isSet(quiet) || scan.parser.isSet(strict);
  host.tellOmissions = [&line, tellMissing](const MakeZip::Result& result) {
    if (line != nullptr) {
      line->clear();
    }
    writeStderr(omissionLines(result, tellMissing));
  };
  MakeZip command(scan.state, archiver, messages, host);
  MakeZip::Result result;
  // Ctrl+C or a kill from a script stops the packing; what it was writing is taken away, and
  // the process then ends by that signal.
  catchStopSignals();
  try {
    result = command.pack(zipName);
  } catch (const UserError& failure) {
    // An icon file of the section SFX that cannot be loaded ends the command, as in the window.
    messages.generalError(failure.message());
    return ExitFailure;
  }
  // A stop that came once the new archive had taken its name let the run finish: its status
  // says how it ended.
  if (!result.committed) {
    endByStopSignal();
  }
  keptUntilExit<QList<ZipDirectoryEntry>>().swap(archiver.ZipContents);
  if (!result.succeeded()) {
    return ExitFailure;
  }
  return result.leftOut.isEmpty() ? ExitSuccess : ExitLeftOut;
}

}  // namespace ostrune::cli
