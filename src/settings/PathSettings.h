#pragma once

#include <QString>

namespace ostrune {

class IniFile;
struct SharedState;

// The section of the settings file that holds the three directories, and its keys.
namespace PathSettings {
inline const QString kSection = QStringLiteral("Path");
inline const QString kGameInstallDir = QStringLiteral("GameInstallDir");
inline const QString kDefaultOutputDir = QStringLiteral("DefaultOutputDir");
inline const QString kDefaultMapDir = QStringLiteral("DefaultMapDir");
}  // namespace PathSettings

// The settings file of a program started in appDir: appDir + separator + "ostrn.ini".
QString settingsFilePath(const QString& appDir);

// The three directories as the settings file holds them; an absent value is empty.
struct DirectorySettings {
  QString GameInstallDir;
  QString DefaultOutputDir;
  QString DefaultMapDir;
};

// Reads the section Path, key by key in the order install, output, map.
DirectorySettings readDirectorySettings(const IniFile& settings);

// Sets the three shared directories from the settings file in state.AppDir. Returns false,
// changing nothing, when there is no settings file; a file without them gives empty values.
bool loadDirectorySettings(SharedState& state);

// The map directory suggested for an install directory: install + "/main/maps", appended as it
// stands (a root directory gives a doubled separator).
QString suggestedMapDir(const QString& installDir);

}  // namespace ostrune
