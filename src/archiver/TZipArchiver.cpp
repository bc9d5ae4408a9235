/*
 * Runs adds through a zip engine loaded at run time and keeps the table of contents in step with
 * the archive on disk. AddFiles() checks the settings and loads the engine if need be, then
 * callEngine() hands it an EngineRecord. While that call runs, the engine reports through two
 * static callbacks, which find the component by the pointer in the report and go through
 * answerEngine() to the handlers. record_ and add_ are set just for that call, while request_ also
 * covers the checks before it. After an add that packed something, ReadDirectory() rebuilds
 * ZipContents if the request wants it.
 */
#include "archiver/TZipArchiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <limits>
#include <new>
#include <utility>

#include "archiver/EngineLibrary.h"
#include "archiver/EngineRecord.h"
#include "archiver/ZipMessages.h"
#include "base/ScopeExit.h"
#include "base/TextDecoding.h"
#include "files/NativePath.h"
#include "files/RegularFile.h"
#include "files/Trash.h"
#include "process/InstallPaths.h"
#include "sfx/EZipArchiver.h"
#include "sfx/SfxWriter.h"
#include "ui/BusyCursor.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace ostrune {
namespace {

// Whether a message report of this code tells of something the engine passed over.
bool isPassedOverReport(int code) {
  return code == EngineMessageNotFound || code == EngineMessageOutsideRoot ||
         code == EngineMessageNotRegular || code == EngineMessageUnreadable ||
         code == EngineMessageWindowsName || code == EngineMessageChanged;
}

// ShellDeleteFile's results.
constexpr int kNoSuchFile = -1;
// Zero is the value that callers test for, as the self-extractor's removeOldOutput does.
constexpr int kDeleted = 0;
constexpr int kNotDeleted = 1;

}  // namespace

// The working directory is read once, here, because the folder pickers move it later;
// stubLocation() goes on searching this one.
TZipArchiver::TZipArchiver(Dialogs& dialogs)
    : dialogs_(dialogs),
      engine_(std::make_unique<EngineLibrary>()),
      programDir_(programDirectory()),
      startDir_(QDir::currentPath()) {}

TZipArchiver::~TZipArchiver() {
  ReleaseEngine();
}

bool TZipArchiver::engineLoaded() const {
  return engine_->isLoaded();
}

void TZipArchiver::setZipFileName(const QString& path) {
  zipFileName_ = path;
  ReadDirectory();
}

// Takes the new name without reading the archive, so ZipContents and the offsets stay those of the
// last read.
void TZipArchiver::archiveRenamedTo(const QString& path) {
  zipFileName_ = path;
  ArchivePath = path;
  if (OnDirUpdate) {
    OnDirUpdate();
  }
}

// A root that is not empty ends with a separator, so that names can be appended to it directly:
// "/home/a" is kept as "/home/a/". An empty root stays empty.
void TZipArchiver::setRootDir(const QString& directory) {
  QString value = directory;
  if (!value.isEmpty() && !value.endsWith(QDir::separator())) {
    value += QDir::separator();
  }
  rootDir_ = value;
}

void TZipArchiver::setDLLDirectory(const QString& directory) {
  QString value = directory;
  // The root keeps its separator: without it the folder would be no folder at all.
  if (value.endsWith(QDir::separator()) && value.size() > 1) {
    value.chop(1);
  }
  dllDirectory_ = value;
}

void TZipArchiver::BusyCursorBegin() {
  // Calls nest: the outermost begin shows the cursor and the matching end restores it.
  if (busyCount_++ == 0 && busyCursor_ != nullptr) {
    busyCursor_->show();
  }
}

void TZipArchiver::BusyCursorEnd() {
  // An end without a begin is ignored. A count below zero would keep the next begin from showing
  // the cursor.
  if (busyCount_ == 0) {
    return;
  }
  if (--busyCount_ == 0 && busyCursor_ != nullptr) {
    busyCursor_->restore();
  }
}

void TZipArchiver::ReportMessage(int number, const QString& detail) {
  report(zipMessageText(number) + detail, true);
}

void TZipArchiver::showFailure(const EZipArchiver& failure) {
  report(zipMessageText(failure.number(), failure.argument()), failure.show());
}

// Unattended suppresses the dialog only; the message handler still gets the text, with code 0 to
// set it apart from the engine's own codes.
void TZipArchiver::report(const QString& text, bool show) {
  if (show && !Unattended) {
    dialogs_.plain(text);
  }
  tell(0, text);
}

