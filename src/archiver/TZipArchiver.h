#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "archiver/PassedOverFile.h"
#include "archiver/ZipArchiverTypes.h"
#include "sfx/SfxIcon.h"
#include "sfx/SfxWriter.h"
#include "sfx/ZipDirectory.h"
#include "zipengine/ZipEngineApi.h"

namespace ostrune {

class BusyCursor;
class CaseInsensitivePaths;
class Dialogs;
class EZipArchiver;
class EngineLibrary;
class EngineRecord;

// The archive component: makes zip archives by handing each batch of files to the zip engine
// library, which it loads for the length of one add, passes the engine's progress reports on
// to its owner, reads an archive's directory and turns an archive into a self-extracting
// program. It never passes a failure to its caller as an exception: it shows a numbered message
// (through the dialog seam, as a plain box) and reports it to OnMessage.
//
// Everything runs on the calling thread. The engine's reports arrive from inside AddFiles; after
// the first of an add, and after a later one once kEventInterval has passed since the last time,
// the application processes its waiting events, so windows stay alive and a Stop is seen within
// that interval, while a batch of many small files does not spend its time in the event loop. A
// nested AddFiles (from a handler run meanwhile) returns at once.
class TZipArchiver {
 public:
  explicit TZipArchiver(Dialogs& dialogs);
  ~TZipArchiver();
  TZipArchiver(const TZipArchiver&) = delete;
  TZipArchiver& operator=(const TZipArchiver&) = delete;

  // The longest time between two rounds of the application's events while the engine runs.
  static constexpr std::chrono::milliseconds kEventInterval{20};

  // The component's version text; the engine is told it as 160.
  static QString VersionInfo() { return QStringLiteral("1.60"); }

  // Settings.
  bool Verbose = false;  // the engine sends detail messages
  bool Trace = false;    // the engine sends trace and detail messages; loading reports 10601
  int AddCompLevel = 9;  // compression level 0 to 9
  AddOpts AddOptions;
  SFXOpts SFXOptions = SFXCheckSize;
  QStringList FSpecArgs;      // the file specifications of the next add
  QStringList FSpecArgsExcl;  // file specifications to leave out
  bool Unattended = false;    // no message boxes, no window handed to the engine
  QString Password;           // handed to the engine, at most 80 characters of it
  QString SFXPath = QStringLiteral("SfxStub.bin");
  OvrOpts SFXOverWriteMode = OvrConfirm;
  QString SFXCaption = QStringLiteral("Self-extracting Archive");
  QString SFXDefaultDir;
  QString SFXCommandLine;
  QString SFXMessage;
  SfxIcon SFXIcon;  // an icon file that parsed as one; empty for the stub's own icon
  QString TempDir;  // the engine's folder for temporary files; empty for its own choice
  CodePageOpts CodePage = cpAuto;
  DeleteOpts HowToDelete = htdAllowUndo;
  StoreSuffixSet AddStoreSuffixes = kDefaultStoreSuffixes;

  // Events; each is called only when set. The engine reports sizes in 32 bits, capped at the
  // largest value; the sizes of OnProgress are the true ones, which the component finds itself
  // from its file list when the engine's report is capped.
  std::function<void(ProgressType type, const QString& fileName, qint64 fileSize)> OnProgress;
  std::function<void(int errCode, const QString& message)> OnMessage;
  std::function<void()> OnDirUpdate;  // after every directory read

  // What one call asks for besides the settings, for that call alone: nothing of it is left
  // for the next call, and the caller has nothing to put back.
  struct Request {
    // The call's messages instead of OnMessage: the component's numbered ones and the engine's
    // message reports.
    std::function<void(int errCode, const QString& message)> onMessage;
    // Asked after every report of the engine and every piece the conversion copies; true stops
    // the work as CancelRequested does (the conversion then fails with -2).
    std::function<bool()> stopRequested;
    // Told each temporary file that the conversion makes beside its program, as soon as it is
    // made and before anything is written to it: a caller notes it, to clear it away should the
    // run die before the file takes the program's name.
    std::function<void(const QString& path)> temporaryMade;
  };
  struct AddRequest : Request {
    // What the engine passes over, each as a record with its whole name; without it, the
    // engine's message reports tell it in words (cut at the report's text field). An engine
    // without records still gives its message reports, which are then made into records.
    std::function<void(const PassedOverFile& file)> onPassedOver;
    // Whether an add that added files reads the archive's directory afterwards. A caller that
    // adds again, or moves the archive and then sets its name, can leave it to that one read.
    bool readDirectory = true;
    // Where the add also writes a copy of its archive without what stands in front of its first
    // entry, not synced (through the engine's ZipEngineExecEx or ZipEngineExecMirrored), when
    // the engine offers that; empty for none. The caller looks whether the copy is there.
    QString mirror;
    // The look-ups that the add finds its file specifications' names on disk with; null for a fresh
    // set. A caller that has just looked at the same files hands its own, so that the folders it
    // listed are not listed again.
    std::shared_ptr<CaseInsensitivePaths> specLookups;
    // The name of each file specification of FSpecArgs (after its prefix, before its password) as
    // the disk spells it below RootDir, as specLookups->nativeNameBelow() finds it, made into
    // the engine's text by EngineRecord::specOnDisk(), empty where it finds none: the caller
    // that has just found them hands them over, and they are neither looked up again nor
    // copied. Empty for every name to be looked up.
    std::vector<QByteArray> specNames;
  };

