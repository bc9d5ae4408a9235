#include "sound/LoadedSoundPlayer.h"

#include <QDir>
#include <QFileInfo>

#include "files/NativePath.h"
#include "process/InstallPaths.h"
#include "sound/SoundModuleApi.h"

namespace ostrune {

QString LoadedSoundPlayer::moduleFileName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("soundplayer.dll");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("libsoundplayer.dylib");
#else
  return QStringLiteral("libsoundplayer.so");
#endif
}

LoadedSoundPlayer::LoadedSoundPlayer(QStringList folders) : folders_(std::move(folders)) {}

LoadedSoundPlayer::~LoadedSoundPlayer() {
  // The module stays loaded to the end of the process: the audio stack under it keeps threads
  // of its own that an unloading would pull the code from under.
  if (player_ != nullptr) {
    module_->destroy(player_);
  }
}

bool LoadedSoundPlayer::load() {
  if (tried_) {
    return player_ != nullptr;
  }
  tried_ = true;
  const QString name = moduleFileName();
  QString path;
  for (const QString& folder : folders_) {
    const QString candidate = QDir(folder).filePath(name);
    if (QDir::isAbsolutePath(folder) && QFileInfo(candidate).isFile()) {
      path = candidate;
      break;
    }
  }
  const QString cannot = QStringLiteral("Sounds cannot be played: ");
  if (path.isEmpty()) {
    reason_ = cannot + QStringLiteral("the sound player %1 is missing").arg(name);
    return false;
  }
  library_.setFileName(path);
  if (!library_.load()) {
    reason_ = cannot + QStringLiteral("the sound player %1 cannot be loaded").arg(path);
    return false;
  }
  const auto entry = reinterpret_cast<SoundModuleFn>(library_.resolve("SoundModule"));
  const SoundModuleFunctions* module = entry != nullptr ? entry() : nullptr;
  if (module == nullptr || module->version != SoundModuleVersion) {
    reason_ = cannot + QStringLiteral("the sound player %1 does not fit this program").arg(path);
    return false;
  }
  player_ = module->create();
  if (player_ == nullptr) {
    reason_ = cannot + QStringLiteral("the sound player %1 cannot start").arg(path);
    return false;
  }
  module_ = module;
  return true;
}

void LoadedSoundPlayer::play(const QString& path) {
  stop();
  // Qt reads the file on a thread of its own; a pipe would keep that thread waiting.
  const QString found = resolvePathIgnoringCase(path);
  if (found.isEmpty() || !QFileInfo(found).isFile() || !load()) {
    return;
  }
  module_->play(player_, found.toUtf8().constData());
  reason_ = module_->state(player_) == SoundModuleNoAudioDevice ? noAudioDeviceText() : QString();
}

void LoadedSoundPlayer::stop() {
  if (player_ != nullptr) {
    module_->stop(player_);
  }
}

QStringList soundModuleFolders(const QString& programDir) {
  QStringList folders;
  for (const QString& folder : {programDir, installedLibraryDirectory(programDir)}) {
    if (!folder.isEmpty()) {
      folders.append(folder);
    }
  }
  return folders;
}

}  // namespace ostrune
