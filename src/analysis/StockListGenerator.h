#pragma once

#include <QString>
#include <QStringList>

#include "base/SortedList.h"
#include "files/WriteSteps.h"

namespace ostrune {

// Builds the three stock lists (skys.txt, sounds.txt, textures.txt) from a user's own game
// installation: the names in the directories of main/pak0.pak, main/pak1.pak, ..., which is what
// the game ships. The loose files under main/ are the mapper's own work and the custom maps they
// installed, so they join only when asked for (LooseFiles::Counted). The game finds its files
// without regard to letter case, so folder and file names are matched that way, and a name is
// listed once, in the first spelling met (paks in numeric order, then the loose files).
//
//   skies:    X for every env/ + X + "bk.tga" (a sky's back image marks the sky)
//   sounds:   every path below sound/, such as world/city.wav
//   textures: every path below textures/, such as bricks/brick1.tga
class StockListGenerator {
 public:
  // Whether the loose files under main/env, main/sound and main/textures count as stock.
  enum class LooseFiles { LeftOut, Counted };

  explicit StockListGenerator(const QString& installDir,
                              LooseFiles looseFiles = LooseFiles::LeftOut);

  // Reads every pak directory and walks the loose files. Throws UserError with a message naming
  // what could not be read: "Cannot open directory <dir>" (the install directory is missing or no
  // directory), "Cannot find folder main in <dir>", "Cannot read directory <dir>", or the pak
  // reader's message for a pak that cannot be opened or is damaged. Nothing is kept from a read
  // that failed.
  void read();

  // Writes skys.txt, sounds.txt and textures.txt into outDir (created when missing, if the folder
  // that would hold it exists): one name a
  // line, each line ended with CR LF, in UTF-8, sorted by the user
  // locale's collation with letter case ignored. All three files are written and synced to the
  // disk before any of them replaces its old version, and each is replaced in one step, so a
  // failure up to then leaves the old files whole. Throws UserError "Cannot create directory
  // <dir>" (with ": the folder <parent> does not exist" when that is why), "Cannot write the stock
  // lists into <dir>: it is a file, not a folder" or "Cannot create file <path>"; when the rename
  // of the second or third file fails, the first ones are already new, and the message goes on "
  // (replaced: <names>; kept as they were: <names>)". steps: how the files reach the disk (the
  // system's own unless a test fails one).
  void write(const QString& outDir, const WriteSteps& steps = {}) const;
  // The first step of write: makes outDir when it is missing and the folder that would hold it
  // exists, and throws the UserError that write throws for the folder otherwise.
  static void prepareOutputFolder(const QString& outDir);
  // The same check without making anything, for a caller that checks the folder before it reads
  // anything: a run that then fails leaves no new folder behind.
  static void checkOutputFolder(const QString& outDir);

  const SortedList& skies() const { return skies_; }
  const SortedList& sounds() const { return sounds_; }
  const SortedList& textures() const { return textures_; }
  // The paks that read() took, in the order it read them.
  const QStringList& pakFiles() const { return pakFiles_; }
  // With loose files left out: how many of them would have given a name that no pak gives.
  qsizetype looseFilesLeftOut() const { return looseFilesLeftOut_; }

  // The bytes of a stock list file holding names.
  static QByteArray listFileBytes(const SortedList& names);

  // The names of a folder's files that are paks (pakN.pak, letter case ignored), in the order
  // the game reads them: by the number N (pak2 before pak10, pak01 as pak1), names of equal
  // numbers in their order in fileNames.
  static QStringList pakReadOrder(const QStringList& fileNames);

  // Which list a path below main/ with "/" separators goes into, and the name it gives there;
  // none for a path holding a line break, which no line of a list could hold.
  enum class StockKind { None, Sky, Sound, Texture };
  struct StockName {
    StockKind kind = StockKind::None;
    QString name;  // empty for StockKind::None
  };
  static StockName stockNameOf(QStringView path);

 private:
  // Files one name, a path below main/ with "/" separators, into the list it belongs to.
  void addName(QStringView path);
  // A loose file's name: filed as addName does when loose files count, else only counted when it
  // would have given a name of its own.
  void addLooseName(QStringView path);
  void addLooseFiles(const QString& directory, const QString& relative, QStringList& visited);

  QString installDir_;
  LooseFiles looseFiles_;
  qsizetype looseFilesLeftOut_ = 0;
  SortedList skies_;
  SortedList sounds_;
  SortedList textures_;
  QStringList pakFiles_;
};

}  // namespace ostrune