void TZipArchiver::tell(int errCode, const QString& message) {
  // A request's handler takes the place of OnMessage for the length of that request; a message
  // does not go to both.
  if (request_ != nullptr && request_->onMessage) {
    request_->onMessage(errCode, message);
  } else if (OnMessage) {
    OnMessage(errCode, message);
  }
}

// Removes one file, by way of the trash when how is htdAllowUndo. A folder is left alone and
// answered like a missing file, with -1.
int TZipArchiver::ShellDeleteFile(const QString& path, DeleteOpts how) {
  QString full = path;
  if (extractFileDir(path).isEmpty()) {
    full = joinNative(QDir::currentPath(), path);
  }
  const QFileInfo info(full);
  // A link is a file of that name even when what it points to is gone; it is the link that goes.
  if (info.isDir() || (!info.exists() && !info.isSymLink())) {
    return kNoSuchFile;
  }
  const bool deleted = how == htdAllowUndo ? moveToTrash(full) : QFile::remove(full);
  return deleted ? kDeleted : kNotDeleted;
}

QString TZipArchiver::engineLocation() const {
  return EngineLibrary::location(dllDirectory_, programDir_);
}

bool TZipArchiver::LoadEngine() {
  const QString path = engineLocation();
  if (!engine_->load(path)) {
    // Read before release(), which forgets the library that the text is about.
    const QString why = engine_->errorString();
    engine_->release();
    ReportMessage(10604, why.isEmpty() ? QString() : QLatin1Char('\n') + why);
    return false;
  }
  if (Trace) {
    ReportMessage(10601);
  }
  exec_ = engine_->resolveExec();
  execMirrored_ = engine_->resolveExecMirrored();
  execEx_ = engine_->resolveExecEx();
  version_ = engine_->resolveVersion();
  // Only these two entry points are required. The mirrored and extended ones may stay null, and
  // callEngine() chooses by what it finds.
  if (exec_ == nullptr || version_ == nullptr) {
    ReportMessage(exec_ == nullptr ? 10602 : 10603);
    ReleaseEngine();
    return false;
  }
  return true;
}

void TZipArchiver::ReleaseEngine() {
  // The pointers lead into the library, so they are cleared along with it; none may be called once
  // it is unloaded.
  exec_ = nullptr;
  execMirrored_ = nullptr;
  execEx_ = nullptr;
  version_ = nullptr;
  engine_->release();
}

// A refusal or a failed load leaves FSpecArgs and FSpecArgsExcl as they were. Once the engine is
// about to be called, both are cleared however the call ends, so the next add has to fill them
// again.
void TZipArchiver::AddFiles(const AddRequest& request) {
  addedCount_ = 0;
  // A nested add (from a handler) has its own request for its refusals.
  const Request* outer = std::exchange(request_, &request);
  ScopeExit backToOuter([&] { request_ = outer; });
  if (FSpecArgs.isEmpty()) {
    ReportMessage(10301);
    return;
  }
  if (zipFileName_.isEmpty()) {
    ReportMessage(10102);
    return;
  }
  if (Unattended && AddOptions.testFlag(AddEncrypt) && Password.isEmpty()) {
    ReportMessage(10302);
    return;
  }
  // An add can be started from a handler or an event while the engine is working, since
  // answerEngine() processes events. It ends here without a message and leaves the running add's
  // lists untouched.
  if (busy_) {
    return;
  }
  // Files added to a program that does not exist yet go into an empty self-extractor.
  if (extractFileExt(zipFileName_).compare(QLatin1String(".exe"), Qt::CaseInsensitive) == 0 &&
      FirstEntryOffset == 0 && !QFileInfo::exists(zipFileName_)) {
    // With this set, makeSelfExtractor() does not ask for an existing archive, and
    // selfExtractorJob() writes to zipFileName_ itself instead of deriving an .exe name from a
    // .zip one.
    MakingEmptySfx = true;
    const int result = makeSelfExtractor();  // within this add's request
    MakingEmptySfx = false;
    if (result != 0) {
      // A refusal has had its own message.
      ReportMessage(
          10304, result == SfxResult::kRefused
                     ? QStringLiteral("\nResult: %1").arg(result)
                     : QStringLiteral("\n%1 (result %2).").arg(sfxResultText(result)).arg(result));
      return;
    }
  }
  // An engine that the caller loaded beforehand stays loaded after the add; only one loaded here
  // is released.
  const bool loadedHere = !engine_->isLoaded();
  if (loadedHere && !LoadEngine()) {
    return;
  }
  busy_ = true;
  CancelRequested = false;
  {
    // The block ends before ReadDirectory() is called, so an OnDirUpdate handler already finds
    // busy_ cleared and can start another add.
    ScopeExit finish([&] {
      FSpecArgs.clear();
      FSpecArgsExcl.clear();
      if (loadedHere) {
        ReleaseEngine();
      }
      busy_ = false;
      CancelRequested = false;
    });
    callEngine(request);
  }
  if (addedCount_ > 0 && request.readDirectory) {
    ReadDirectory();
  }
}

