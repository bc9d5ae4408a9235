#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "packaging/ZipArchiverProgress.h"

namespace ostrune {

class Dialogs;
class PackingProgressView;
class TZipArchiver;
struct SharedState;

// The Make Zip command: packs the package contents into a zip archive that the user names,
// through the archive component, with the "Packing into ZIP" progress view while it works, a
// second pass for the description file File_Id.diz when asked, and a final message. The window
// and the command-line tool run the same steps; what differs comes through the Host.
class MakeZip {
 public:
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
  };

  // What one run did.
  struct Result {
    bool cancelled = false;         // the save dialog was cancelled: nothing was touched
    int added = 0;                  // files the package pass added
    bool descriptionTried = false;  // a description file was handed to the engine
    int descriptionAdded = 0;
    QStringList leftOut;            // package entries left out for their names
    QStringList engineErrors;       // the engine's error reports in the package pass, in order
    QStringList descriptionErrors;  // and in the description pass
    std::optional<int> sfxResult;   // the conversion's result, when it ran
    bool oldArchiveKept = false;    // nothing was added, and the old archive of the name is back
    // Files were added, and converted when that was asked for.
    bool succeeded() const { return added > 0 && sfxResult.value_or(0) == 0; }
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
  // ("<", ">", ":", '"', "|", "?", "*" or a control character); the engine would read some of
  // them as its own syntax.
  static bool isUnsafeEntryName(const QString& entry);

  // The description file's name.
  static QString descriptionFileName() { return QStringLiteral("File_Id.diz"); }

 private:
  // Everything but the final message.
  void packAndConvert(const QString& zipName, Result& result);
  void packPackage(const QString& zipName, Result& result);
  void packDescription(Result& result);
  // Moves an existing file of the archive's name to a new name beside it; returns that name,
  // empty when there was no such file.
  static QString setAsideOldArchive(const QString& zipName);
  // Turns the archive into a self-extracting program; returns the conversion's result.
  int convertToSelfExtractor();
  void showFinalMessage(const QString& zipName, const Result& result);

  SharedState& state_;
  TZipArchiver& archiver_;
  Dialogs& dialogs_;
  Host host_;
  ZipArchiverProgress progress_;
  bool running_ = false;
};

}  // namespace ostrune
