#pragma once

#include <QString>

namespace ostrune {

// The seam through which the program plays sound files: the window plays through Qt Multimedia
// (QtSoundPlayer), tests put a recorder in its place, and without a sound device nothing is
// heard and nothing fails.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  // Starts playing the sound file at path in the background and returns at once; whatever
  // played before ends. A file that cannot be played plays nothing.
  virtual void play(const QString& path) = 0;
  // Ends whatever plays; nothing happens when nothing does.
  virtual void stop() = 0;
  // Whether a sound can be heard at all: false where there is no audio device, so that the
  // window can say why a sound it plays is silent.
  virtual bool canBeHeard() const { return true; }
};

// Plays nothing: for windows that have no sound, such as those of tests that do not listen.
class SilentSound : public SoundPlayer {
 public:
  void play(const QString& /*path*/) override {}
  void stop() override {}
};

}  // namespace ostrune
