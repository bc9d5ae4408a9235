#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "sfx/SfxOptions.h"

namespace ostrune {

class IniFile;

// The section of the settings file that holds the self-extractor's settings, its keys and the
// values they take. Values are compared exactly, letter case included.
namespace SfxSettings {
inline const QString kSection = QStringLiteral("SFX");
inline const QString kCaption = QStringLiteral("Caption");
inline const QString kMessage = QStringLiteral("Message");
inline const QString kMessageType = QStringLiteral("MessageType");
inline const QString kCommandLine = QStringLiteral("CommandLine");
inline const QString kOverwriteMode = QStringLiteral("OverwriteMode");
inline const QString kIcon = QStringLiteral("Icon");

inline const QString kDefaultCaption = QStringLiteral("Install Kingpin Map");
inline const QString kNone = QStringLiteral("<none>");                // no message, no command line
inline const QString kStandard = QStringLiteral("Standard");          // OK only
inline const QString kInformation = QStringLiteral("Information");    // OK and Cancel
inline const QString kConfirmation = QStringLiteral("Confirmation");  // Yes and No
inline const QString kConfirm = QStringLiteral("Confirm");
inline const QString kAlways = QStringLiteral("Always");
inline const QString kNever = QStringLiteral("Never");
inline const QString kIconOstrn = QStringLiteral("ostrn");  // the icon file ostrn.ico
inline const QString kIconSfx = QStringLiteral("sfx");      // the stub's own icon
}  // namespace SfxSettings

// The two icon files next to the program: the program's own and the self-extractor's default.
// Their names are found without regard to letter case.
QString ostrnIconPath(const QString& appDir);
QString sfxIconPath(const QString& appDir);

// What Make Zip hands the archive component, read from the section SFX.
struct MakeZipSfxSettings {
  QString caption;
  QString message;      // empty for "<none>"; otherwise with the prefix of its message kind
  QString commandLine;  // empty for "<none>"
  std::optional<OvrOpts> overwriteMode;  // none for an unknown value: the component keeps its own
  QString iconPath;  // the icon file to load; empty: the stub keeps its own icon
};

// Reads the section SFX with the defaults of Make Zip, whose Icon default is "sfx" (the options
// dialog shows "ostrn" for a missing key).
MakeZipSfxSettings readMakeZipSfxSettings(const IniFile& settings, const QString& appDir);

// The warnings about characters that the self-extractor cannot show (sfxCodePageWarnings) for
// the texts that Make Zip reads from the section SFX of the settings file in appDir.
QStringList sfxSettingsWarnings(const QString& appDir);

}  // namespace ostrune
