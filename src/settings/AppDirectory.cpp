#include "settings/AppDirectory.h"

#include <QDir>
#include <QFileInfo>

#include "base/UserError.h"
#include "files/AtomicFile.h"
#include "files/IniFile.h"
#include "files/RegularFile.h"
#include "process/InstallPaths.h"
#include "settings/PathSettings.h"

namespace ostrune {
namespace {

bool holdsSettingsFile(const QString& folder) {
  return !folder.isEmpty() && IniFile(settingsFilePath(folder)).exists();
}

// Copies the shipped file name from the data folder into folder unless folder has it already
// (as anything: a link the user made to a list of their own counts too).
void copyShippedFile(const QString& name, const AppDirPlaces& places, const WriteSteps& steps) {
  const QString target = QDir(places.userDir).filePath(name);
  if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
    return;
  }
  const FileBytes shipped = readRegularFile(QDir(places.dataDir).filePath(name));
  if (!shipped.ok()) {
    return;  // the start-up's reading of the stock lists names what is missing
  }
  if (!writeFileAtomically(target, shipped.bytes, steps)) {
    throw UserError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(target)));
  }
}

}  // namespace

AppDirPlaces runningAppDirPlaces() {
  const QString programDir = programDirectory();
  return {QDir::currentPath(), programDir, installedDataDirectory(programDir),
          userConfigDirectory()};
}

bool runsInstalled(const AppDirPlaces& places) {
  return !places.dataDir.isEmpty() && QFileInfo(places.dataDir).isDir();
}

QString chooseAppDir(const AppDirPlaces& places) {
  if (holdsSettingsFile(places.workingDir)) {
    return places.workingDir;
  }
  if (!runsInstalled(places)) {
    return holdsSettingsFile(places.programDir) ? places.programDir : places.workingDir;
  }
  return places.userDir;
}

QString takeAppDir(const AppDirPlaces& places, const WriteSteps& steps) {
  const QString chosen = chooseAppDir(places);
  if (chosen != places.userDir) {
    return chosen;
  }
  if (!QDir().mkpath(chosen)) {
    throw UserError(
        QStringLiteral("Cannot create directory %1").arg(QDir::toNativeSeparators(chosen)));
  }
  for (const QString& name : shippedDataFiles()) {
    copyShippedFile(name, places, steps);
  }
  return chosen;
}

QString readAppDir(const AppDirPlaces& places) {
  const QString chosen = chooseAppDir(places);
  return chosen == places.userDir && !QFileInfo(chosen).isDir() ? places.dataDir : chosen;
}

}  // namespace ostrune
