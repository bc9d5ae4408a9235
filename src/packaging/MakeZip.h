#pragma once

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "archiver/TZipArchiver.h"
#include "archiver/ZipArchiverProgress.h"
#include "files/OutputFiles.h"
#include "sfx/SfxWriter.h"

namespace ostrune {

class CaseInsensitivePaths;
class Dialogs;
class PackingProgressView;
struct SharedState;

// The Make Zip command: packs the package contents into a zip archive that the user names,
// through the archive component, with the "Packing into ZIP" progress view while it works, a
// second pass for the description file File_Id.diz when asked, and a final message. The window
// and the command-line tool run the same steps; what differs comes through the Host.
//
// A run never costs the user a file. Before anything is written it refuses an output that is a
// file the run reads, and takes a lock on the output's name that a second run to the same name
// finds taken. The new archive is written under a temporary name beside the chosen one and
// renamed over it only when complete and on the disk, so that the name holds the old archive
// or the new one at every moment; what runs that died left in that folder is cleared away.
// Whatever the run leaves out is told: the files left out of the archive with their reasons,
// and the files of the package that do not exist.
class MakeZip {
 public:
  // A file that the run reads besides the package's files, and what it is to the user ("the map
  // city1.bsp", "the map list").
  struct ReadFile {
    QString path;
    QString what;
  };

  // A package entry whose file exists but is not in the archive, and why.
  struct LeftOut {
    QString entry;  // as the package list holds it
    QString reason;
    // The name the archive would hold, when the reason is about that name: the one the disk
    // gives the entry's file, below the install directory ("main/textures/t/trail.tga.").
    QString name = {};
    bool operator==(const LeftOut&) const = default;
  };

  // What one run did.
  struct Result {
    bool cancelled = false;         // the save dialog was cancelled: nothing was touched
    bool refused = false;           // refused before anything was written (the reason was shown)
    bool stopped = false;           // stopped on request: every file is as it was before
    int added = 0;                  // files the package pass added
    bool descriptionTried = false;  // a description file was handed to the engine
    int descriptionAdded = 0;
    QList<LeftOut> leftOut;  // files that exist but were left out, in package order
    QStringList missing;     // package entries whose file does not exist
    // Of a missing entry at whose path something stands that is no regular file (a folder, a
    // FIFO, a socket), why it is missing.
    QHash<QString, QString> missingReasons;
    QStringList engineErrors;       // the engine's error reports in the package pass, in order
    QStringList descriptionErrors;  // and in the description pass
    std::optional<int> sfxResult;   // the conversion's result, when it ran
    bool oldArchiveKept = false;    // nothing was added, and the old archive of the name stays
    // The new archive (or program) has taken the chosen name: from here on the run finishes
    // whatever is asked, and says how it ended.
    bool committed = false;
    // Files were added, and converted when that was asked for.
    bool succeeded() const { return added > 0 && sfxResult.value_or(0) == 0; }
  };

  // What the command needs of the window (or the tool) that runs it. Each may be empty.
  struct Host {
    // Whether the description file is wanted (the ".txt" box); read before its pass.
    std::function<bool()> descriptionFile;
    // Whether the archive is to become a self-extracting program ("&Auto Convert to Sfx").
    std::function<bool()> autoConvert;
    // The progress view of one run, created when the packing begins and destroyed when it
    // ends; null for none.
    std::function<std::unique_ptr<PackingProgressView>()> createProgressView;
    // The single-line text of the main window's status bar.
    std::function<void(const QString&)> setStatusText;
    // The maps and list files the package was made from, which the archive may not replace.
    std::function<QList<ReadFile>()> filesRead;
    // Whether the run is to stop (an interrupt); asked while it packs and converts. A run that
    // stops leaves every file as it was and shows no final message.
    std::function<bool()> stopRequested;
    // Refuse to write any archive when a file of the package does not exist.
    bool refuseMissingFiles = false;
    // The compression level of the archive, 0 (stored) to 9 (the strongest, which the window
    // packs at).
    int compressionLevel = 9;
    // Told the files left out and the missing files of a run (Result::leftOut and missing),
    // instead of the message boxes that otherwise follow the final message.
    std::function<void(const Result&)> tellOmissions;
    // Asked of pack(), once no refusal stands and before anything is written, for each output
    // that exists: whether it may be replaced. ours says whether it is a zip archive or a
    // self-extracting program of ours (or, for the archive, an empty file); a false answer ends
    // the run, the host having said why.
    // Empty: every output is replaced. (The menu command asks the user instead.)
    std::function<bool(const QString& output, bool ours)> mayReplace;
    // Takes what a run built for itself (the plan of the package's files) when the run ends, to
    // keep it until the process ends, which takes its memory back at once instead of piece by
    // piece. Empty: it is freed when the run ends.
    std::function<void(std::shared_ptr<void>)> keepUntilExit;
  };

