#pragma once

#include <QStringList>

#include "sound/SoundPlayer.h"

namespace ostrune::test {

// The sound seam for tests: keeps every call in order, as "play <path>" and "stop".
class RecordingSound : public SoundPlayer {
 public:
  void play(const QString& path) override { calls.append(QStringLiteral("play ") + path); }
  void stop() override { calls.append(QStringLiteral("stop")); }
  bool canBeHeard() const override { return heard; }

  QStringList calls;
  bool heard = true;  // false stands for a machine without an audio device
};

}  // namespace ostrune::test