  // The archive's path. Setting it reads the archive's directory.
  const QString& ZipFileName() const { return zipFileName_; }
  void setZipFileName(const QString& path);
  // For the archive whose directory was read last, now renamed to path: the name changes and
  // the directory state stays, unread again.
  void archiveRenamedTo(const QString& path);
  // The folder that relative file specifications start from; kept with a final separator
  // (empty stays empty).
  const QString& RootDir() const { return rootDir_; }
  void setRootDir(const QString& directory);
  // The folder searched first for the engine library, kept without one final separator. A
  // relative folder is taken inside the program's folder.
  const QString& DLLDirectory() const { return dllDirectory_; }
  void setDLLDirectory(const QString& directory);

  // Adds the files of FSpecArgs to ZipFileName; the number added is AddedCount() afterwards.
  // FSpecArgs and FSpecArgsExcl are emptied once the engine was called, and kept when the add
  // is refused before that. The request's parts serve this add only.
  void AddFiles() { AddFiles(AddRequest{}); }
  void AddFiles(const AddRequest& request);
  // Reads the end record and central directory of ZipFileName into the directory state below.
  void ReadDirectory();
  // Turns ZipFileName into a self-extracting program (with MakingEmptySfx: writes an empty
  // one under that name). 0 on success, a negative code otherwise.
  int MakeSelfExtractor() { return MakeSelfExtractor(Request{}); }
  int MakeSelfExtractor(const Request& request);

  // The settings of the self-extractor that a caller chooses for each conversion.
  struct SfxChoice {
    QString caption;
    QString message;
    QString commandLine;
    OvrOpts overwriteMode = OvrConfirm;
    SfxIcon icon;
  };
  // The component's own (SFXCaption, SFXMessage, SFXCommandLine, SFXOverWriteMode, SFXIcon),
  // and setting them all at once.
  SfxChoice sfxChoice() const;
  void setSfxChoice(const SfxChoice& choice);
  // What MakeSelfExtractor would write for the archive zipName now with the choice given in
  // place of the component's own, its settings checked as it checks them (all but the
  // archive's existence): nullopt when it would refuse, with the number of its message, the
  // message's detail and the stub when one was found in refusal. Changes nothing, SFXPath
  // included; the job's stubPath is the stub that was found.
  struct SfxRefusal {
    int message = 0;
    QString detail;
    QString stubPath;
  };
  std::optional<SfxWriteJob> selfExtractorJob(const QString& zipName, const SfxChoice& choice,
                                              SfxRefusal& refusal);
  // The state that MakeSelfExtractor leaves, for a program that the caller wrote from job
  // (one of selfExtractorJob's) with choice: the choice and the stub that was found become the
  // settings, and ZipFileName names the program, whose directory state, read before it took
  // that name, stays.
  void adoptSelfExtractor(const SfxWriteJob& job, const SfxChoice& choice);
  // The self-extractor stub that a conversion would take now; empty when none is found.
  QString stubLocation() const;
  // The zip engine library that an add would load now.
  QString engineLocation() const;
  // Shows message number with detail appended (unless Unattended) and reports it to OnMessage.
  void ReportMessage(int number, const QString& detail = {});
  // Deletes a file, to the trash with htdAllowUndo. A name without a folder is taken in the
  // working directory. -1 when no such file exists (a folder does not count), 0 when it was
  // deleted, 1 when it could not be.
  int ShellDeleteFile(const QString& path, DeleteOpts how);
  // The hourglass from the first begin to the matching last end; an end without a begin does
  // nothing.
  void BusyCursorBegin();
  void BusyCursorEnd();

  // Run-time state.
  int AddedCount() const { return addedCount_; }
  bool Busy() const { return busy_; }
  bool CancelRequested = false;  // the engine stops at its next report
  bool MakingEmptySfx = false;   // MakeSelfExtractor writes the empty program for AddFiles
  bool engineLoaded() const;

