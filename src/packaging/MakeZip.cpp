#include "packaging/MakeZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis/ContentsTable.h"
#include "archiver/EngineRecord.h"
#include "archiver/PackingProgressView.h"
#include "archiver/TZipArchiver.h"
#include "archiver/ZipMessages.h"
#include "base/ScopeExit.h"
#include "base/SortedList.h"
#include "base/TextDecoding.h"
#include "files/NativePath.h"
#include "files/OutputFiles.h"
#include "files/PrivateFiles.h"
#include "files/Trash.h"
#include "files/WriteSteps.h"
#include "formats/TextEncoding.h"
#include "formats/WindowsName.h"
#include "nativefile/SideBySide.h"
#include "settings/PathSettings.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"
#include "zipengine/ZipEngineApi.h"

namespace ostrune {

// The package entries of one run, sorted out before the engine is called.
struct MakeZip::Plan {
  QStringList specs;  // handed to the engine
  // Of each file specification, its names as the disk spells them below the install directory, as
  // the engine is handed them (TZipArchiver::AddRequest::specNames).
  std::vector<QByteArray> specNames;
  // Of each file specification, its entry and whether the entry's file exists.
  QStringList specEntries;
  std::vector<bool> specExists;
  // The file of each entry whose file exists, as the file system names it, and the entry; for
  // the checks before the files are packed (packFiles() lets them go).
  QList<std::pair<QByteArray, QString>> existingFiles;
  // The file of each entry whose file does not exist, and the entry.
  QList<std::pair<QString, QString>> missingFiles;
  std::vector<PassedOverFile> passedOver;  // what the engine passed over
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
  // Every forbidden character is ASCII, one unit of the text as it is of its UTF-8; a text that
  // holds a surrogate is judged in the UTF-8 that it becomes.
  for (const QChar c : entry) {
    if (c.isSurrogate()) {
      return formats::windowsPartFault(entry.toStdString()) ==
             formats::WindowsNameFault::ForbiddenCharacter;
    }
  }
  return std::any_of(entry.cbegin(), entry.cend(),
                     [](QChar c) { return formats::isForbiddenNameCharacter(c.unicode()); });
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
  const QStringList& entries = state_.PackageList.items();
  const auto count = size_t(entries.size());
  plan.specs.reserve(entries.size());
  plan.specEntries.reserve(entries.size());
  plan.specExists.reserve(count);
  plan.specNames.reserve(count);
  plan.existingFiles.reserve(entries.size());
  // Every name of the package passes here. The local paths are made on this thread: made side
  // by side, they took a part of the heap of its own in every thread, which cost the system
  // more work than the threads saved. The look-ups on disk, which share what they have listed,
  // go one name after another; what is judged from the names alone, which allocates nothing
  // that stays, goes side by side.
  QStringList files;
  files.reserve(entries.size());
  std::vector<char> unsafe(count);
  for (std::size_t i = 0; i < count; ++i) {
    files.append(localPathOf(state_.GameInstallDir, entries.at(qsizetype(i))));
    unsafe[i] = isUnsafeEntryName(entries.at(qsizetype(i))) ? 1 : 0;
  }
  const QString* const file = files.constData();
  plan.paths->listFoldersOf(files);
  std::vector<QByteArray> native(count);
  std::vector<QByteArray> below(count);
  for (std::size_t i = 0; i < count; ++i) {
    native[i] = plan.paths->nativeFilePath(file[i]);
    // The names the engine is handed: found once, here.
    below[i] = plan.paths->nativeNameBelow(state_.GameInstallDir, entries.at(qsizetype(i)));
  }
  // The archive would hold the name that the disk gives the file, decoded, as the engine
  // stores it; the installer refuses to write a name Windows cannot hold, so such a file is
  // left out here, before anything is written.
  std::vector<formats::WindowsNameFault> faults(count, formats::WindowsNameFault::None);
  std::vector<std::string> stored(count);
  sideBySide(count, 256, 0, [&](std::size_t i) {
    if (native[i].isEmpty()) {
      return;
    }
    std::string name = below[i].isEmpty() ? shownEntryName(entries.at(qsizetype(i))).toStdString()
                                          : formats::decodedPathName(below[i].toStdString());
    faults[i] = formats::windowsNameFault(name);
    if (faults[i] != formats::WindowsNameFault::None) {
      stored[i] = std::move(name);
    }
  });
  for (std::size_t i = 0; i < count; ++i) {
    const QString& entry = entries.at(qsizetype(i));
    const bool exists = !native[i].isEmpty();
    if (exists) {
      plan.existingFiles.append({std::move(native[i]), entry});
      if (faults[i] != formats::WindowsNameFault::None) {
        result.leftOut.append({entry,
                               QString::fromStdString(formats::windowsNameLeftOutReason(faults[i])),
                               QString::fromStdString(stored[i])});
        continue;
      }
    } else {
      result.missing.append(entry);
      plan.missingFiles.append({file[i], entry});
      // A folder, FIFO or socket of that name is never read as the file; a link that leads
      // nowhere is no file either, and is only missing.
      if (const QByteArray there = plan.paths->resolveNative(file[i]);
          !there.isEmpty() && kindOfNativePath(there).has_value()) {
        result.missingReasons.insert(entry, QStringLiteral("not a regular file"));
      }
    }
    if (unsafe[i] != 0) {
      continue;
    }
    // Both separators of a game path name the same folder. Entries whose file does not exist
    // go too: the engine passes over what it does not find.
    plan.specs.append(withNativeSeparators(entry));
    plan.specNames.push_back(EngineRecord::specOnDisk(plan.specs.back(), std::move(below[i])));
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
    if (const QString entry = entryNamed(output, plan.missingFiles, *plan.paths);
        !entry.isEmpty()) {
      return QStringLiteral(
                 "The archive cannot be written to %1: that is %2, a file of the package that "
                 "does not exist yet.")
          .arg(native(output), shownEntryName(entry));
    }
    // A new name that the game finds as a file of the package, its letter case or a trailing
    // dot aside, is that file to the next run, which would pack the archive in its place. Only
    // the files of that name are taken as text.
    QList<std::pair<QString, QString>> alike;
    const QString key = windowsLookupKey(QFileInfo(output).fileName());
    for (const auto& [file, entry] : plan.existingFiles) {
      if (nativeFileNameHasKey(file, key)) {
        alike.append({QFile::decodeName(file), entry});
      }
    }
    if (const QString entry = entryNamed(output, alike, *plan.paths); !entry.isEmpty()) {
      return QStringLiteral(
                 "The archive cannot be written to %1: that is the package file %2, which the "
                 "archive is made from.")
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
  auto kept = std::make_shared<Plan>();
  ScopeExit keepPlan([&] {
    if (host_.keepUntilExit) {
      host_.keepUntilExit(std::move(kept));
    }
  });
  Run run{zipName, result, *kept, {}, {}, false};
  planEntries(run.plan, result);
  const bool convert = host_.autoConvert && host_.autoConvert();
  QStringList outputs{zipName};
  if (const QString program = programNameOf(zipName); convert && !program.isEmpty()) {
    outputs.append(program);
  }
  if (refuseBeforeWriting(outputs, run.plan, result)) {
    return;
  }
  // Given up when the run ends, however it ends; the temporary files it noted in them go first,
  // through the folder the lock was taken in, wherever that has been moved meanwhile.
  ScopeExit releaseLocks([this] {
    for (OutputLock& lock : outputLocks_) {
      lock.removeTemporaries();
      lock.release();
    }
  });
  if (!lockOutputs(outputs, result)) {
    return;
  }

  // The new archive: under a temporary name until it is complete and on the disk. Whatever a
  // run that did not get that far leaves under that name goes.
  run.temporary = native(outputLocks_[0].newTemporary());
  std::unique_ptr<PackingProgressView> view = showProgress();
  ScopeExit hide([&] { hideProgress(view); });

  packFiles(run, convert);
  if (stopRequested()) {
    result.stopped = true;
    return;
  }
  if (result.added <= 0) {
    result.oldArchiveKept = QFileInfo::exists(zipName);
    return;
  }
  putInPlace(run, convert);
}

bool MakeZip::refuseBeforeWriting(const QStringList& outputs, const Plan& plan, Result& result) {
  if (host_.refuseMissingFiles && !result.missing.isEmpty()) {
    result.refused = true;
    result.leftOut.clear();
    dialogs_.error(QStringLiteral("The archive %1 is not written: the package names %2 not exist.")
                       .arg(native(outputs.front()),
                            filesThat(result.missing.size(), "file that does", "files that do")));
    showOmissions(result);
    return true;
  }
  if (const QString why = refusal(outputs, plan); !why.isEmpty()) {
    result.refused = true;
    dialogs_.error(why);
    return true;
  }
  return !mayReplaceOutputs(outputs, result);
}

bool MakeZip::lockOutputs(const QStringList& outputs, Result& result) {
  // What runs that died left in the folder goes first: once this run holds the name's lock,
  // what was left under that name would count as this run's own.
  removeAbandonedFilesIn(QFileInfo(outputs.front()).absolutePath());
  // A second run to the same name is turned away at once; the lock is the sign that this one
  // lives, so that what it writes meanwhile is not taken for what a dead run left.
  OutputLock(&locks)[2] = outputLocks_;
  for (qsizetype i = 0; i < outputs.size(); ++i) {
    switch (locks[i].take(outputs.at(i))) {
      case OutputLock::Outcome::Taken:
        break;
      case OutputLock::Outcome::Busy:
        result.refused = true;
        dialogs_.warning(
            QStringLiteral("%1 is being written by another run.").arg(native(outputs.at(i))));
        return false;
      case OutputLock::Outcome::Failed:
        result.refused = true;
        dialogs_.error(
            QStringLiteral("Cannot write to folder %1: %2.")
                .arg(native(QFileInfo(outputs.at(i)).absolutePath()), locks[i].errorText()));
        return false;
    }
  }
  return true;
}

std::unique_ptr<PackingProgressView> MakeZip::showProgress() {
  std::unique_ptr<PackingProgressView> view;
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
  return view;
}

void MakeZip::hideProgress(std::unique_ptr<PackingProgressView>& view) {
  progress_.setView(nullptr);
  view.reset();
  if (host_.setStatusText) {
    host_.setStatusText(QString());
  }
}

void MakeZip::packFiles(Run& run, bool convert) {
  if (convert && !isProgramName(run.zipName)) {
    // Sized by their names' bytes, which need not be UTF-8.
    qint64 bytes = 0;
    for (const auto& file : run.plan.existingFiles) {
      bytes += qint64(fileSize(file.first.toStdString()).value_or(0));
    }
    run.direct = beginProgram(run.plan.specs.size(), bytes, run.zipName);
  }
  // The paths of the package's files have served the checks before writing; their room goes
  // back before the files are packed, when the engine's bookkeeping of each file is held too.
  decltype(run.plan.existingFiles)().swap(run.plan.existingFiles);
  const Result planned = run.result;
  packPackage(run);
  if (run.direct && run.result.added <= 0 && run.archiveFailed && !stopRequested()) {
    // The program could not be written (a full disk): packed again as a zip, the run ends as
    // the conversion of a packed zip ends, with the zip in place where that can be written.
    QFile::remove(run.direct->temporary);
    run.direct.reset();
    run.result = planned;
    run.plan.passedOver.clear();
    packPackage(run);
  }
  // A description goes only into an archive that received the package.
  if (run.result.added > 0 && !stopRequested() && host_.descriptionFile &&
      host_.descriptionFile()) {
    packDescription(run);
  }
}

void MakeZip::putInPlace(Run& run, bool convert) {
  Result& result = run.result;
  if (run.direct) {
    const ProgramEnd end = finishProgram(run);
    if (end != ProgramEnd::PlainZip) {
      result.stopped = end == ProgramEnd::Done && stopRequested();
      return;
    }
    run.direct.reset();
  }
  // The engine has taken the new archive to the disk; the rename puts it in place of the old.
  if (!renameOver(run.temporary, run.zipName)) {
    failRun(result, run.zipName,
            QStringLiteral("The new archive could not be put in place of the old one."));
    return;
  }
  commit(result);
  syncFolderOf(run.zipName);
  archiver_.setZipFileName(run.zipName);

  // Only an archive that received the files is converted; one named as a program is one.
  if (!convert) {
    return;
  }
  if (isProgramName(run.zipName)) {
    result.sfxResult = 0;
    return;
  }
  QString refusal;
  result.sfxResult = convertToSelfExtractor(refusal);
  if (stopRequested()) {
    result.stopped = true;
  } else if (*result.sfxResult != 0 && !refusal.isEmpty()) {
    result.engineErrors.append(refusal);
  }
}

void MakeZip::failRun(Result& result, const QString& zipName, const QString& why) {
  result.added = 0;
  result.engineErrors.append(why);
  result.oldArchiveKept = QFileInfo::exists(zipName);
}

TZipArchiver::AddRequest MakeZip::addRequest(Run& run, QStringList& errors) {
  // The engine's own reports reach no message box: its errors are kept for the final message,
  // and its reports of the package's files it passed over for the list of files left out.
  TZipArchiver::AddRequest request;
  request.onMessage = [&run, &errors](int errCode, const QString& text) {
    switch (errCode) {
      case EngineMessageNotice:
      case EngineMessageNotFound:  // of the description file, which is then not added
      case EngineMessageOutsideRoot:
      case EngineMessageNotRegular:
      case EngineMessageUnreadable:
      case EngineMessageWindowsName:
      case EngineMessageChanged:
        break;
      default:
        run.archiveFailed = run.archiveFailed || errCode == EngineMessageArchiveFailed;
        // The engine names the archive it writes, which is the chosen one to the user.
        errors.append(
            QString(text).replace(run.direct ? run.direct->temporary : run.temporary, run.zipName));
        break;
    }
  };
  request.stopRequested = [this] { return stopRequested(); };
  // The directory is read once, of the archive in its place.
  request.readDirectory = false;
  if (run.direct) {
    request.mirror = run.temporary;  // the zip for the trash, written alongside
  }
  return request;
}

void MakeZip::packPackage(Run& run) {
  archiver_.setZipFileName(run.direct ? run.direct->temporary : run.temporary);
  archiver_.setRootDir(state_.GameInstallDir);
  archiver_.AddCompLevel = host_.compressionLevel;
  archiver_.AddOptions |= AddDirNames;
  archiver_.FSpecArgs = run.plan.specs;
  TZipArchiver::AddRequest request = addRequest(run, run.result.engineErrors);
  request.specLookups = run.plan.paths;
  request.specNames = run.plan.specNames;
  request.onPassedOver = [&run](const PassedOverFile& file) {
    run.plan.passedOver.push_back(file);
  };
  archiver_.AddFiles(request);
  run.result.added = archiver_.AddedCount();
  collectPassedOver(run.plan, run.result);
}

void MakeZip::collectPassedOver(const Plan& plan, Result& result) const {
  if (plan.passedOver.empty()) {
    return;
  }
  const qsizetype before = result.leftOut.size();
  for (const PassedOverFile& file : plan.passedOver) {
    const bool known = file.specIndex >= 0 && file.specIndex < plan.specEntries.size();
    // A file the table marks "No" is missing, not left out.
    if (known && !plan.specExists[size_t(file.specIndex)]) {
      continue;
    }
    const QString reason = file.kind == EngineMessageNotFound
                               ? QStringLiteral("it was gone when the archive was written")
                               : passedOverReason(file);
    // An older engine's report that its text field cut short names no file specification: it is
    // told by as much of the name as it gives.
    result.leftOut.append(
        {known ? plan.specEntries.at(file.specIndex) : decodeText(file.path), reason});
  }
  if (result.leftOut.size() == before) {
    return;
  }
  // In the package's order.
  QHash<QString, qsizetype> position;
  for (qsizetype i = 0; i < state_.PackageList.size(); ++i) {
    position.insert(state_.PackageList.at(i), i);
  }
  const qsizetype last = state_.PackageList.size();
  std::stable_sort(result.leftOut.begin(), result.leftOut.end(),
                   [&](const LeftOut& a, const LeftOut& b) {
                     return position.value(a.entry, last) < position.value(b.entry, last);
                   });
}

void MakeZip::packDescription(Run& run) {
  Result& result = run.result;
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
  archiver_.AddFiles(addRequest(run, result.descriptionErrors));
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
