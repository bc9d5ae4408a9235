// The sound layer on the test machine, which has no sound device: playing and stopping must
// return at once and fail in nothing, whatever the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "TestSupport.h"
#include "sample/WavWriter.h"
#include "sound/QtSoundPlayer.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace ostrune {
namespace {

class QtSoundPlayerTest : public test::TempDirTest {};

TEST_F(QtSoundPlayerTest, PlaysStopsAndReplacesWithoutADeviceOrAFile) {
  writeFile("sound/world/Drip.wav",
            sample::writeWav(sample::fadingTone(440, 100, 22050, 8000), 22050));
  writeFile("sound/noise.wav", "not a wave file");
  QDir().mkpath(path("sound/folder.wav"));
  QStringList paths = {path("sound/world/drip.wav"), path("sound/world/drip.wav"),
                       path("sound/noise.wav"),      path("sound/missing.wav"),
                       path("sound/folder.wav"),     QString()};
#ifdef Q_OS_UNIX
  ASSERT_EQ(mkfifo(QFile::encodeName(path("sound/pipe.wav")).constData(), 0600), 0);
  paths.append(path("sound/pipe.wav"));
#endif
  QtSoundPlayer player;
  QElapsedTimer clock;
  clock.start();
  for (const QString& file : paths) {
    player.play(file);
    QTest::qWait(20);  // lets the loading run
  }
  player.stop();
  player.stop();
  EXPECT_LT(clock.elapsed(), 5000);  // nothing waited for the pipe
}

}  // namespace
}  // namespace ostrune
