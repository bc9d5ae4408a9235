#include "sound/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QUrl>

#include "files/NativePath.h"

namespace ostrune {

void QtSoundPlayer::play(const QString& path) {
  effect_.stop();
  const QString found = resolvePathIgnoringCase(path);
  // Qt reads the file on a thread of its own; a pipe would keep that thread waiting.
  if (found.isEmpty() || !QFileInfo(found).isFile()) {
    return;
  }
  // The same source again is not loaded again; play() then starts it from the beginning.
  effect_.setSource(QUrl::fromLocalFile(found));
  effect_.play();
}

void QtSoundPlayer::stop() {
  effect_.stop();
}

bool QtSoundPlayer::canBeHeard() const {
  return !QMediaDevices::audioOutputs().isEmpty();
}

}  // namespace ostrune
