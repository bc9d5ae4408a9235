// ostrune-cli sample-install: the tree it writes and what it refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "cli/Command.h"
#include "cli/SampleInstallCommand.h"
#include "pictures/PictureDecoder.h"
#include "sample/SampleInstallation.h"

namespace ostrune {
namespace {

using test::RecordingDialogs;

// Runs the sample-install command in process against folders below the test's temporary directory.
// Each test compares the exit code and, where messages matter, the texts collected by the
// recording dialogs; then it looks at the disk, since a refusal must also leave the files as they
// were. Relative arguments such as "sample" and absolute ones from path() must lead to the same
// place, so the tests rely on the current directory being the test's folder. Messages add up over
// the calls in one test, so a test either clears them between calls or compares the whole list at
// the end.
class SampleInstallCommandTest : public test::TempDirTest {
 protected:
  RecordingDialogs dialogs;
};

TEST_F(SampleInstallCommandTest, WritesAnInstallationWithRealPicturesAndSounds) {
  ASSERT_EQ(cli::runSampleInstall({"sample"}, dialogs), cli::ExitSuccess);
  EXPECT_TRUE(dialogs.shown().empty());
  // The comparison is exact and in path order, so a file added to the sample needs its entry at
  // the sorted place here.
  EXPECT_EQ(filesBelow("sample"), (QStringList{
                                      "Kingpin.exe",
                                      "main/env/ostskybk.tga",
                                      "main/env/ostskydn.tga",
                                      "main/env/ostskyft.tga",
                                      "main/env/ostskylf.tga",
                                      "main/env/ostskyrt.tga",
                                      "main/env/ostskyup.tga",
                                      "main/maps/ostrune1.bsp",
                                      "main/maps/ostrune2.map",
                                      "main/ostrune_readme.txt",
                                      "main/pics/ostrune.pcx",
                                      "main/sound/ostrune/drip.wav",
                                      "main/sound/ostrune/hum.wav",
                                      "main/textures/ostrune/brick.tga",
                                      "main/textures/ostrune/crate.tga",
                                      "main/textures/ostrune/grate.tga",
                                      "main/textures/ostrune/metal.tga",
                                      "main/txt/ostrune1.txt",
                                  }));
  // QFileInfo also gives size 0 for a file that does not exist; the list above is what proves that
  // this one is there.
  EXPECT_EQ(QFileInfo(path("sample/Kingpin.exe")).size(), 0);
  for (const QString& name : filesBelow("sample")) {
    if (name.endsWith(".tga") || name.endsWith(".pcx")) {
      // A picture that fails to decode is null and has width and height 0, so the loops below do
      // nothing and the colour check fails as well, without a crash.
      const QImage picture = decodePicture(readFile(path("sample/" + name)));
      EXPECT_FALSE(picture.isNull()) << name.toStdString();
      QSet<quint32> colours;  // visible content: more than a plain colour
      for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
          colours.insert(picture.pixel(x, y));
        }
      }
      EXPECT_GT(colours.size(), 1) << name.toStdString();
    }
    if (name.endsWith(".wav")) {
      const QByteArray wave = readFile(path("sample/" + name));
      // Bytes 4 to 7 hold the RIFF size, which varies, so the check skips them and compares the
      // eight bytes from offset 8, including the space that ends "fmt ".
      EXPECT_TRUE(wave.startsWith("RIFF") && wave.mid(8, 8) == "WAVEfmt ") << name.toStdString();
      EXPECT_GT(wave.size(), 1000) << name.toStdString();
    }
  }
}

TEST_F(SampleInstallCommandTest, RefusesAFolderThatHoldsAnythingAndChangesNothing) {
  // The sample has a file of this same name but empty, so an overwrite would show in the content
  // check even though the list of names stayed the same.
  writeFile("game/Kingpin.exe", "the real game");
  EXPECT_EQ(cli::runSampleInstall({"game"}, dialogs), cli::ExitFailure);
  EXPECT_EQ(dialogs.texts(),
            QStringList{"game is not empty: the sample goes into a new or empty folder"});
  EXPECT_EQ(filesBelow("game"), QStringList{"Kingpin.exe"});
  EXPECT_EQ(readFile(path("game/Kingpin.exe")), "the real game");

  dialogs.clear();
  writeFile("plain", "x");
  EXPECT_EQ(cli::runSampleInstall({path("plain")}, dialogs), cli::ExitFailure);
  EXPECT_EQ(dialogs.texts(), QStringList{path("plain") + " is not a folder"});

  dialogs.clear();
  QDir().mkpath(path("empty"));
  EXPECT_EQ(cli::runSampleInstall({"empty"}, dialogs), cli::ExitSuccess);
}

TEST_F(SampleInstallCommandTest, AFolderThatCannotBeMadeIsNamed) {
  // The parent exists but is a file, so the message has no "does not exist" ending, unlike the one
  // for a missing parent.
  writeFile("blocked", "a file where a folder must go");
  EXPECT_EQ(cli::runSampleInstall({path("blocked/sample")}, dialogs), cli::ExitFailure);
  EXPECT_EQ(dialogs.texts(), QStringList{"Cannot create directory " +
                                         QDir::toNativeSeparators(path("blocked/sample"))});
}

// Only the last folder is made: a slip in a parent folder's name must not make a tree of new
// folders, at the root of the disk or anywhere else.
TEST_F(SampleInstallCommandTest, AFolderWhoseParentIsMissingIsNotMade) {
  EXPECT_EQ(cli::runSampleInstall({path("nowhere/sample")}, dialogs), cli::ExitFailure);
  EXPECT_EQ(
      dialogs.texts(),
      QStringList{"Cannot create directory " + QDir::toNativeSeparators(path("nowhere/sample")) +
                  ": the folder " + QDir::toNativeSeparators(path("nowhere")) + " does not exist"});
  EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

TEST_F(SampleInstallCommandTest, AWrongCommandLineIsAUsageError) {
  EXPECT_EQ(cli::runSampleInstall({}, dialogs), cli::ExitUsage);
  EXPECT_EQ(cli::runSampleInstall({"a", "b"}, dialogs), cli::ExitUsage);
  EXPECT_EQ(cli::runSampleInstall({"--bogus"}, dialogs), cli::ExitUsage);
  EXPECT_EQ(dialogs.texts(), (QStringList{"missing argument DIR", "unexpected argument \"b\"",
                                          "unknown option --bogus"}));
  // "a" alone would be a valid folder, so this shows that the surplus argument is refused before
  // anything is made.
  EXPECT_FALSE(QFileInfo::exists(path("a")));
}

}  // namespace
}  // namespace ostrune
