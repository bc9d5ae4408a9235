#include "packaging/MakeZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

#include "analysis/ContentsTable.h"
#include "archiver/PackingProgressView.h"
#include "archiver/TZipArchiver.h"
#include "archiver/ZipMessages.h"
#include "base/ScopeExit.h"
#include "base/SortedList.h"
#include "files/NativePath.h"
#include "files/OutputFiles.h"
#include "files/PrivateFiles.h"
#include "files/Trash.h"
#include "files/WriteSteps.h"
#include "formats/TextEncoding.h"
#include "formats/WindowsName.h"
#include "settings/PathSettings.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"
#include "zipengine/ZipEngineApi.h"

namespace ostrune {

// The package entries of one run, sorted out before the engine is called.
struct MakeZip::Plan {
  QStringList specs;  // handed to the engine
  // Of each specification, its entry and whether the entry's file exists.
  QStringList specEntries;
  std::vector<bool> specExists;
  // The file of each entry whose file exists, as the file system names it, and the entry.
  QList<std::pair<QByteArray, QString>> existingFiles;
  // The file of each entry whose file does not exist, and the entry.
  QList<std::pair<QString, QString>> missingFiles;
  QStringList passedOver;  // the engine's reports of specifications it passed over
  // The look-ups that found the files, whose folder listings then serve the engine's record.
  std::shared_ptr<CaseInsensitivePaths> paths = std::make_shared<CaseInsensitivePaths>();
};

namespace {

QString native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// "1 file that exists was" / "3 files that exist were".
QString filesThat(qsizetype count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The program's name for an archive name ending in .zip, as the conversion makes it; empty for
// any other name, which the conversion refuses.
QString programNameOf(const QString& zipName) {
  const QString extension = extractFileExt(zipName);
  if (extension.compare(QLatin1String(".zip"), Qt::CaseInsensitive) != 0) {
    return {};
  }
  return zipName.left(zipName.size() - extension.size()) + QStringLiteral(".exe");
}

bool isProgramName(const QString& name) {
  return extractFileExt(name).compare(QLatin1String(".exe"), Qt::CaseInsensitive) == 0;
}

}  // namespace

MakeZip::MakeZip(SharedState& state, TZipArchiver& archiver, Dialogs& dialogs, Host host)
    : state_(state), archiver_(archiver), dialogs_(dialogs), host_(std::move(host)) {
  archiver_.OnProgress = [this](ProgressType type, const QString& name, qint64 size) {
    progress_(type, name, size);
  };
}

MakeZip::~MakeZip() {
  archiver_.OnProgress = nullptr;
}

bool MakeZip::isUnsafeEntryName(const QString& entry) {
  // The separators are no such characters: the whole entry is held to the rule of one name.
  return formats::windowsPartFault(entry.toStdString()) ==
         formats::WindowsNameFault::ForbiddenCharacter;
}

QString MakeZip::shownName(const LeftOut& file) {
  return shownEntryName(file.name.isEmpty() ? file.entry : file.name);
}

QString MakeZip::shownEntryName(const QString& entry) {
  QString name = entry;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (name.startsWith(QLatin1Char('/'))) {
    name.remove(0, 1);
  }
  return name;
}

QString MakeZip::descriptionDir() const {
  const QString runtime = privateRuntimeDirectory();
  return runtime.isEmpty() ? state_.AppDir : QDir::toNativeSeparators(runtime);
}

MakeZip::Result MakeZip::run() {
  Result result;
  if (running_) {
    return result;
  }
  // The run begins with the dialog: a second request meanwhile is ignored.
  running_ = true;
  ScopeExit notRunning([this] { running_ = false; });
  FileDialogOptions options;
  options.title = QStringLiteral("Save to ...");
  options.filter = QStringLiteral("Zip Files (*.zip)|*.zip");
  options.initialDir = state_.DefaultOutputDir;
  options.defaultSuffix = QStringLiteral("zip");
  options.clearFileName = false;
  // The question whether to replace a file of that name comes after the refusals, which a
  // replace the user agreed to would not undo.
  options.confirmOverwrite = false;
  const std::optional<QString> chosen = dialogs_.saveFileName(options);
  if (!chosen) {
    result.cancelled = true;
    return result;
  }
  chosenInDialog_ = true;
  ScopeExit notChosen([this] { chosenInDialog_ = false; });
  packAndConvert(*chosen, result);
  showFinalMessage(*chosen, result);
  return result;
}

MakeZip::Result MakeZip::pack(const QString& zipName) {
  Result result;
  if (running_) {
    return result;
  }
  running_ = true;
  ScopeExit notRunning([this] { running_ = false; });
  packAndConvert(zipName, result);
  showFinalMessage(zipName, result);
  return result;
}

void MakeZip::planEntries(Plan& plan, Result& result) {
  // Existence as the contents table marks it: "No" is a missing file, "Yes" one that the
  // archive must hold or that is told as left out.
  const SortedList& entries = state_.PackageList;
  plan.specs.reserve(entries.size());
  plan.specEntries.reserve(entries.size());
  plan.specExists.reserve(size_t(entries.size()));
  plan.existingFiles.reserve(entries.size());
  QStringList files;
  files.reserve(entries.size());
  for (qsizetype i = 0; i < entries.size(); ++i) {
    files.append(localPathOf(state_.GameInstallDir, entries.at(i)));
  }
  plan.paths->listFoldersOf(files);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QString& entry = entries.at(i);
    QByteArray file = plan.paths->nativeFilePath(files.at(i));
    const bool exists = !file.isEmpty();
    if (exists) {
      plan.existingFiles.append({std::move(file), entry});
      // The archive would hold the name that the disk gives the file, decoded, as the engine
      // stores it; the installer refuses to write a name Windows cannot hold, so such a file
      // is left out here, before anything is written.
      const QByteArray below = plan.paths->nativeNameBelow(state_.GameInstallDir, entry);
      const std::string stored = below.isEmpty() ? shownEntryName(entry).toStdString()
                                                 : formats::decodedPathName(below.toStdString());
      if (const formats::WindowsNameFault fault = formats::windowsNameFault(stored);
          fault != formats::WindowsNameFault::None) {
        result.leftOut.append({entry,
                               QString::fromStdString(formats::windowsNameLeftOutReason(fault)),
                               QString::fromStdString(stored)});
        continue;
      }
    } else {
      result.missing.append(entry);
      plan.missingFiles.append({files.at(i), entry});
      // A folder, FIFO or socket of that name is never read as the file; a link that leads
      // nowhere is no file either, and is only missing.
      if (const QByteArray there = plan.paths->resolveNative(files.at(i));
          !there.isEmpty() && kindOfNativePath(there).has_value()) {
        result.missingReasons.insert(entry, QStringLiteral("not a regular file"));
      }
    }
    if (isUnsafeEntryName(entry)) {
      continue;
    }
    // Both separators of a game path name the same folder. Entries whose file does not exist
    // go too: the engine passes over what it does not find.
    plan.specs.append(withNativeSeparators(entry));
    plan.specEntries.append(entry);
    plan.specExists.push_back(exists);
  }
}

QString MakeZip::refusal(const QStringList& outputs, const Plan& plan) const {
  // Everything the run reads, which the archive may not replace: the package's files, then the
  // others.
  QList<ReadFile> read;
  if (host_.filesRead) {
    read.append(host_.filesRead());
  }
  if (host_.descriptionFile && host_.descriptionFile()) {
    const QString description =
        resolvePathIgnoringCase(joinNative(descriptionDir(), descriptionFileName()));
    if (!description.isEmpty()) {
      read.append({description, QStringLiteral("the description file")});
    }
  }
  read.append({settingsFilePath(state_.AppDir), QStringLiteral("the settings file")});

  // The package's files are looked at only when an output exists, and once for all outputs.
  std::vector<std::optional<FileIdentity>> packageFiles;
  bool packageFilesLooked = false;
  for (const QString& output : outputs) {
    const QFileInfo info(output);
    if (info.isDir()) {
      return QStringLiteral("%1 is a folder: no archive can be written under its name.")
          .arg(native(output));
    }
    // A device, FIFO or socket, or a link to one: only a regular file is ever replaced.
    if (info.exists() && !info.isFile()) {
      return QStringLiteral("%1 is not a regular file: no archive can be written under its name.")
          .arg(native(output));
    }
  }
  for (const QString& output : outputs) {
    // A name of the package that is not on disk yet: the next run would pack the archive as
    // that file.
    if (const QString entry = missingEntryNamed(output, plan.missingFiles, *plan.paths);
        !entry.isEmpty()) {
      return QStringLiteral(
                 "The archive cannot be written to %1: that is %2, a file of the package that "
                 "does not exist yet.")
          .arg(native(output), shownEntryName(entry));
    }
    const std::optional<FileIdentity> identity = fileIdentityOf(output);
    if (!identity) {
      continue;  // a file that is not there cannot be one the run reads
    }
    if (!packageFilesLooked) {
      packageFilesLooked = true;
      packageFiles.reserve(size_t(plan.existingFiles.size()));
      for (const auto& [file, entry] : plan.existingFiles) {
        packageFiles.push_back(fileIdentity(file.toStdString()));
      }
    }
    QString what;
    for (size_t i = 0; i < packageFiles.size() && what.isEmpty(); ++i) {
      if (packageFiles[i] == identity) {
        what = QStringLiteral("the package file %1")
                   .arg(shownEntryName(plan.existingFiles.at(qsizetype(i)).second));
      }
    }
    for (qsizetype i = 0; i < read.size() && what.isEmpty(); ++i) {
      if (fileIdentityOf(read.at(i).path) == identity) {
        what = read.at(i).what;
      }
    }
    if (!what.isEmpty()) {
      return QStringLiteral(
                 "The archive cannot be written to %1: that is %2, which the "
                 "archive is made from.")
          .arg(native(output), what);
    }
    for (const ReadFile& own : programFiles()) {
      if (fileIdentityOf(own.path) == identity) {
        return QStringLiteral(
                   "The archive cannot be written to %1: that is %2, one of the program's own "
                   "files.")
            .arg(native(output), own.what);
      }
    }
  }
  return {};
}

void MakeZip::packAndConvert(const QString& zipName, Result& result) {
  committed_ = false;
  // The engine's own reports reach no message box: its errors are kept for the final message,
  // and its reports of files it passed over for the list of files left out.
  Plan plan;
  QString temporary;              // the new archive's name until it is complete
  std::optional<Program> direct;  // the self-extracting program the engine writes, if any
  QStringList* errors = &result.engineErrors;
  QStringList conversionMessages;
  bool converting = false;
  bool archiveFailed = false;  // the engine could not write the archive
  auto previousOnMessage = std::move(archiver_.OnMessage);
  archiver_.OnMessage = [&](int errCode, const QString& text) {
    switch (errCode) {
      case EngineMessageNotice:
        // The component's own numbered messages, which say why a conversion was refused.
        if (converting) {
          conversionMessages.append(text);
        }
        break;
      case EngineMessageNotFound:
      case EngineMessageOutsideRoot:
      case EngineMessageNotRegular:
      case EngineMessageUnreadable:
      case EngineMessageWindowsName:
        if (errors == &result.engineErrors) {
          plan.passedOver.append(text);
        }
        break;
      default:
        archiveFailed = archiveFailed || errCode == EngineMessageArchiveFailed;
        // The engine names the archive it writes, which is the chosen one to the user.
        errors->append(direct                ? QString(text).replace(direct->temporary, zipName)
                       : temporary.isEmpty() ? text
                                             : QString(text).replace(temporary, zipName));
        break;
    }
  };
  archiver_.OnQueryStop = [this] { return stopRequested(); };
  // The directory is read once, of the archive in its place.
  const bool readAfterAdd = std::exchange(archiver_.ReadAfterAdd, false);
  std::unique_ptr<PackingProgressView> view;
  ScopeExit finish([&] {
    archiver_.ReadAfterAdd = readAfterAdd;
    progress_.setView(nullptr);
    view.reset();
    if (host_.setStatusText) {
      host_.setStatusText(QString());
    }
    archiver_.OnMessage = std::move(previousOnMessage);
    archiver_.OnQueryStop = nullptr;
  });

  planEntries(plan, result);
  const bool convert = host_.autoConvert && host_.autoConvert();
  QStringList outputs{zipName};
  if (const QString program = programNameOf(zipName); convert && !program.isEmpty()) {
    outputs.append(program);
  }

  // Refusals, before anything is written.
  if (host_.refuseMissingFiles && !result.missing.isEmpty()) {
    result.refused = true;
    result.leftOut.clear();
    dialogs_.error(QStringLiteral("The archive %1 is not written: the package names %2 not exist.")
                       .arg(native(zipName),
                            filesThat(result.missing.size(), "file that does", "files that do")));
    showOmissions(result);
    return;
  }
  if (const QString why = refusal(outputs, plan); !why.isEmpty()) {
    result.refused = true;
    dialogs_.error(why);
    return;
  }
  if (!mayReplaceOutputs(outputs, result)) {
    return;
  }
  // What runs that died left in the folder goes first: once this run holds the name's lock,
  // what was left under that name would count as this run's own.
  removeAbandonedFilesIn(QFileInfo(zipName).absolutePath());
  // A second run to the same name is turned away at once; the lock is the sign that this one
  // lives, so that what it writes meanwhile is not taken for what a dead run left.
  OutputLock(&locks)[2] = outputLocks_;
  // Given up when the run ends, however it ends; the temporary files it noted in them go first,
  // through the folder the lock was taken in, wherever that has been moved meanwhile.
  ScopeExit releaseLocks([&locks] {
    for (OutputLock& lock : locks) {
      lock.removeTemporaries();
      lock.release();
    }
  });
  for (qsizetype i = 0; i < outputs.size(); ++i) {
    switch (locks[i].take(outputs.at(i))) {
      case OutputLock::Outcome::Taken:
        break;
      case OutputLock::Outcome::Busy:
        result.refused = true;
        dialogs_.warning(
            QStringLiteral("%1 is being written by another run.").arg(native(outputs.at(i))));
        return;
      case OutputLock::Outcome::Failed:
        result.refused = true;
        dialogs_.error(
            QStringLiteral("Cannot write to folder %1: %2.")
                .arg(native(QFileInfo(outputs.at(i)).absolutePath()), locks[i].errorText()));
        return;
    }
  }

  // The new archive: under a temporary name until it is complete and on the disk. Whatever a
  // run that did not get that far leaves under that name goes.
  temporary = native(locks[0].newTemporary());

  if (host_.createProgressView) {
    view = host_.createProgressView();
  }
  progress_.setView(view.get());
  if (host_.setStatusText) {
    host_.setStatusText(QStringLiteral("Packing..."));
  }
  if (view) {
    view->display();
  }
  if (convert && !isProgramName(zipName)) {
    // Sized by their names' bytes, which need not be UTF-8.
    qint64 bytes = 0;
    for (const auto& file : plan.existingFiles) {
      bytes += qint64(fileSize(file.first.toStdString()).value_or(0));
    }
    direct = beginProgram(plan.specs.size(), bytes, zipName);
  }
  if (direct) {
    archiver_.AddMirror = temporary;  // the zip for the trash, written alongside
  }
  const Result planned = result;
  packPackage(direct ? direct->temporary : temporary, plan, result);
  if (direct && result.added <= 0 && archiveFailed && !stopRequested()) {
    // The program could not be written (a full disk): packed again as a zip, the run ends as
    // the conversion of a packed zip ends, with the zip in place where that can be written.
    QFile::remove(direct->temporary);
    direct.reset();
    result = planned;
    plan.passedOver.clear();
    packPackage(temporary, plan, result);
  }
  // A description goes only into an archive that received the package.
  if (result.added > 0 && !stopRequested() && host_.descriptionFile && host_.descriptionFile()) {
    errors = &result.descriptionErrors;
    if (direct) {
      archiver_.AddMirror = temporary;
    }
    packDescription(result);
    archiver_.AddMirror.clear();  // the pass may end without an add
  }
  if (stopRequested()) {
    result.stopped = true;
    return;
  }
  if (result.added <= 0) {
    result.oldArchiveKept = QFileInfo::exists(zipName);
    return;
  }
  if (direct) {
    const ProgramEnd end = finishProgram(*direct, zipName, temporary, result);
    if (end != ProgramEnd::PlainZip) {
      result.stopped = end == ProgramEnd::Done && stopRequested();
      return;
    }
    direct.reset();
  }
  // The engine has taken the new archive to the disk; the rename puts it in place of the old.
  if (!renameOver(temporary, zipName)) {
    failRun(result, zipName,
            QStringLiteral("The new archive could not be put in place of the old one."));
    return;
  }
  commit(result);
  syncFolderOf(zipName);
  archiver_.setZipFileName(zipName);

  // Only an archive that received the files is converted; one named as a program is one.
  if (convert) {
    if (isProgramName(zipName)) {
      result.sfxResult = 0;
    } else {
      converting = true;
      result.sfxResult = convertToSelfExtractor();
      converting = false;
      if (stopRequested()) {
        result.stopped = true;
        return;
      }
      if (*result.sfxResult != 0 && !conversionMessages.isEmpty()) {
        result.engineErrors.append(conversionMessages.constLast());
      }
    }
  }
}

void MakeZip::failRun(Result& result, const QString& zipName, const QString& why) {
  result.added = 0;
  result.engineErrors.append(why);
  result.oldArchiveKept = QFileInfo::exists(zipName);
}

void MakeZip::packPackage(const QString& archive, const Plan& plan, Result& result) {
  archiver_.setZipFileName(archive);
  archiver_.setRootDir(state_.GameInstallDir);
  archiver_.AddCompLevel = host_.compressionLevel;
  archiver_.AddOptions |= AddDirNames;
  archiver_.FSpecArgs = plan.specs;
  archiver_.setSpecLookups(plan.paths);
  archiver_.AddFiles();
  archiver_.setSpecLookups(nullptr);
  result.added = archiver_.AddedCount();
  collectPassedOver(plan, plan.passedOver, result);
}

void MakeZip::collectPassedOver(const Plan& plan, const QStringList& reports,
                                Result& result) const {
  if (reports.isEmpty()) {
    return;
  }
  // The engine names each specification it passed over: 'Passed over "spec": reason.' or
  // 'Not found: "spec".' Of specifications alike, the last one's entry is told.
  QHash<QString, qsizetype> specIndex;
  for (qsizetype i = 0; i < plan.specs.size(); ++i) {
    specIndex.insert(plan.specs.at(i), i);
  }
  static const QString passedOver = QStringLiteral("Passed over \"");
  static const QString notFound = QStringLiteral("Not found: \"");
  const qsizetype before = result.leftOut.size();
  for (const QString& report : reports) {
    QString spec;
    QString reason;
    if (report.startsWith(passedOver)) {
      const qsizetype end = report.indexOf(QLatin1String("\": "), passedOver.size());
      if (end < 0) {
        continue;
      }
      spec = report.mid(passedOver.size(), end - passedOver.size());
      reason = report.mid(end + 3);
      if (reason.endsWith(QLatin1Char('.'))) {
        reason.chop(1);
      }
    } else if (report.startsWith(notFound) && report.endsWith(QLatin1String("\"."))) {
      spec = report.mid(notFound.size(), report.size() - notFound.size() - 2);
      reason = QStringLiteral("it was gone when the archive was written");
    } else {
      continue;
    }
    const auto index = specIndex.constFind(spec);
    // A file the table marks "No" is missing, not left out.
    if (index != specIndex.cend() && plan.specExists[size_t(*index)]) {
      result.leftOut.append({plan.specEntries.at(*index), reason});
    }
  }
  if (result.leftOut.size() == before) {
    return;
  }
  // In the package's order.
  QHash<QString, qsizetype> position;
  for (qsizetype i = 0; i < state_.PackageList.size(); ++i) {
    position.insert(state_.PackageList.at(i), i);
  }
  std::stable_sort(result.leftOut.begin(), result.leftOut.end(),
                   [&](const LeftOut& a, const LeftOut& b) {
                     return position.value(a.entry) < position.value(b.entry);
                   });
}

void MakeZip::packDescription(Result& result) {
  // Without folder names the file goes to the top level of the archive.
  archiver_.AddOptions &= ~AddOpts(AddDirNames);
  const QString directory = descriptionDir();
  const QString found = resolvePathIgnoringCase(joinNative(directory, descriptionFileName()));
  if (found.isEmpty()) {
    return;  // no description file: the pass adds nothing
  }
  // Someone else's file, or a link to one of the user's own files, is never published.
  if (!isOwnRegularFile(found)) {
    dialogs_.warning(QStringLiteral("%1 is not added to the archive: it is not a regular file of "
                                    "your own.")
                         .arg(found));
    return;
  }
  archiver_.setRootDir(directory);
  archiver_.FSpecArgs = QStringList{extractFileName(found)};
  result.descriptionTried = true;
  archiver_.AddFiles();
  result.descriptionAdded = archiver_.AddedCount();
  // The pass consumes the file; it is the user's own, so it goes where it can be had back.
  if (result.descriptionAdded > 0 && !moveToTrash(found)) {
    dialogs_.warning(QStringLiteral("%1 is in the archive, but it could not be moved to the "
                                    "trash; it stays where it is.")
                         .arg(found));
  }
}

void MakeZip::showFinalMessage(const QString& zipName, const Result& result) {
  // A refusal has said why; a run that was stopped says nothing more.
  if (result.cancelled || result.refused || result.stopped) {
    return;
  }
  if (result.added <= 0) {
    QString text = QStringLiteral("No files were added to the archive %1.").arg(native(zipName));
    if (!result.engineErrors.isEmpty()) {
      text += QLatin1Char('\n') + result.engineErrors.join(QLatin1Char('\n'));
    }
    if (result.oldArchiveKept) {
      text += QStringLiteral("\nThe archive that was there before is left as it was.");
    }
    dialogs_.error(text);
    showOmissions(result);
    return;
  }
  // The package is in the archive; a description file that could not follow it is told of.
  if (result.descriptionTried && result.descriptionAdded <= 0) {
    QString text =
        QStringLiteral("%1 could not be added to the archive.").arg(descriptionFileName());
    if (!result.descriptionErrors.isEmpty()) {
      text += QLatin1Char('\n') + result.descriptionErrors.join(QLatin1Char('\n'));
    }
    dialogs_.warning(text);
  }
  if (!result.sfxResult) {
    dialogs_.information(QStringLiteral("Files have been succssfully zipped."));
  } else if (*result.sfxResult == 0) {
    dialogs_.information(QStringLiteral(
        "Files have been successfully zipped and\r\nconverted to self-extractable."));
  } else {
    // A refusal that the component told in a message is told in its words; the others in the
    // result's.
    QString why = sfxResultText(*result.sfxResult);
    if (*result.sfxResult == -9 && !result.engineErrors.isEmpty()) {
      why = result.engineErrors.constLast();
      if (why.endsWith(QLatin1Char('.'))) {
        why.chop(1);
      }
      why[0] = why.at(0).toLower();
    }
    dialogs_.error(QStringLiteral("The files have been zipped, but the archive could not be "
                                  "converted to a self-extracting program: %1 (result %2).")
                       .arg(why)
                       .arg(*result.sfxResult));
  }
  showOmissions(result);
}

void MakeZip::showOmissions(const Result& result) {
  if (host_.tellOmissions) {
    host_.tellOmissions(result);
    return;
  }
  // After the final message, so that the user sees what the archive lacks before publishing it.
  if (!result.leftOut.isEmpty()) {
    QString text =
        filesThat(result.leftOut.size(), "file that exists was", "files that exist were") +
        QStringLiteral(" left out of the archive:");
    for (const LeftOut& file : result.leftOut) {
      text += QStringLiteral("\n%1: %2").arg(shownName(file), file.reason);
    }
    dialogs_.warning(text);
  }
  if (!result.missing.isEmpty()) {
    QString text = QStringLiteral("The package names %1 not exist:")
                       .arg(filesThat(result.missing.size(), "file that does", "files that do"));
    for (const QString& entry : result.missing) {
      text += QLatin1Char('\n') + shownEntryName(entry);
      if (const auto reason = result.missingReasons.constFind(entry);
          reason != result.missingReasons.cend()) {
        text += QStringLiteral(": ") + *reason;
      }
    }
    dialogs_.warning(text);
  }
}

}  // namespace ostrune
