// Make Zip's checks of its outputs before anything is written: the program's own files, which no
// archive may replace, the names of the package that are not on disk yet, and whether an output
// that exists may be replaced.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "archiver/TZipArchiver.h"
#include "files/IniFile.h"
#include "files/NativePath.h"
#include "files/OutputFiles.h"
#include "packaging/MakeZip.h"
#include "process/InstallPaths.h"
#include "settings/PathSettings.h"
#include "sfx/SfxSettings.h"
#include "sfx/ZipDirectory.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"

namespace ostrune {

QList<MakeZip::ReadFile> MakeZip::programFiles() const {
  QList<ReadFile> files;
  const auto add = [&files](const QString& path, const QString& what) {
    if (!path.isEmpty()) {
      files.append({path, what});
    }
  };
  // The stock lists and icon files: the user's own copies and those the installation ships.
  const QString dataDir = installedDataDirectory(archiver_.programDir());
  for (const QString& name : shippedDataFiles()) {
    const QString what =
        (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? QStringLiteral("the stock "
                                                                                    "list %1")
                                                                   : QStringLiteral("the icon "
                                                                                    "file %1"))
            .arg(name);
    add(resolvePathIgnoringCase(joinNative(state_.AppDir, name)), what);
    if (!dataDir.isEmpty()) {
      add(joinNative(dataDir, name), what);
    }
  }
  // The icon file that the section SFX names, which a conversion loads.
  if (host_.autoConvert && host_.autoConvert()) {
    const QString icon =
        readMakeZipSfxSettings(IniFile(settingsFilePath(state_.AppDir)), state_.AppDir).iconPath;
    add(icon, QStringLiteral("the icon file %1").arg(extractFileName(icon)));
  }
  const QString stub = archiver_.stubLocation();
  add(stub, QStringLiteral("the self-extractor stub %1").arg(extractFileName(stub)));
  const QString engine = archiver_.engineLocation();
  add(engine, QStringLiteral("the zip engine %1").arg(extractFileName(engine)));
  // The programs: the one that runs, and both of the pair in its folder.
  const QString running = QCoreApplication::applicationFilePath();
  add(running, QStringLiteral("the program %1").arg(extractFileName(running)));
  const QString suffix = extractFileExt(running);
  for (const QString& program : {QStringLiteral("ostrune"), QStringLiteral("ostrune-cli")}) {
    add(joinNative(archiver_.programDir(), program + suffix),
        QStringLiteral("the program %1").arg(program + suffix));
  }
  return files;
}

QString MakeZip::entryNamed(const QString& output, const QList<std::pair<QString, QString>>& files,
                            CaseInsensitivePaths& paths) {
  if (files.isEmpty()) {
    return {};
  }
  const QFileInfo info(output);
  const QString key = windowsLookupKey(info.fileName());
  std::optional<FileIdentity> folder;
  bool folderLooked = false;
  for (const auto& [file, entry] : files) {
    if (windowsLookupKey(extractFileName(file)) != key) {
      continue;
    }
    // The same name in the same folder, as the game finds a file: without regard to case or to
    // trailing dots and blanks.
    if (!folderLooked) {
      folderLooked = true;
      folder = fileIdentityOf(info.absolutePath());
    }
    const QString found = paths.resolve(extractFileDir(file));
    if (folder && !found.isEmpty() && fileIdentityOf(found) == folder) {
      return entry;
    }
  }
  return {};
}

bool MakeZip::mayReplaceOutputs(const QStringList& outputs, Result& result) {
  for (qsizetype i = 0; i < outputs.size(); ++i) {
    const QString& output = outputs.at(i);
    const OutputKind kind = outputKindOf(output);
    if (kind == OutputKind::Absent) {
      continue;
    }
    const bool chosen = i == 0;  // the archive; the program the conversion writes follows it
    // An empty file loses nothing when it is replaced; but one of a program's name (the game's
    // Kingpin.exe as a sample installation has it) is none of ours.
    const bool ours = kind == OutputKind::Zip || kind == OutputKind::Installer ||
                      (chosen && kind == OutputKind::Empty);
    if (chosenInDialog_) {
      // The name chosen in the save dialog is asked about whatever it holds, as the dialog
      // would; the program beside it only when it is not ours. No is the default.
      if (!chosen && ours) {
        continue;
      }
      const QString text =
          chosen ? QStringLiteral("%1 already exists.\nDo you want to replace it?")
                 : QStringLiteral(
                       "%1 already exists and is not a self-extracting program made by "
                       "Ostrune.\nDo you want to replace it?");
      if (!dialogs_.question(text.arg(QDir::toNativeSeparators(output)))) {
        result.cancelled = true;
        return false;
      }
    } else if (host_.mayReplace && !host_.mayReplace(output, ours)) {
      result.refused = true;
      return false;
    }
  }
  return true;
}

}  // namespace ostrune
