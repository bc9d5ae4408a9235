// The sample installation: every file it says it wrote is on the disk, each in its format, and
// a second run into the same folder changes nothing.
#include <gtest/gtest.h>

#include <QDir>

#include "TestSupport.h"
#include "base/UserError.h"
#include "sample/SampleInstallation.h"

namespace ostrune::sample {
namespace {

using SampleInstallationTest = test::TempDirTest;

TEST_F(SampleInstallationTest, EveryFileWrittenIsThereInItsFormat) {
  QStringList written = writeSampleInstallation(path("sample"));
  written.sort();
  ASSERT_EQ(written, filesBelow("sample"));
  EXPECT_TRUE(written.contains(SampleFiles::kMapDir + '/' + SampleFiles::kCompiledMap));
  EXPECT_TRUE(written.contains(SampleFiles::kMapDir + '/' + SampleFiles::kMapSource));
  EXPECT_TRUE(written.contains(SampleFiles::kIncludePicture));
  for (const QString& name : written) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray bytes = readFile(path("sample/" + name));
    if (name.endsWith(".bsp")) {
      EXPECT_TRUE(bytes.startsWith("IBSP"));
      EXPECT_EQ(bytes.at(4), 38);  // the Quake II family's version
    } else if (name.endsWith(".tga")) {
      ASSERT_GE(bytes.size(), 18);
      // Colour-mapped, true-colour or grey, plain or run-length.
      EXPECT_TRUE(QByteArray("\x01\x02\x03\x09\x0A\x0B").contains(bytes.at(2)));
    } else if (name.endsWith(".pcx")) {
      EXPECT_EQ(bytes.at(0), 0x0A);
    } else if (name.endsWith(".wav")) {
      EXPECT_TRUE(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ");
    } else if (name.endsWith(".map")) {
      EXPECT_TRUE(bytes.contains("\"classname\" \"worldspawn\""));
    }
  }
}

TEST_F(SampleInstallationTest, ASecondRunIntoTheSameFolderChangesNothing) {
  writeSampleInstallation(path("sample"));
  const QStringList before = filesBelow("sample");
  writeFile("sample/main/maps/ostrune1.bsp", "the mapper's own work");
  EXPECT_THROW(writeSampleInstallation(path("sample")), UserError);
  EXPECT_EQ(filesBelow("sample"), before);
  EXPECT_EQ(readFile(path("sample/main/maps/ostrune1.bsp")), "the mapper's own work");
}

}  // namespace
}  // namespace ostrune::sample
