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
  // Why the last sound played was not heard, for the user to read (no audio device, a sound
  // player that is missing or broken); empty when nothing stood in its way.
  virtual QString unavailableReason() const { return {}; }
};

// Plays nothing: for windows that have no sound, such as those of tests that do not listen.
class SilentSound : public SoundPlayer {
 public:
  void play(const QString& /*path*/) override {}
  void stop() override {}
};

}  // namespace ostrune