  MakeZip(SharedState& state, TZipArchiver& archiver, Dialogs& dialogs, Host host);
  ~MakeZip();

  // The menu command: asks for the archive's name with the shared save dialog, then pack().
  // Returns at once, doing nothing, while a run is in progress.
  Result run();
  // Packs into the archive zipName and shows the final message: replaces an existing file of
  // that name, packs, adds the description file, converts when asked. Returns at once, doing
  // nothing, while a run is in progress.
  Result pack(const QString& zipName);

  bool running() const { return running_; }
  // The packing progress handler, with the counters it keeps from run to run.
  ZipArchiverProgress& progress() { return progress_; }

  // The folder where the description file is looked for: the user's private runtime folder,
  // else the folder of the settings file.
  QString descriptionDir() const;
  // The package entries whose names hold a character that a file name on Windows cannot hold
  // ("<", ">", ":", '"', "|", "?", "*" or a control character), which no look-up on disk
  // changes; the engine would read some of them as its own syntax.
  static bool isUnsafeEntryName(const QString& entry);
  // An entry as the lists of left-out and missing files show it: below the install directory,
  // with "/" between folders ("main/sound/x.wav").
  static QString shownEntryName(const QString& entry);
  // A file left out as those lists show it: its name in the archive when the reason is about
  // that, else its entry.
  static QString shownName(const LeftOut& file);

  // The description file's name.
  static QString descriptionFileName() { return QStringLiteral("File_Id.diz"); }

 private:
  struct Plan;
  struct Run;  // with Program, below

  // Everything but the final message, in these steps.
  void packAndConvert(const QString& zipName, Result& result);
  // Sorts the package entries into those handed to the engine, those left out for their names
  // and the missing ones, as the contents table marks them.
  void planEntries(Plan& plan, Result& result);
  // Refuses the run before anything is written, saying why, or ends it where an output that
  // exists may not be replaced: true when it did.
  bool refuseBeforeWriting(const QStringList& outputs, const Plan& plan, Result& result);
  // Why the outputs may not be written, before anything is: empty when they may.
  QString refusal(const QStringList& outputs, const Plan& plan) const;
  // The program's own files, which no archive may replace: the stock lists and icon files, the
  // self-extractor stub, the zip engine, the programs.
  QList<ReadFile> programFiles() const;
  // Of the package entries given (each with its file's path), the one whose file output would
  // be found as, as the game finds a name; empty for none. paths finds their folders.
  static QString entryNamed(const QString& output, const QList<std::pair<QString, QString>>& files,
                            CaseInsensitivePaths& paths);
  // Whether the outputs that exist may be replaced: asked of the user for the name chosen in
  // the save dialog (a No ends the run as a cancel), else of the host. The program that the
  // conversion writes beside the archive is asked about only when it is not ours.
  bool mayReplaceOutputs(const QStringList& outputs, Result& result);
  // Clears away what dead runs left beside the outputs and takes the outputs' locks
  // (outputLocks_); false, having said why, when another run holds one or none can be taken.
  bool lockOutputs(const QStringList& outputs, Result& result);
  // The progress view and the status text while the files are packed.
  std::unique_ptr<PackingProgressView> showProgress();
  void hideProgress(std::unique_ptr<PackingProgressView>& view);
  // The package, into the program the engine writes itself where it can, else into a zip, and
  // then the description file.
  void packFiles(Run& run, bool convert);
  // The request of the run's adds: the engine's errors go to errors.
  TZipArchiver::AddRequest addRequest(Run& run, QStringList& errors);
  void packPackage(Run& run);
  void packDescription(Run& run);
  // Files the engine passed over into the result's left-out files, with their reasons.
  void collectPassedOver(const Plan& plan, Result& result) const;
  // Puts the packed archive (or program) in place of the old one, and converts it when asked.
  void putInPlace(Run& run, bool convert);
  // Turns the archive into a self-extracting program; returns the conversion's result, and in
  // refusal the component's last message, which says why it refused.
  int convertToSelfExtractor(QString& refusal);
  // Puts the settings of section SFX into the component; an icon that cannot be loaded throws
  // the UserError that ends the command.
  void applySfxSettings();
  // The component's self-extractor settings as section SFX changes them; throws as
  // applySfxSettings() does.
  TZipArchiver::SfxChoice sfxChoiceOfSettings() const;

