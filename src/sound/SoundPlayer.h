#pragma once

#include <QString>

namespace ostrune {

// The seam through which the program plays sound files: the window plays through the sound
// module on Qt Multimedia (LoadedSoundPlayer), tests put a recorder in its place, and without a
// sound device or a sound module nothing is heard and nothing fails.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  // Starts playing the sound file at path in the background and returns at once; whatever
  // played before ends. A file that cannot be played plays nothing.
  virtual void play(const QString& path) = 0;
  // Ends whatever plays; nothing happens when nothing does.
  virtual void stop() = 0;
  // Whether a sound can be heard at all: false where there is no audio device (or no sound
  // player that works), so that the window can say why a sound it plays is silent.
  virtual bool canBeHeard() const { return true; }
  // Why the last sound played cannot be heard, for the user to read; empty when it can.
  virtual QString unavailableReason() const {
    return canBeHeard() ? QString() : noAudioDeviceText();
  }
  static QString noAudioDeviceText() {
    return QStringLiteral("No audio device: sounds cannot be heard");
  }
};

// Plays nothing: for windows that have no sound, such as those of tests that do not listen.
class SilentSound : public SoundPlayer {
 public:
  void play(const QString& /*path*/) override {}
  void stop() override {}
};

}  // namespace ostrune