void TZipArchiver::callEngine(const AddRequest& request) {
  callbackFailed_ = false;
  callbackFailure_.clear();
  eventsProcessed_.reset();
  QString failure;
  try {
    const int32_t version = version_();
    // The record owns the texts that the engine's structure points to, so it has to live until the
    // engine returns, as does mirror below.
    EngineRecord record(*this, version, request.specLookups, &request.specNames);
    const QByteArray mirror = request.mirror.toUtf8();
    record_ = &record;
    add_ = &request;
    // Declared after record and therefore run before its destruction: record_ never points to a
    // record that is gone, even when the engine call throws.
    ScopeExit done([this] {
      record_ = nullptr;
      add_ = nullptr;
    });
    // The extended entry point is preferred, as it takes both the mirror and the callback for
    // passed-over files. The mirrored one is used only when a mirror is asked for, and the plain
    // one otherwise.
    if (execEx_ != nullptr) {
      const EngineExecExtras extras{sizeof(EngineExecExtras),
                                    mirror.isEmpty() ? nullptr : mirror.constData(),
                                    request.onPassedOver ? &PassedOverCallback : nullptr};
      addedCount_ = execEx_(record.data(), &extras);
    } else {
      addedCount_ = !mirror.isEmpty() && execMirrored_ != nullptr
                        ? execMirrored_(record.data(), mirror.constData())
                        : exec_(record.data());
    }
  } catch (const std::exception& e) {
    failure = failureText(e);
  }
  if (failure.isEmpty() && callbackFailed_) {
    failure = callbackFailure_;
  }
  // Both are tested because a handler can throw something that is no std::exception. That sets
  // callbackFailed_ without a text, and the message then goes out without a detail.
  if (!failure.isEmpty() || callbackFailed_) {
    ReportMessage(10101, failure.isEmpty() ? QString() : QLatin1Char('\n') + failure);
  }
}

int32_t ZIPENGINE_CALL TZipArchiver::EngineCallback(EngineReport* report) {
  if (report == nullptr || report->component == nullptr) {
    return -1;
  }
  auto* self = static_cast<TZipArchiver*>(report->component);
  return self->answerEngine([self, report] { self->handleReport(*report); });
}

int32_t ZIPENGINE_CALL TZipArchiver::PassedOverCallback(const EnginePassedOver* record) {
  if (record == nullptr || record->component == nullptr) {
    return -1;
  }
  auto* self = static_cast<TZipArchiver*>(record->component);
  return self->answerEngine([self, record] { self->handlePassedOver(*record); });
}

// Runs one handler for the engine and makes its answer: 0 to go on, -1 to stop. The first failure
// text is kept for callEngine() to report, and after a failure each further answer in the same
// engine call is -1 as well.
template <typename Handle>
int32_t TZipArchiver::answerEngine(Handle handle) {
  // Nothing may be thrown back into the engine.
  try {
    handle();
  } catch (const std::exception& e) {
    if (!callbackFailed_) {
      callbackFailed_ = true;
      callbackFailure_ = failureText(e);
    }
  } catch (...) {
    callbackFailed_ = true;
  }
  if (callbackFailed_) {
    return -1;
  }
  // Asked before events are processed, so a cancel that arrives during processEvents() takes
  // effect with the next report.
  const bool cancel = stopRequested();
  if (QCoreApplication::instance() != nullptr) {
    const auto now = std::chrono::steady_clock::now();
    // The first report of an add processes events at once, as callEngine() has reset the time. The
    // interval then counts from the end of the processing, so slow event handlers do not make
    // every report process events again.
    if (!eventsProcessed_ || now - *eventsProcessed_ >= kEventInterval) {
      QCoreApplication::processEvents();
      eventsProcessed_ = std::chrono::steady_clock::now();
    }
  }
  return cancel ? -1 : 0;
}

void TZipArchiver::handlePassedOver(const EnginePassedOver& record) {
  if (add_ == nullptr || !add_->onPassedOver) {
    return;
  }
  PassedOverFile file;
  file.kind = record.kind;
  file.reason = record.reason;
  file.systemError = record.systemError;
  file.detail = record.detail;
  // The index comes from the engine and is checked against the specifications handed over. For an
  // engine of the older record layout that list is empty, so the index becomes -1.
  const bool known = record_ != nullptr && record.specIndex >= 0 &&
                     std::size_t(record.specIndex) < record_->fileSpecs().size();
  file.specIndex = known ? record.specIndex : -1;
  if (record.path != nullptr && record.pathLength > 0) {
    // Copied by its length, without relying on a terminating zero.
    file.path = QByteArray(record.path, qsizetype(record.pathLength));
  }
  add_->onPassedOver(file);
}

