#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "base/UserError.h"
#include "process/InstallPaths.h"
#include "settings/AppDirectory.h"

namespace ostrune {
namespace {

// A working folder, a program's folder under a prefix, and a user's home folder, all in the
// test's folder; the program counts as installed once prefix/share/ostrune exists.
class AppDirectoryTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* folder : {"work", "prefix/bin"}) {
      QDir().mkpath(path(folder));
    }
    places = {path("work"), path("prefix/bin"), installedDataDirectory(path("prefix/bin")),
              path("home/.config/ostrune")};
  }
  void install() {
    ASSERT_TRUE(places.dataDir.startsWith(path("prefix/")));
    QDir().mkpath(places.dataDir);
    for (const QString& name : shippedDataFiles()) {
      writeShipped(name, "shipped " + name.toUtf8());
    }
  }
  void writeShipped(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(places.dataDir).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QString user(const QString& name) const { return QDir(places.userDir).filePath(name); }

  AppDirPlaces places;
};

TEST_F(AppDirectoryTest, TheSettingsFileDecidesAndAnInstalledProgramsFolderIsNeverTaken) {
  struct Case {
    bool installed;
    bool iniInWork;
    bool iniBesideProgram;
    QString chosen;
  } cases[] = {
      // Not installed: the build folder, a portable copy.
      {false, false, false, "work"},
      {false, true, false, "work"},
      {false, true, true, "work"},
      {false, false, true, "prefix/bin"},
      // Installed: the user's own folder, unless the working folder holds a settings file.
      {true, false, false, "home/.config/ostrune"},
      {true, true, true, "work"},
      {true, false, true, "home/.config/ostrune"},
  };
  for (const Case& c : cases) {
    QDir(path("prefix/share")).removeRecursively();
    QFile::remove(path("work/ostrn.ini"));
    QFile::remove(path("prefix/bin/ostrn.ini"));
    if (c.installed) {
      install();
    }
    if (c.iniInWork) {
      writeFile("work/ostrn.ini", "[Path]\r\n");
    }
    if (c.iniBesideProgram) {
      writeFile("prefix/bin/ostrn.ini", "[Path]\r\n");
    }
    EXPECT_EQ(runsInstalled(places), c.installed);
    EXPECT_EQ(chooseAppDir(places), path(c.chosen))
        << c.installed << c.iniInWork << c.iniBesideProgram;
  }
}

TEST_F(AppDirectoryTest, TheUsersFolderIsMadeWithTheShippedFilesAndKeepsTheirOwn) {
  install();
  writeShipped("textures.txt", "brick\r\n");
  EXPECT_EQ(takeAppDir(places), places.userDir);
  for (const QString& name : shippedDataFiles()) {
    EXPECT_EQ(readFile(user(name)), readFile(QDir(places.dataDir).filePath(name)))
        << name.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(user("ostrn.ini")));  // the Directories dialog writes it
  EXPECT_EQ(QDir(path("prefix/bin")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList());

  // Lists the user rewrote stay; one the user lost comes back; nothing of the stub is copied.
  writeFile("home/.config/ostrune/textures.txt", "from my own game\r\n");
  QFile::remove(user("skys.txt"));
  writeShipped("SfxStub.bin", "MZ");
  EXPECT_EQ(takeAppDir(places), places.userDir);
  EXPECT_EQ(readFile(user("textures.txt")), "from my own game\r\n");
  EXPECT_EQ(readFile(user("skys.txt")), "shipped skys.txt");
  EXPECT_FALSE(QFileInfo::exists(user("SfxStub.bin")));
}

// A command that writes nothing reads the shipped lists until a first start has made the user's
// folder, and the user's own lists after.
TEST_F(AppDirectoryTest, ACommandThatWritesNothingTakesTheShippedFilesBeforeTheFirstStart) {
  EXPECT_EQ(readAppDir(places), path("work"));  // not installed
  install();
  EXPECT_EQ(readAppDir(places), places.dataDir);
  EXPECT_FALSE(QFileInfo::exists(path("home")));
  takeAppDir(places);
  EXPECT_EQ(readAppDir(places), places.userDir);
}

TEST_F(AppDirectoryTest, ShippedFilesThatAreMissingOrNoFilesAreLeftOut) {
  install();
  QFile::remove(QDir(places.dataDir).filePath("sounds.txt"));
  QFile::remove(QDir(places.dataDir).filePath("skys.txt"));
  makeFifo("prefix/share/ostrune/skys.txt");  // read in the ordinary way, it would hang
  EXPECT_EQ(takeAppDir(places), places.userDir);
  EXPECT_FALSE(QFileInfo::exists(user("sounds.txt")));
  EXPECT_FALSE(QFileInfo::exists(user("skys.txt")));
  EXPECT_EQ(readFile(user("textures.txt")), "shipped textures.txt");
}

TEST_F(AppDirectoryTest, AFolderOrCopyThatCannotBeMadeIsReportedAndLeavesNoHalfFile) {
  install();
  writeFile("home/.config", "a file where the folder should be");
  try {
    takeAppDir(places);
    ADD_FAILURE() << "no failure";
  } catch (const UserError& failure) {
    EXPECT_EQ(failure.message(), "Cannot create directory " + places.userDir);
  }

  QFile::remove(path("home/.config"));
  int syncs = 0;
  WriteSteps secondSyncFails;
  secondSyncFails.sync = [&syncs](QFileDevice& file) { return ++syncs != 2 && syncToDisk(file); };
  const QString second = user(shippedDataFiles().at(1));
  try {
    takeAppDir(places, secondSyncFails);
    ADD_FAILURE() << "no failure";
  } catch (const UserError& failure) {
    EXPECT_EQ(failure.message(), "Cannot create file " + second);
  }
  EXPECT_TRUE(QFileInfo::exists(user(shippedDataFiles().at(0))));
  EXPECT_FALSE(QFileInfo::exists(second));
  // The next start completes the folder.
  EXPECT_EQ(takeAppDir(places), places.userDir);
  EXPECT_EQ(readFile(second), readFile(QDir(places.dataDir).filePath(shippedDataFiles().at(1))));
}

TEST(UserConfigDirectory, FollowsXdgConfigHomeOnlyWhenItIsAnAbsoluteUtf8Path) {
  const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
  const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  const QString fallback = QDir::homePath() + "/.config/ostrune";
  const struct {
    QByteArray value;
    QString folder;
  } cases[] = {
      {"/srv/conf/", "/srv/conf/ostrune"},
      {"", fallback},
      {"conf", fallback},           // would depend on the working directory
      {"/srv/conf\xff", fallback},  // would name another folder
      {"/srv/\xc3\xa9t\xc3\xa9", "/srv/\u00e9t\u00e9/ostrune"},
  };
  for (const auto& c : cases) {
    qputenv("XDG_CONFIG_HOME", c.value);
    EXPECT_EQ(userConfigDirectory(), c.folder) << c.value.toStdString();
  }
  if (wasSet) {
    qputenv("XDG_CONFIG_HOME", previous);
  } else {
    qunsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace ostrune
