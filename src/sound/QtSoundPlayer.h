#pragma once

#include <QSoundEffect>
#include <QString>

namespace ostrune {

// Plays WAV files through Qt Multimedia, one at a time: the sound module's player. The file is
// the one the program found (a regular file); one that cannot be played plays nothing.
class QtSoundPlayer {
 public:
  void play(const QString& path);
  void stop();
  // False when Qt Multimedia finds no audio output.
  bool canBeHeard() const;

 private:
  QSoundEffect effect_;
};

}  // namespace ostrune
