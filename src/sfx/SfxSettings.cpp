/*
 * Translates the words stored in the settings file's self-extractor section into the values that
 * Make Zip hands on. Each key is read with a default, so a missing key acts like its default word.
 * The warnings use the same reading, so they judge the texts that Make Zip would use.
 */
#include "sfx/SfxSettings.h"

#include "files/IniFile.h"
#include "files/NativePath.h"
#include "formats/SfxHeader.h"
#include "settings/PathSettings.h"
#include "sfx/SfxHeader.h"

namespace ostrune {
namespace {

QString iconFile(const QString& appDir, const QString& name) {
  const QString path = joinNative(appDir, name);
  const QString found = resolvePathIgnoringCase(path);
  // With no match the plain joined path is returned, so the caller still has a file name to work
  // with.
  return found.isEmpty() ? path : found;
}

}  // namespace

QString ostrnIconPath(const QString& appDir) {
  return iconFile(appDir, QStringLiteral("ostrn.ico"));
}

QString sfxIconPath(const QString& appDir) {
  return iconFile(appDir, QStringLiteral("sfx.ico"));
}

MakeZipSfxSettings readMakeZipSfxSettings(const IniFile& settings, const QString& appDir) {
  using namespace SfxSettings;
  auto read = [&settings](const QString& key, const QString& fallback) {
    return settings.readString(kSection, key, fallback);
  };
  MakeZipSfxSettings values;
  values.caption = read(kCaption, kDefaultCaption);

  const QString message = read(kMessage, kNone);
  if (message != kNone) {
    const QString type = read(kMessageType, kStandard);
    // Standard and unknown types add no prefix. The prefix is set first because the text is
    // appended to it.
    if (type == kInformation) {
      values.message = QChar(formats::SfxHeader::MessageOkCancel);
    } else if (type == kConfirmation) {
      values.message = QChar(formats::SfxHeader::MessageYesNo);
    }
    values.message += message;
  }

  const QString command = read(kCommandLine, kNone);
  if (command != kNone) {
    values.commandLine = command;
  }

  const QString overwrite = read(kOverwriteMode, kConfirm);
  if (overwrite == kConfirm) {
    values.overwriteMode = OvrConfirm;
  } else if (overwrite == kAlways) {
    values.overwriteMode = OvrAlways;
  } else if (overwrite == kNever) {
    values.overwriteMode = OvrNever;
  }

  const QString icon = read(kIcon, kIconSfx);
  if (icon == kIconOstrn) {
    values.iconPath = ostrnIconPath(appDir);
  } else if (icon != kIconSfx) {
    // Any other word is taken as a path as it stands, so "SFX" in capitals names a file.
    values.iconPath = icon;
  }
  return values;
}

QStringList sfxSettingsWarnings(const QString& appDir) {
  const MakeZipSfxSettings settings =
      readMakeZipSfxSettings(IniFile(settingsFilePath(appDir)), appDir);
  // The section has no default folder, so that text stays empty and yields no warning.
  return sfxCodePageWarnings({settings.caption, {}, settings.commandLine, settings.message});
}

}  // namespace ostrune