void TZipArchiver::handleReport(const EngineReport& report) {
  // The byte reports, one or more for every file, say nothing in words.
  if (report.action == EngineActionBytesDone) {
    if (OnProgress) {
      OnProgress(ptBytesDone, QString(), report.size);
    }
    return;
  }
  qsizetype length = 0;
  // A text that fills the whole field has no terminating zero, so the field's size ends the search
  // too.
  while (length < EngineReportTextSize && report.text[length] != '\0') {
    ++length;
  }
  QString text = decodeText(QByteArrayView(report.text, length));
  // Trailing blanks and control characters go; the separators become the native ones.
  while (!text.isEmpty() && text.back().unicode() <= ' ') {
    text.chop(1);
  }
  text.replace(QLatin1Char('/'), QDir::separator());

  switch (report.action) {
    case EngineActionFileBegins:
      if (OnProgress) {
        OnProgress(ptFileStart, text, trueFileSize(text, report.size));
      }
      break;
    case EngineActionBytesDone:
      if (OnProgress) {
        OnProgress(ptBytesDone, QString(), report.size);
      }
      break;
    case EngineActionBatchEnd:
      if (OnProgress) {
        OnProgress(ptBatchEnd, QString(), 0);
      }
      break;
    case EngineActionMessage:
      // The raw bytes are passed on rather than the decoded text, whose separators were changed,
      // because the name is compared with the specification's own bytes. With an extended engine
      // such a message goes to tell() like any other.
      if (execEx_ == nullptr && add_ != nullptr && add_->onPassedOver &&
          isPassedOverReport(report.errorCode)) {
        // An engine without records tells in words what it passed over.
        add_->onPassedOver(passedOverOfReport(
            report.errorCode, QByteArrayView(report.text, length),
            record_ != nullptr ? record_->fileSpecs() : std::vector<EngineFileSpec>()));
      } else {
        tell(report.errorCode, text);
      }
      break;
    case EngineActionTotalFiles:
      if (OnProgress) {
        OnProgress(ptTotalFiles, QString(), report.size);
      }
      break;
    case EngineActionTotalBytes:
      if (OnProgress) {
        OnProgress(ptTotalBytes, QString(), trueBatchSize(report.size));
      }
      break;
    default:
      // New names, passwords, checksum errors, overwrite questions and the like belong to
      // operations that the program does not use.
      break;
  }
}

// CancelRequested is cleared at the start and end of each engine run, while the request's own
// function is asked anew each time.
bool TZipArchiver::stopRequested() const {
  return CancelRequested ||
         (request_ != nullptr && request_->stopRequested && request_->stopRequested());
}

qint64 TZipArchiver::trueBatchSize(qint32 reported) const {
  // Reports carry sizes in 32 bits, so the largest value, 2147483647, is taken to mean that much
  // or more. Three files of 1 GiB reported that way are added up here to 3221225472.
  if (reported < std::numeric_limits<qint32>::max() || record_ == nullptr) {
    return reported;
  }
  // The files of the file specifications as the engine finds them: below their root, names without
  // regard to letter case, links followed; each file counted once.
  CaseInsensitivePaths paths;
  QSet<QString> counted;
  qint64 sum = 0;
  for (const EngineFileSpec& spec : record_->fileSpecs()) {
    const QString root = spec.rootDir == nullptr ? QString() : QString::fromUtf8(spec.rootDir);
    const QString found = paths.resolve(withNativeSeparators(root + QString::fromUtf8(spec.spec)));
    const QFileInfo file(found);
    // The canonical path makes a link and its target, or two spellings of one file, count as the
    // same file.
    if (!found.isEmpty() && file.isFile() && !counted.contains(file.canonicalFilePath())) {
      counted.insert(file.canonicalFilePath());
      sum += file.size();
    }
  }
  // Specifications that name folders or are not found add nothing to the sum, so the engine's
  // figure is the lower limit.
  return std::max<qint64>(sum, reported);
}

qint64 TZipArchiver::trueFileSize(const QString& entryName, qint32 reported) const {
  if (reported < std::numeric_limits<qint32>::max()) {
    return reported;
  }
  // The entry's name is its path below the root as spelled on disk (or its bare name, which
  // the description file has at the root).
  const QFileInfo file(rootDir_ + entryName);
  // A file that has gone or shrunk since the report keeps the engine's figure.
  return file.isFile() ? std::max<qint64>(file.size(), reported) : reported;
}

