#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include "sound/SoundPlayer.h"

struct SoundModuleFunctions;

namespace ostrune {

// The program's sound player: the sound module (SoundModuleApi.h), loaded on the first sound
// played, so that the program starts without Qt Multimedia and the audio stack below it. Once
// loaded it stays for the rest of the run. The file is found without regard to letter case; one
// that is missing or no regular file (a folder, a pipe, a device) only ends what played before,
// and loads nothing. A module that is missing, cannot be loaded or does not fit, and a machine
// without an audio device, play nothing and say so in unavailableReason().
class LoadedSoundPlayer : public SoundPlayer {
 public:
  // The module's file name on this platform.
  static QString moduleFileName();

  // Looks for the module in these folders, in order (the program's own folder, then the
  // installed program's library folder: soundModuleFolders()).
  explicit LoadedSoundPlayer(QStringList folders);
  ~LoadedSoundPlayer() override;
  LoadedSoundPlayer(const LoadedSoundPlayer&) = delete;
  LoadedSoundPlayer& operator=(const LoadedSoundPlayer&) = delete;

  void play(const QString& path) override;
  void stop() override;
  bool canBeHeard() const override { return reason_.isEmpty(); }
  QString unavailableReason() const override { return reason_; }

  // Whether the module has been loaded.
  bool loaded() const { return player_ != nullptr; }

 private:
  // Loads the module and makes its player, once; false when that failed (reason_ says why).
  bool load();

  QStringList folders_;
  bool tried_ = false;
  QLibrary library_;
  const SoundModuleFunctions* module_ = nullptr;
  void* player_ = nullptr;
  QString reason_;
};

// The folders that the program's sound module is looked for in: the program's own folder, then
// the installed program's library folder (<prefix>/lib/ostrune). Never the working directory.
QStringList soundModuleFolders(const QString& programDir);

}  // namespace ostrune
