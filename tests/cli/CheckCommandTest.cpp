// Runs "ostrune-cli check" as a server admin or a script would, on archives that the real pack
// wrote and on archives built here.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "BspBuilder.h"
#include "StubBuilder.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "ZipBuilder.h"

namespace ostrune {
namespace {

using Result = test::ToolResult;
using test::ZipBuilder;

QString builtStub() {
#ifdef OSTRUNE_STUB_FILE
  return QStringLiteral(OSTRUNE_STUB_FILE);
#else
  return {};
#endif
}

const QByteArray kHint = "Run 'ostrune-cli check --help' for the options.\n";

class CheckCommandTest : public test::TempDirTest {
 protected:
  // An application folder with settings and stock lists, and a game folder with a map whose
  // sky, textures and sounds all exist (but the sky's optional reflection image).
  void SetUp() override {
    TempDirTest::SetUp();
    writeSettings("app/ostrn.ini", "game", path("out"));
    writeFile("app/skys.txt", "cp\r\n");
    writeFile("app/sounds.txt", "world/city.wav\r\n");
    writeFile("app/textures.txt", "walls/stock1.tga\r\n");
    writeFile("game/main/maps/city1.bsp", cityMap());
    for (const char* suffix : {"bk", "dn", "ft", "lf", "rt", "up"}) {
      writeFile(QStringLiteral("game/main/env/night%1.tga").arg(suffix), "sky");
    }
    writeFile("game/main/textures/walls/brick1.tga", "tex");
    writeFile("game/main/sound/world/drip.wav", "wav");
    QDir().mkpath(path("out"));
  }

  static QByteArray cityMap() {
    return test::BspBuilder()
        .entities(
            "{\n\"classname\" \"worldspawn\"\n\"sky\" \"night\"\n}\n"
            "{\n\"noise\" \"world/drip\"\n}\n{\n\"noise\" \"world/city\"\n}\n")
        .texture("walls/brick1")
        .texture("walls/stock1")
        .build();
  }