  // A self-extracting program that the engine writes itself: the stub and the settings block
  // are written first, and the engine adds the files behind them, so that the archive is
  // written and synced once. The zip that the conversion puts in the trash is then taken out of
  // the program. Where that cannot serve (a refusal, an icon that does not fit, an archive that
  // may pass what 32-bit positions reach), the archive is converted after it is packed.
  struct Program {
    SfxWriteJob job;    // what the conversion would write
    QString temporary;  // the program while it is written
    QByteArray front;   // the stub and the block, as they stand in front of its archive
    // The component's self-extractor settings as the conversion leaves them.
    TZipArchiver::SfxChoice choice;
  };
  // What one run keeps while it packs: the plan, the names the new archive is written under,
  // and what the engine said of it.
  struct Run {
    const QString& zipName;
    Result& result;
    Plan& plan;
    QString temporary;              // the new archive's name until it is complete
    std::optional<Program> direct;  // the self-extracting program the engine writes, if any
    bool archiveFailed = false;     // the engine could not write the archive
  };
  // The program to pack into, written as far as the stub and the block, for a package of that
  // many entries and bytes of files; nullopt when the archive is to be converted after it is
  // packed.
  std::optional<Program> beginProgram(qsizetype entries, qint64 bytes, const QString& zipName);
  enum class ProgramEnd {
    Done,      // the run's end state is reached, as the conversion after the packing makes it
    PlainZip,  // the engine wrote a bare zip, now under the run's temporary: convert it after
    Failed,    // no program could be written; every old file is as it was
  };
  // Puts the packed program and the zip for the trash in place; sets result.sfxResult.
  ProgramEnd finishProgram(Run& run);
  // The end record of the program the engine wrote, its directory read into the component;
  // nullopt when it is not the program that was begun, and then bareZip tells whether the
  // engine wrote a bare zip instead.
  std::optional<ZipEndRecord> readWrittenProgram(const Program& program, QFile& file,
                                                 bool& bareZip);
  // Writes the zip for the trash beside the program open in file: the engine's copy, its
  // directory's positions moved back, or else the program's archive copied out of it.
  static bool writeZipForTrash(QFile& file, const ZipEndRecord& end, qint64 front,
                               const QString& zip);
  // With no room for the zip beside it, the program becomes the zip in place.
  ProgramEnd keepProgramAsZip(Run& run, const ZipEndRecord& end);
  // Replaces the old program and sends the zip to the trash.
  ProgramEnd putProgramInPlace(Run& run);
  // What the conversion after the packing leaves when it cannot write its program: the zip
  // named zip in place of the old one, on the disk.
  ProgramEnd keepZipOnly(Run& run, const QString& zip, int sfxResult);
  // A run that added nothing after all: why is the engine's error, and the old archive is kept
  // when it is there.
  static void failRun(Result& result, const QString& zipName, const QString& why);
  // A stop asked once the new archive has taken its name lets the run finish.
  bool stopRequested() const { return !committed_ && host_.stopRequested && host_.stopRequested(); }
  // The new archive (or program) has taken the chosen name.
  void commit(Result& result) {
    committed_ = true;
    result.committed = true;
  }
  void showFinalMessage(const QString& zipName, const Result& result);
  void showOmissions(const Result& result);

  SharedState& state_;
  TZipArchiver& archiver_;
  Dialogs& dialogs_;
  Host host_;
  ZipArchiverProgress progress_;
  bool running_ = false;
  bool chosenInDialog_ = false;  // the run's name was chosen in the save dialog
  bool committed_ = false;       // the run has put its new archive in place
  // The locks on the run's outputs: the archive, and the program the conversion writes.
  OutputLock outputLocks_[2];
};

}  // namespace ostrune
