// The program's sound player on the real sound module, and on modules that are missing or
// broken. The test machine has no audio device (the audio server is pointed nowhere), so nothing
// is heard: playing and stopping must return at once and fail in nothing, whatever the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "TestSupport.h"
#include "process/InstallPaths.h"
#include "sample/WavWriter.h"
#include "sound/LoadedSoundPlayer.h"

namespace ostrune {
namespace {

// Whether this process has the library of that name (the start of its file name) loaded.
bool loadedInProcess(const QString& name) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read /proc/self/maps";
    return false;
  }
  return maps.readAll().contains("/" + name.toUtf8());
}

class LoadedSoundPlayerTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // No audio server to reach, as on the test machines: the same answer on every machine.
    qputenv("PULSE_SERVER", QFile::encodeName(path("no-audio-server")));
    writeFile("sound/world/Drip.wav",
              sample::writeWav(sample::fadingTone(440, 100, 22050, 8000), 22050));
  }
  // A folder holding the file at from under the module's name.
  QString moduleFolder(const QString& name, const QString& from) {
    QDir().mkpath(path(name));
    const QString module = QDir(path(name)).filePath(LoadedSoundPlayer::moduleFileName());
    EXPECT_TRUE(QFile::copy(from, module)) << from.toStdString();
    return path(name);
  }
};

TEST_F(LoadedSoundPlayerTest, TheModuleIsLoadedWithTheFirstSoundThatCanBePlayed) {
  EXPECT_FALSE(loadedInProcess(QStringLiteral("libQt6Multimedia")));
  // Where the program keeps it: the real module is found in the second folder.
  LoadedSoundPlayer player({path("empty"), QFileInfo(OSTRUNE_SOUND_MODULE).absolutePath()});
  player.stop();
  QDir().mkpath(path("sound/folder.wav"));
  makeFifo("sound/pipe.wav");
  for (const char* file : {"sound/missing.wav", "sound/folder.wav", "sound/pipe.wav"}) {
    player.play(path(file));
  }
  EXPECT_FALSE(player.loaded());
  EXPECT_FALSE(loadedInProcess(QStringLiteral("libQt6Multimedia")));
  EXPECT_EQ(player.unavailableReason(), "");

  // Found without regard to letter case; without a device, played without being heard.
  player.play(path("sound/world/drip.wav"));
  EXPECT_TRUE(player.loaded());
  EXPECT_TRUE(loadedInProcess(QStringLiteral("libQt6Multimedia")));
  EXPECT_FALSE(player.canBeHeard());
  EXPECT_EQ(player.unavailableReason(), "No audio device: sounds cannot be heard");
}

TEST_F(LoadedSoundPlayerTest, PlaysStopsAndReplacesWithoutADeviceOrAFile) {
  writeFile("sound/noise.wav", "not a wave file");
  QDir().mkpath(path("sound/folder.wav"));
  makeFifo("sound/pipe.wav");
  LoadedSoundPlayer player({QFileInfo(OSTRUNE_SOUND_MODULE).absolutePath()});
  QElapsedTimer clock;
  clock.start();
  for (const char* file : {"sound/world/drip.wav", "sound/world/drip.wav", "sound/noise.wav",
                           "sound/missing.wav", "sound/folder.wav", "", "sound/pipe.wav"}) {
    player.play(*file == '\0' ? QString() : path(file));
    QTest::qWait(20);  // lets the loading run
  }
  player.stop();
  player.stop();
  EXPECT_TRUE(player.loaded());
  EXPECT_LT(clock.elapsed(), 5000);  // nothing waited for the pipe
}

// A module that is missing or broken is a state the player tells of, never a crash: every sound
// then plays nothing, and the module is not tried again.
TEST_F(LoadedSoundPlayerTest, AMissingOrBrokenModuleSaysWhyNothingIsHeard) {
  const QString name = LoadedSoundPlayer::moduleFileName();
  writeFile("garbage.so", "this is no library");
  struct Case {
    QString folder;
    QString reason;
  } cases[] = {
      {path("empty"), "Sounds cannot be played: the sound player " + name + " is missing"},
      {moduleFolder("garbage", path("garbage.so")), "Sounds cannot be played: the sound player " +
                                                        path("garbage/" + name) +
                                                        " cannot be loaded"},
      // A library of ours without the entry point, and a module of another version.
      {moduleFolder("engine", OSTRUNE_ZIP_ENGINE), "Sounds cannot be played: the sound player " +
                                                       path("engine/" + name) +
                                                       " does not fit this program"},
      {moduleFolder("other", OSTRUNE_OTHER_SOUND_MODULE),
       "Sounds cannot be played: the sound player " + path("other/" + name) +
           " does not fit this program"},
  };
  for (const Case& c : cases) {
    LoadedSoundPlayer player({c.folder, QStringLiteral("relative/folders/are/not/looked/in")});
    player.play(path("sound/world/Drip.wav"));
    player.play(path("sound/world/Drip.wav"));
    player.stop();
    EXPECT_FALSE(player.loaded()) << c.folder.toStdString();
    EXPECT_EQ(player.unavailableReason(), c.reason);
  }
}

TEST(SoundModuleFolders, TheProgramsFolderThenTheInstalledLibraryFolder) {
  const QString bin = QStringLiteral("/opt/ostrune/bin");
  EXPECT_EQ(soundModuleFolders(bin), (QStringList{bin, installedLibraryDirectory(bin)}));
  EXPECT_TRUE(installedLibraryDirectory(bin).startsWith("/opt/ostrune/lib"));
  EXPECT_EQ(soundModuleFolders(QString()), QStringList{});
}

}  // namespace
}  // namespace ostrune
