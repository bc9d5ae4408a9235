// Runs "ostrune-cli pack" as a script would: its command line, where it finds the zip engine,
// the archives it writes and how it reports a write that fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "BspBuilder.h"
#include "TestSupport.h"
#include "ToolRun.h"

namespace ostrune {
namespace {

using Result = test::ToolResult;

class PackCommandTest : public test::TempDirTest {
 protected:
  // An application folder with settings and stock lists, and a game folder with a map whose
  // sky, sound and one of two textures exist.
  void SetUp() override {
    TempDirTest::SetUp();
    writeFile("app/ostrn.ini", "[Path]\r\nGameInstallDir=" + path("game").toUtf8() +
                                   "\r\nDefaultMapDir=" + path("game/main/maps").toUtf8() +
                                   "\r\nDefaultOutputDir=" + path("out").toUtf8() + "\r\n");
    writeFile("app/skys.txt", "");
    writeFile("app/sounds.txt", "");
    writeFile("app/textures.txt", "");
    writeFile("game/main/maps/city1.bsp",
              test::BspBuilder()
                  .entities("{\n\"classname\" \"worldspawn\"\n\"sky\" \"night\"\n}\n"
                            "{\n\"noise\" \"world/drip\"\n}\n")
                  .texture("walls/brick1")
                  .texture("walls/missing")
                  .build());
    writeFile("game/main/textures/walls/brick1.tga", QByteArray(5000, 'b'));
    writeFile("game/main/env/nightbk.tga", QByteArray(3000, 's'));
    writeFile("game/main/sound/world/drip.wav", QByteArray(2000, 'w'));
    QDir().mkpath(path("out"));
  }

  Result run(const QStringList& arguments, const QString& program = OSTRUNE_CLI_PATH) {
    return test::runTool(program, arguments, dir());
  }
};

TEST_F(PackCommandTest, ItsCommandLine) {
  const Result help = run({"pack", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: ostrune-cli pack [OPTIONS] --out FILE [MAP...]\n"))
      << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("  --quiet "));
  EXPECT_TRUE(help.out.contains("  --txt, --no-txt "));

  const Result noOut = run({"pack", "--appdir", "app", "city1.bsp"});
  EXPECT_EQ(noOut.exitCode, 2);
  EXPECT_TRUE(
      noOut.err.startsWith("error: the archive to write is missing: --out FILE\n"
                           "Usage: ostrune-cli pack"))
      << noOut.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("out/pack.zip")));

  const Result bogus = run({"pack", "--bogus", "--out", "out/pack.zip"});
  EXPECT_EQ(bogus.exitCode, 2);
  EXPECT_TRUE(bogus.err.startsWith("error: Unknown option 'bogus'.\n")) << bogus.err.toStdString();
}

TEST_F(PackCommandTest, TheEngineIsTakenFromTheProgramsFolderNeverFromTheWorkingDirectory) {
  // A copy of the tool alone in a folder, and a library of the engine's name where it is run.
  QDir().mkpath(path("lonely"));
  ASSERT_TRUE(QFile::copy(OSTRUNE_CLI_PATH, path("lonely/ostrune-cli")));
  QFile::setPermissions(path("lonely/ostrune-cli"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  writeFile("libzipengine.so", "planted where the tool is run");
  const Result result = run({"pack", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"},
                            path("lonely/ostrune-cli"));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.err.startsWith("Cannot load the zip engine library (10604). "))
      << result.err.toStdString();
  EXPECT_TRUE(result.err.endsWith("error: No files were added to the archive " +
                                  path("out/pack.zip").toUtf8() + ".\n"))
      << result.err.toStdString();
  EXPECT_FALSE(result.err.contains("planted"));
  EXPECT_FALSE(QFile::exists(path("out/pack.zip")));
}

}  // namespace
}  // namespace ostrune
