#pragma once

#include <QSoundEffect>

#include "sound/SoundPlayer.h"

namespace ostrune {

// Plays WAV files through Qt Multimedia, one at a time. The file is found without regard to
// letter case; one that is missing or no regular file (a folder, a pipe, a device) only ends
// what played before.
class QtSoundPlayer : public SoundPlayer {
 public:
  void play(const QString& path) override;
  void stop() override;
  // False when Qt Multimedia finds no audio output.
  bool canBeHeard() const override;

 private:
  QSoundEffect effect_;
};

}  // namespace ostrune
