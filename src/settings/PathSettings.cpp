#include "settings/PathSettings.h"

#include <QDir>

#include "files/IniFile.h"
#include "files/NativePath.h"
#include "state/SharedState.h"

namespace ostrune {

QString settingsFilePath(const QString& appDir) {
  return joinNative(appDir, QStringLiteral("ostrn.ini"));
}

DirectorySettings readDirectorySettings(const IniFile& settings) {
  DirectorySettings values;
  values.GameInstallDir =
      settings.readString(PathSettings::kSection, PathSettings::kGameInstallDir, QString());
  values.DefaultOutputDir =
      settings.readString(PathSettings::kSection, PathSettings::kDefaultOutputDir, QString());
  values.DefaultMapDir =
      settings.readString(PathSettings::kSection, PathSettings::kDefaultMapDir, QString());
  return values;
}

bool loadDirectorySettings(SharedState& state) {
  const IniFile settings(settingsFilePath(state.AppDir));
  if (!settings.exists()) {
    return false;
  }
  const DirectorySettings values = readDirectorySettings(settings);
  state.GameInstallDir = values.GameInstallDir;
  state.DefaultOutputDir = values.DefaultOutputDir;
  state.DefaultMapDir = values.DefaultMapDir;
  return true;
}

QString suggestedMapDir(const QString& installDir) {
  return joinNative(joinNative(installDir, QStringLiteral("main")), QStringLiteral("maps"));
}

}  // namespace ostrune