  Result run(const QStringList& arguments, const QString& workingDir = {}) {
    return test::runTool(QStringLiteral(OSTRUNE_CLI_PATH), arguments,
                         workingDir.isEmpty() ? dir() : workingDir);
  }
  Result check(const QString& archive, const QStringList& options = {}) {
    return run(QStringList{"check", "--appdir", "app"} + options + QStringList{archive});
  }
  // The archive that pack writes of city1.bsp.
  void pack(const QString& out, const QStringList& options = {}) {
    const Result packed = run(QStringList{"pack", "--quiet", "--appdir", "app", "--out", out} +
                              options + QStringList{"city1.bsp"});
    ASSERT_EQ(packed.exitCode, 0) << packed.err.toStdString();
  }
};

TEST_F(CheckCommandTest, ItsCommandLine) {
  const Result help = run({"check", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: ostrune-cli check [OPTIONS] FILE\n")) << help.out.data();
  for (const char* option :
       {"  --appdir DIR ", "  --sky, --no-sky ", "  --sounds, --no-sounds ",
        "  --textures, --no-textures ", "  --bsp, --no-bsp ", "  --table ", "  --why "}) {
    EXPECT_TRUE(help.out.contains(option)) << option;
  }
  EXPECT_TRUE(run({"--help"})
                  .out.contains("  check [OPTIONS] FILE\n      tell whether a zip or installer "
                                "holds what its maps need\n"));

  const struct {
    QStringList arguments;
    QByteArray problem;
  } wrong[] = {
      {{"check"}, "the archive to check is missing: FILE"},
      {{"check", "a.zip", "b.zip"}, "one archive at a time: \"b.zip\" is one too many"},
      {{"check", "--bogus", "a.zip"}, "unknown option --bogus"},
      {{"check", "-x", "a.zip"}, "unknown option -x"},
      {{"check", "a.zip", "--appdir"}, "missing value after --appdir"},
  };
  for (const auto& c : wrong) {
    const Result result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.problem.data();
    EXPECT_EQ(result.err, "error: " + c.problem + "\n" + kHint);
    EXPECT_EQ(result.out, "");
  }
  const Result noSettings = run({"check", "--appdir", "out", "a.zip"});
  EXPECT_EQ(noSettings.exitCode, 2);
  EXPECT_EQ(noSettings.err, "error: " + path("out").toUtf8() +
                                " has no ostrn.ini: --appdir names the folder of the settings "
                                "file and the stock lists\n");
}

TEST_F(CheckCommandTest, TheArchiveThatPackWroteChecksClean) {
  pack("out/pack.zip");
  const Result result = check("out/pack.zip");
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "0 files missing for 1 map; 8 found in the archive, 2 in the stock game\n");

  const Result table = check("out/pack.zip", {"--table", "--why"});
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_EQ(table.out,
            "main/env/nightbk.tga\tsky\tarchive\tmain/maps/city1.bsp\n"
            "main/env/nightdn.tga\tsky\tarchive\tmain/maps/city1.bsp\n"
            "main/env/nightft.tga\tsky\tarchive\tmain/maps/city1.bsp\n"
            "main/env/nightlf.tga\tsky\tarchive\tmain/maps/city1.bsp\n"
            "main/env/nightrt.tga\tsky\tarchive\tmain/maps/city1.bsp\n"
            "main/env/nightup.tga\tsky\tarchive\tmain/maps/city1.bsp\n"
            "main/textures/walls/brick1.tga\ttexture\tarchive\tmain/maps/city1.bsp\n"
            "main/textures/walls/stock1.tga\ttexture\tstock\tmain/maps/city1.bsp\n"
            "main/sound/world/city.wav\tsound\tstock\tmain/maps/city1.bsp\n"
            "main/sound/world/drip.wav\tsound\tarchive\tmain/maps/city1.bsp\n");
  EXPECT_EQ(check("out/pack.zip", {"--table"}).out.split('\n').first(),
            "main/env/nightbk.tga\tsky\tarchive");
}

TEST_F(CheckCommandTest, FilesTakenOutOfTheArchiveAreEachNamed) {
  pack("out/pack.zip");
  const Result removed =
      test::runTool("zip", {"-q", "-d", path("out/pack.zip"), "main/textures/walls/brick1.tga",
                            "main/env/nightup.tga", "main/sound/world/drip.wav"});
  ASSERT_EQ(removed.exitCode, 0) << removed.err.toStdString();
  const Result result = check("out/pack.zip");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "main/maps/city1.bsp: missing main/env/nightup.tga (sky)\n"
            "main/maps/city1.bsp: missing main/textures/walls/brick1.tga (texture)\n"
            "main/maps/city1.bsp: missing main/sound/world/drip.wav (sound)\n"
            "3 files missing for 1 map; 5 found in the archive, 2 in the stock game\n");

  // Each kind is checked only when asked for.
  const Result unasked = check("out/pack.zip", {"--no-sky", "--no-textures", "--no-sounds"});
  EXPECT_EQ(unasked.exitCode, 0);
  EXPECT_EQ(unasked.out,
            "0 files missing for 1 map; 0 found in the archive, 0 in the stock game\n");
  EXPECT_EQ(check("out/pack.zip", {"--no-sky", "--no-sounds"}).out,
            "main/maps/city1.bsp: missing main/textures/walls/brick1.tga (texture)\n"
            "1 file missing for 1 map; 0 found in the archive, 1 in the stock game\n");
}

TEST_F(CheckCommandTest, AMapOnlyAsItsSourceLacksItsCompiledMap) {
  writeFile("only.zip",
            ZipBuilder()
                .add("maps/city2.map",
                     "{\n\"sky\" \"cp\"\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) walls/brick1 0 0 0 1 1\n}\n")
                .add("textures/walls/brick1.tga", "tex")
                .build());
  const Result result = check("only.zip");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.out,
            "maps/city2.map: missing main/maps/city2.bsp (compiled map)\n"
            "1 file missing for 1 map; 1 found in the archive, 6 in the stock game\n");
  const Result source = check("only.zip", {"--no-bsp"});
  EXPECT_EQ(source.exitCode, 0);
  EXPECT_EQ(source.out, "0 files missing for 1 map; 1 found in the archive, 6 in the stock game\n");
}

TEST_F(CheckCommandTest, AnInstallerThatPackWroteChecksClean) {
  if (builtStub().isEmpty()) {
    GTEST_SKIP() << "SfxStub.bin is not built here";
  }
  qputenv("XDG_DATA_HOME", QFile::encodeName(path("home")));  // the trash of the zip
  pack("out/pack.zip", {"--sfx"});
  ASSERT_TRUE(QFileInfo::exists(path("out/pack.exe")));
  const Result result = check("out/pack.exe");
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(result.out, "0 files missing for 1 map; 8 found in the archive, 2 in the stock game\n");
}

// A zip behind a program whose offsets count from the program's first byte, as ours are; one
// whose offsets count from its own first byte, as a zip appended to a program or to other data
// unchanged is.
TEST_F(CheckCommandTest, AnArchiveBehindOtherDataIsFound) {
  ZipBuilder zip;
  zip.add("maps/city1.bsp", cityMap()).add("textures/walls/brick1.tga", "tex");
  const QByteArray program = test::StubBuilder().build();
  writeFile("other.exe", program + zip.build(std::uint32_t(program.size())));
  writeFile("front.zip", ZipBuilder(zip).prefix(test::randomBytes(70000, 7)).build());
  for (const char* archive : {"other.exe", "front.zip"}) {
    const Result result = check(archive, {"--no-sky", "--no-sounds"});
    EXPECT_EQ(result.exitCode, 0) << archive << result.err.toStdString();
    EXPECT_EQ(result.out,
              "0 files missing for 1 map; 1 found in the archive, 1 in the stock game\n")
        << archive;
  }
}

TEST_F(CheckCommandTest, WhatCannotBeReadEndsWithStatusOne) {
  QByteArray damaged = ZipBuilder().add("maps/city1.bsp", cityMap()).build();
  ZipBuilder::setLe32(damaged, ZipBuilder().add("maps/city1.bsp", cityMap()).directoryOffset(), 0);
  writeFile("damaged.zip", damaged);
  writeFile("text.zip", "no zip archive at all, only a line of text\n");
  writeFile("bad.zip", ZipBuilder()
                           .add("maps/bad.bsp", test::BspBuilder().magic("IBSQ").build())
                           .add({.name = "maps/city1.bsp", .data = cityMap(), .crc = 1})
                           .build());
  makeFifo("fifo.zip");
  QDir().mkpath(path("folder.zip"));
  const struct {
    const char* archive;
    QByteArray err;
  } cases[] = {
      {"damaged.zip",
       "error: damaged.zip is not a zip archive that can be read: the archive's directory is "
       "damaged\n"},
      {"text.zip",
       "error: text.zip is not a zip archive that can be read: the archive's end record is "
       "missing\n"},
      {"gone.zip", "error: cannot open gone.zip: there is no such file\n"},
      {"fifo.zip", "error: cannot read fifo.zip: it is not a regular file\n"},
      {"folder.zip", "error: cannot read folder.zip: it is not a regular file\n"},
      {"/dev/zero", "error: cannot read /dev/zero: it is not a regular file\n"},
  };
  for (const auto& c : cases) {
    const Result result = check(c.archive);
    EXPECT_EQ(result.exitCode, 1) << c.archive;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "") << c.archive;
  }

