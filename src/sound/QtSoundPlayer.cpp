#include "sound/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QUrl>

#include "sound/SoundModuleApi.h"

namespace ostrune {

void QtSoundPlayer::play(const QString& path) {
  effect_.stop();
  // The same source again is not loaded again; play() then starts it from the beginning.
  effect_.setSource(QUrl::fromLocalFile(path));
  effect_.play();
}

void QtSoundPlayer::stop() {
  effect_.stop();
}

bool QtSoundPlayer::canBeHeard() const {
  return !QMediaDevices::audioOutputs().isEmpty();
}

}  // namespace ostrune

// The module's entry point: the player behind the program's sound seam.
namespace {

ostrune::QtSoundPlayer* player(void* handle) {
  return static_cast<ostrune::QtSoundPlayer*>(handle);
}

const SoundModuleFunctions kFunctions = {
    SoundModuleVersion,
    []() -> void* { return new ostrune::QtSoundPlayer; },
    [](void* handle) { delete player(handle); },
    [](void* handle, const char* path) { player(handle)->play(QString::fromUtf8(path)); },
    [](void* handle) { player(handle)->stop(); },
    [](void* handle) -> int {
      return player(handle)->canBeHeard() ? SoundModuleReady : SoundModuleNoAudioDevice;
    },
};

}  // namespace

extern "C" const SoundModuleFunctions* SoundModule(void) {
  return &kFunctions;
}