  // The directory state of the archive that ReadDirectory read last.
  QList<ZipDirectoryEntry> ZipContents;  // the entries that name a file
  QString ArchivePath;
  qint64 ArchiveEnd = 0;        // where the archive ends: past its end record and comment
  qint64 ArchiveFileSize = 0;   // the file's size
  qint64 DirectoryStart = 0;    // where its central directory starts
  bool OffsetMismatch = false;  // the end record's directory offset is not DirectoryStart
  // The smallest local-header offset of the entries: the size of what stands in front of the
  // first entry; 0 when no archive was read or it has no entries.
  qint64 FirstEntryOffset = 0;
  QString ArchiveComment;
  bool Zip64 = false;  // the archive has Zip64 end records

  // What the owner gives the component: the main window's handle for the engine (null for
  // none), the busy cursor (none by default), and the program's folder, where the engine is
  // found (the running program's folder by default).
  void setMainWindow(void* handle) { mainWindow_ = handle; }
  void* mainWindow() const { return mainWindow_; }
  void setBusyCursor(BusyCursor* cursor) { busyCursor_ = cursor; }
  void setProgramDir(const QString& directory) { programDir_ = directory; }
  const QString& programDir() const { return programDir_; }
  // The folder the program started in (the working directory when the component was made, as
  // the main window is made at start-up), where the self-extractor stub is looked for first.
  // The folder pickers move the working directory later, so it is taken once.
  void setStartDir(const QString& directory) { startDir_ = directory; }
  const QString& startDir() const { return startDir_; }

  // The part of ReadDirectory that reads the archive open in file (name is the archive's name
  // for messages), filling the directory state as it goes. Unlike ReadDirectory it throws its
  // failures (EZipArchiver and others) to the caller.
  void readDirectoryFrom(QIODevice& file, const QString& name);

  // The engine's report routine; report->component is the component.
  static int32_t ZIPENGINE_CALL EngineCallback(EngineReport* report);
  // The routine that takes the engine's records of what it passes over.
  static int32_t ZIPENGINE_CALL PassedOverCallback(const EnginePassedOver* record);

 private:
  bool LoadEngine();
  void ReleaseEngine();
  // MakeSelfExtractor within the request of the call that runs.
  int makeSelfExtractor();
  void callEngine(const AddRequest& request);
  void handleReport(const EngineReport& report);
  void handlePassedOver(const EnginePassedOver& record);
  // What the component answers the engine after handle() has taken a report: -1 to stop. A
  // failure of a handler stops the engine and is reported when the engine has returned.
  template <typename Handle>
  int32_t answerEngine(Handle handle);
  // Whether the work is to stop: CancelRequested, or the running call's request says so.
  bool stopRequested() const;
  // Hands a message to the running call's request, or else to OnMessage.
  void tell(int errCode, const QString& message);
  // The true size of the batch and of the file named by a report, where the report's 32-bit
  // size is capped.
  qint64 trueBatchSize(qint32 reported) const;
  qint64 trueFileSize(const QString& entryName, qint32 reported) const;
  void showFailure(const EZipArchiver& failure);
  // Shows text (when show is set and the component is not Unattended) and reports it to
  // OnMessage.
  void report(const QString& text, bool show);
  void readDirectoryOf(const QString& path);

  Dialogs& dialogs_;
  QString zipFileName_;
  QString rootDir_;
  QString dllDirectory_;
  int addedCount_ = 0;
  bool busy_ = false;
  std::unique_ptr<EngineLibrary> engine_;
  const EngineRecord* record_ = nullptr;  // the record of the engine call that runs
  const Request* request_ = nullptr;      // the request of the call that runs
  const AddRequest* add_ = nullptr;       // the request of the add whose engine call runs
  ZipEngineExecFn exec_ = nullptr;
  ZipEngineExecMirroredFn execMirrored_ = nullptr;  // null in engines without the copy
  ZipEngineExecExFn execEx_ = nullptr;              // null in engines without the extras
  GetZipEngineVersionFn version_ = nullptr;
  // When the application's events were last processed during the engine call; none yet at the
  // start of a call.
  std::optional<std::chrono::steady_clock::time_point> eventsProcessed_;
  // The first failure raised by an event handler during the engine call.
  QString callbackFailure_;
  bool callbackFailed_ = false;
  void* mainWindow_ = nullptr;
  BusyCursor* busyCursor_ = nullptr;
  int busyCount_ = 0;
  QString programDir_;
  QString startDir_;
};

}  // namespace ostrune