  // A map that cannot be read is named, and the others are checked all the same.
  const Result maps = check("bad.zip");
  EXPECT_EQ(maps.exitCode, 1);
  EXPECT_EQ(maps.err,
            "error: maps/bad.bsp: Invalid BSP file\n"
            "error: maps/city1.bsp: its data is damaged (the CRC does not match)\n");
  EXPECT_EQ(maps.out, "0 files missing for 2 maps; 0 found in the archive, 0 in the stock game\n");
}

// What the installer would refuse to write is named and is no file of the archive; the check
// itself writes nothing, anywhere.
TEST_F(CheckCommandTest, NamesTheInstallerRefusesAreNamedAndNothingIsWritten) {
  writeFile("a/b/evil.zip", ZipBuilder()
                                .add("maps/city1.bsp", cityMap())
                                .add("../textures/walls/brick1.tga", "tex")
                                .add("sound/../../../evil.txt", "x")
                                .add("textures/walls/a\nb.tga", "x")
                                .build());
  const auto snapshot = [this] {
    QStringList files;
    QDirIterator it(dir(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo info(it.next());
      files.append(info.filePath() + " " + QString::number(info.size()) + " " +
                   info.lastModified().toString(Qt::ISODateWithMs));
    }
    files.sort();
    return files;
  };
  const QStringList before = snapshot();
  const Result result =
      run({"check", "--appdir", path("app"), "--no-sky", "evil.zip"}, path("a/b"));
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err,
            "warning: evil.zip holds 3 names that the installer refuses, counted as not in the "
            "archive: ../textures/walls/brick1.tga (it climbs out of the folder with \"..\"); "
            "sound/../../../evil.txt (it climbs out of the folder with \"..\"); "
            "textures/walls/a\\x0Ab.tga (it holds a character that Windows does not allow in file "
            "names)\n");
  EXPECT_EQ(result.out,
            "maps/city1.bsp: missing main/textures/walls/brick1.tga (texture)\n"
            "maps/city1.bsp: missing main/sound/world/drip.wav (sound)\n"
            "2 files missing for 1 map; 0 found in the archive, 2 in the stock game\n");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(CheckCommandTest, AnArchiveWithoutMapsIsSaidSo) {
  writeFile("textures.zip", ZipBuilder().add("textures/walls/brick1.tga", "tex").build());
  const Result result = check("textures.zip");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err,
            "warning: textures.zip holds no map: no .bsp or .map file under maps/ or main/maps/\n");
  EXPECT_EQ(result.out,
            "0 files missing for 0 maps; 0 found in the archive, 0 in the stock game\n");
}

}  // namespace
}  // namespace ostrune