void TZipArchiver::ReadDirectory() {
  // Everything is emptied first, so a missing file leaves an empty table instead of the previous
  // archive's. OnDirUpdate is called on success, on a reported failure and for a missing file
  // alike.
  ZipContents.clear();
  ArchiveComment.clear();
  FirstEntryOffset = 0;
  DirectoryStart = 0;
  Zip64 = false;
  if (!QFileInfo(zipFileName_).isFile()) {
    if (OnDirUpdate) {
      OnDirUpdate();
    }
    return;
  }
  BusyCursorBegin();
  ArchivePath = zipFileName_;
  {
    ScopeExit done([this] { BusyCursorEnd(); });
    try {
      readDirectoryOf(ArchivePath);
    } catch (const EZipArchiver& failure) {
      showFailure(failure);
    } catch (const std::bad_alloc&) {
      ReportMessage(10103);
    } catch (const std::exception& e) {
      ReportMessage(10202, QLatin1Char('\n') + failureText(e));
    }
  }
  if (OnDirUpdate) {
    OnDirUpdate();
  }
}

void TZipArchiver::readDirectoryOf(const QString& path) {
  // There are no drive letters here: an absolute path names its drive, which must be mounted
  // and readable.
  const QString expanded = QFileInfo(path).absoluteFilePath();
  if (!QDir::isAbsolutePath(expanded)) {
    throw EZipArchiver(11003, expanded);
  }
  const QStorageInfo volume(QFileInfo(expanded).absolutePath());
  if (!volume.isValid() || !volume.isReady()) {
    throw EZipArchiver(11004, volume.rootPath().isEmpty() ? expanded : volume.rootPath());
  }

  // Only a regular file is read: a FIFO put in its place meanwhile must not hold the program up.
  QFile file;
  if (openRegularFile(file, path) != ReadFailure::None) {
    throw EZipArchiver(11001, QDir::toNativeSeparators(path));
  }
  readDirectoryFrom(file, QDir::toNativeSeparators(path));
}

// Reads the end record first, since it tells where the directory lies, and then the entries. The
// two steps fail with different message numbers, 11011 and 10201.
void TZipArchiver::readDirectoryFrom(QIODevice& file, const QString& name) {
  DeviceByteSource source(file);
  const formats::ZipReading reading = componentReading();
  formats::ZipEnd found;
  try {
    found = formats::ZipArchive::readEnd(source, reading);
  } catch (const formats::ZipError& failure) {
    throwComponentFailure(failure, name, 11011);
  }
  const ZipEndRecord end = endRecordOf(found);
  ArchiveFileSize = end.fileSize;
  ArchiveEnd = end.archiveEnd;
  Zip64 = end.zip64;
  ArchiveComment = decodeText(end.comment);
  if (end.foreignTrailer) {
    ReportMessage(10204);
  }

  // The start is counted back from where the directory really ends, not taken from the stored
  // offset. A directory of 200 bytes ending at 1500 starts at 1300; a stored offset of 1100 then
  // sets OffsetMismatch, as happens when 200 bytes were put before the archive.
  DirectoryStart = end.directoryEnd - qint64(end.directorySize);
  // Starts at the highest value so that each entry below can lower it. An archive that consists of
  // the end record alone has no entries to do so and gets 0.
  FirstEntryOffset = ArchiveEnd == formats::ZipLayout::EndRecordSize ? 0 : ArchiveEnd;
  OffsetMismatch = qint64(end.directoryOffset) != DirectoryStart;
  if (OffsetMismatch) {
    ReportMessage(10203);
  }

  try {
    formats::ZipArchive::readEntries(source, found, reading, [&](formats::ZipEntry&& read) {
      ZipDirectoryEntry entry = directoryEntryOf(read, CodePage);
      // Taken before the filter below, so folder entries count too: with "docs/" at 0 and
      // "docs/a.txt" at 35 the offset is 0, though ZipContents gets just the second.
      FirstEntryOffset = std::min<qint64>(FirstEntryOffset, qint64(entry.localHeaderOffset));
      // Only an entry whose name has a part after its last separator names a file.
      if (!entry.name.isEmpty() && entry.name.back() != QLatin1Char('/') &&
          entry.name.back() != QLatin1Char('\\')) {
        ZipContents.append(std::move(entry));
      }
    });
  } catch (const formats::ZipError& failure) {
    throwComponentFailure(failure, name, 10201);
  }
}

}  // namespace ostrune
