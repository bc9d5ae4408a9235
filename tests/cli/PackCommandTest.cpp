// Runs "ostrune-cli pack" as a script would: its command line, where it finds the zip engine,
// the archives it writes and how it reports a write that fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#endif

#include "BspBuilder.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "ZipBuilder.h"
#include "files/OutputFiles.h"

namespace ostrune {
namespace {

using Result = test::ToolResult;

class PackCommandTest : public test::TempDirTest {
 protected:
  // An application folder with settings and stock lists, and a game folder with a map whose
  // sky, sound and one of two textures exist.
  void SetUp() override {
    TempDirTest::SetUp();
    writeSettings("app/ostrn.ini", "game", path("out"));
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

  // What a pack of city1.bsp names as missing: the sky's other images and one texture.
  static QByteArray missingLines() {
    QByteArray lines;
    for (const char* name :
         {"env/nightdn.tga", "env/nightft.tga", "env/nightlf.tga", "env/nightrt.tga",
          "env/nightup.tga", "env/nightwinrefl.tga", "textures/walls/missing.tga"}) {
      lines += QByteArray("missing: main/") + name + "\n";
    }
    return lines;
  }
};

TEST_F(PackCommandTest, ItsCommandLine) {
  const Result help = run({"pack", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: ostrune-cli pack [OPTIONS] --out FILE [MAP...]\n"))
      << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("  --quiet "));
  EXPECT_TRUE(help.out.contains("  --sfx "));
  EXPECT_TRUE(help.out.contains("  --txt, --no-txt "));

  const Result noOut = run({"pack", "--appdir", "app", "city1.bsp"});
  EXPECT_EQ(noOut.exitCode, 2);
  EXPECT_TRUE(noOut.err ==
              "error: the archive to write is missing: --out FILE\n"
              "Run 'ostrune-cli pack --help' for the options.\n")
      << noOut.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("out/pack.zip")));

  const Result bogus = run({"pack", "--bogus", "--out", "out/pack.zip"});
  EXPECT_EQ(bogus.exitCode, 2);
  EXPECT_EQ(bogus.err,
            "error: unknown option --bogus\nRun 'ostrune-cli pack --help' for the options.\n");

  for (const char* level : {"10", "-1", "six", ""}) {
    const Result wrong =
        run({"pack", "--appdir", "app", "--level", level, "--out", "out/pack.zip", "city1.bsp"});
    EXPECT_EQ(wrong.exitCode, 2) << level;
    EXPECT_EQ(wrong.err, "error: the level is a number from 0 to 9: --level " + QByteArray(level) +
                             "\nRun 'ostrune-cli pack --help' for the options.\n");
  }
  EXPECT_FALSE(QFile::exists(path("out/pack.zip")));
}

// The level of the archive: 9, the strongest, unless another is asked for; 0 stores every file.
TEST_F(PackCommandTest, TheLevelIsTheStrongestUnlessAnotherIsAsked) {
  const QStringList pack = {"pack", "--appdir", "app", "--quiet", "city1.bsp", "--out"};
  ASSERT_EQ(run(pack + QStringList{"out/default.zip"}).exitCode, 0);
  ASSERT_EQ(run(pack + QStringList{"out/nine.zip", "--level", "9"}).exitCode, 0);
  EXPECT_EQ(readFile(path("out/default.zip")), readFile(path("out/nine.zip")));
  ASSERT_EQ(run(pack + QStringList{"out/stored.zip", "--level", "0"}).exitCode, 0);
  EXPECT_EQ(test::checkedArchiveEntries(path("out/stored.zip")).size(), 4);
  const QByteArray listing = test::zipinfo(path("out/stored.zip"), QStringLiteral("-s"));
  EXPECT_EQ(listing.count(" stor "), 4) << listing.toStdString();
  EXPECT_EQ(test::zipinfo(path("out/default.zip"), QStringLiteral("-s")).count(" stor "), 0);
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
  EXPECT_TRUE(result.err.startsWith("error: cannot load the zip engine library (10604). "))
      << result.err.toStdString();
  EXPECT_TRUE(result.err.contains("\nerror: no files were added to the archive " +
                                  path("out/pack.zip").toUtf8() + "\n"))
      << result.err.toStdString();
  EXPECT_FALSE(result.err.contains("planted"));
  EXPECT_FALSE(QFile::exists(path("out/pack.zip")));
}

TEST_F(PackCommandTest, AnEmptyPackageAddsNothingAndTheToolEndsCleanly) {
  // Nothing reaches the zip engine, so the tool never loads a library before it exits.
  const Result result = run({"pack", "--appdir", "app", "--out", "out/pack.zip", "--no-bsp",
                             "--no-sky", "--no-sounds", "--no-textures", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
  EXPECT_TRUE(result.err.startsWith("error: there are no files to add (10301)\n"))
      << result.err.toStdString();
  EXPECT_FALSE(result.err.contains("Sanitizer")) << result.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("out/pack.zip")));
}

TEST_F(PackCommandTest, PacksThePackageAndTheDescriptionIntoAnArchiveOthersRead) {
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  {
    QFile description(runtime + "/File_Id.diz");
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write("City 1, a map for Kingpin\r\n");
  }
  // An old archive of the name is replaced, not added to.
  writeFile("out/pack.zip", test::ZipBuilder().add("old/entry.txt", "old").build());
  const Result result =
      run({"pack", "--appdir", "app", "--txt", "--quiet", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "");  // quiet on success
  // The texture that does not exist, the sky's other images and the map's text are absent.
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.zip")),
            (QStringList{"main/env/nightbk.tga", "main/maps/city1.bsp", "main/sound/world/drip.wav",
                         "main/textures/walls/brick1.tga", "File_Id.diz"}));
  EXPECT_FALSE(QFile::exists(runtime + "/File_Id.diz"));
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"pack.zip"});
}

TEST_F(PackCommandTest, AnArchiveThatCannotBeWrittenIsReportedAndLeavesNothingBehind) {
  QDir().mkpath(path("out/folder.zip"));
  struct Case {
    const char* what;
    QString out;
  } cases[] = {
      {"the output folder is missing", path("missing/pack.zip")},
      {"the output path is a folder", path("out/folder.zip")},
  };
  // Said once, before anything is written.
  const QByteArray said[] = {
      "error: cannot write to folder " + path("missing").toUtf8() + ": No such file or directory\n",
      "error: " + path("out/folder.zip").toUtf8() +
          " is a folder: no archive can be written under its name\n"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Result result = run({"pack", "--appdir", "app", "--out", c.out, "city1.bsp"});
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(result.err, said[i]) << c.what;
  }
  EXPECT_FALSE(QFile::exists(path("missing")));
  EXPECT_TRUE(QFileInfo(path("out/folder.zip")).isDir());
  EXPECT_TRUE(QDir(path("out/folder.zip")).isEmpty());
  EXPECT_TRUE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A package of more than 4 GB (a sparse texture, which costs little disk) gets Zip64 records,
// which the read-back of the written archive reads without a word, also under --quiet. It takes
// a while, so it runs only when OSTRUNE_SLOW_TESTS is set (scripts/test sets it).
TEST_F(PackCommandTest, AnArchiveOfMoreThanFourGigabytesIsReadBackWithoutAMessage) {
  if (qEnvironmentVariableIsEmpty("OSTRUNE_SLOW_TESTS")) {
    GTEST_SKIP() << "a slow test: set OSTRUNE_SLOW_TESTS to run it";
  }
  makeSparseFile("game/main/textures/walls/brick1.tga", 4400000000);
  for (const char* quiet : {"--no-txt", "--quiet"}) {
    const Result result =
        run({"pack", "--appdir", "app", quiet, "--no-sky", "--out", "out/big.zip", "city1.bsp"});
    EXPECT_EQ(result.exitCode, 0) << quiet;
    EXPECT_EQ(result.err, quiet == QLatin1String("--quiet")
                              ? QByteArray()
                              : QByteArray("information: files have been succssfully zipped\n"
                                           "missing: main/textures/walls/missing.tga\n"))
        << quiet;
  }
  EXPECT_EQ(test::checkedArchiveEntries(path("out/big.zip")),
            (QStringList{"main/maps/city1.bsp", "main/sound/world/drip.wav",
                         "main/textures/walls/brick1.tga"}));
}

// 0: every file that exists is in the archive; 3: the archive was written, but files that
// exist were left out, each named with its reason; 1: no archive. Missing files are named too.
TEST_F(PackCommandTest, TheExitStatusSaysWhetherEveryFileThatExistsWasAdded) {
  const QByteArray missing = missingLines();
  Result result = run({"pack", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "information: files have been succssfully zipped\n" + missing);

  writeFile("game/main/textures/a|b.tga", "a name Windows cannot hold");
  writeFile("lists/extra.kil", "/main/textures/a|b.tga\r\n");
  const QStringList withExtra{"pack",           "--appdir",        "app",
                              "--include-list", "lists/extra.kil", "--out",
                              "out/pack.zip",   "city1.bsp"};
  result = run(withExtra);
  EXPECT_EQ(result.exitCode, 3);
  const QByteArray leftOut =
      "left out: main/textures/a|b.tga: a name Windows cannot hold (it holds a character that "
      "Windows does not allow in file names)\n";
  EXPECT_EQ(result.err, "information: files have been succssfully zipped\n" + leftOut + missing);
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.zip")).size(), 4);
  // Quiet: what was left out is still said.
  result = run(withExtra + QStringList{"--quiet"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err, leftOut);

  // Strict: a missing file stops the run before anything is written.
  QFile::remove(path("out/pack.zip"));
  result =
      run({"pack", "--appdir", "app", "--strict", "--quiet", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "error: the archive " + path("out/pack.zip").toUtf8() +
                            " is not written: the package names 7 files that do not exist\n" +
                            missing);
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{});
  for (const char* name :
       {"env/nightdn.tga", "env/nightft.tga", "env/nightlf.tga", "env/nightrt.tga",
        "env/nightup.tga", "env/nightwinrefl.tga", "textures/walls/missing.tga"}) {
    writeFile(QStringLiteral("game/main/") + name, "found after all");
  }
  result = run({"pack", "--appdir", "app", "--strict", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "information: files have been succssfully zipped\n");
}

// What the engine passes over is told in records that hold the whole name: a file whose path is
// longer than the text field of the engine's reports is named all the same, and the exit status
// says so.
TEST_F(PackCommandTest, AFilePassedOverIsNamedHoweverLongItsPath) {
  // The table finds the file; the engine refuses the name, which leads out of the game.
  QString entry = QStringLiteral("/main/../../outside");
  for (int i = 0; i < 4; ++i) {
    entry += QLatin1Char('/') + QString(100, QLatin1Char('d'));
  }
  entry += QLatin1Char('/') + QString(527 - entry.size() - 4, QLatin1Char('f')) + ".tga";
  ASSERT_EQ(entry.size(), 528);
  writeFile(entry.mid(QStringLiteral("/main/../../").size()), "outside the game");
  writeFile("lists/far.kil", entry.toUtf8() + "\r\n");
  const Result result = run({"pack", "--appdir", "app", "--include-list", "lists/far.kil",
                             "--quiet", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err,
            "left out: " + entry.mid(1).toUtf8() + ": the name leads out of the root folder\n");
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.zip")).size(), 4);
}

#ifdef Q_OS_UNIX
// A folder, FIFO or socket where the package names a file is missing, and says why.
TEST_F(PackCommandTest, AMissingFileThatIsNoRegularFileIsNamedWithTheReason) {
  QDir().mkpath(path("game/main/env/nightdn.tga"));
  makeFifo("game/main/textures/walls/missing.tga");
  const Result result = run({"pack", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0);
  QByteArray missing = missingLines();
  missing.replace("missing: main/env/nightdn.tga\n",
                  "missing: main/env/nightdn.tga: not a regular file\n");
  missing.replace("missing: main/textures/walls/missing.tga\n",
                  "missing: main/textures/walls/missing.tga: not a regular file\n");
  EXPECT_EQ(result.err, "information: files have been succssfully zipped\n" + missing);
}

// Only a regular file is ever replaced, --force or not: a FIFO, or a device where the test may
// make one (a character device named as an archive, as /dev/null is), stays what it is.
TEST_F(PackCommandTest, AnOutputThatIsNoRegularFileIsRefusedWithOrWithoutForce) {
  QStringList outputs{makeFifo("out/fifo.zip")};
  if (::geteuid() == 0) {
    ASSERT_EQ(
        ::mknod(QFile::encodeName(path("out/nul.zip")).constData(), S_IFCHR | 0666, makedev(1, 3)),
        0);
    outputs.append(path("out/nul.zip"));
  }
  for (const QString& output : outputs) {
    for (const char* force : {"--no-txt", "--force"}) {
      const Result result = run({"pack", "--appdir", "app", force, "--out", output, "city1.bsp"});
      EXPECT_EQ(result.exitCode, 1) << force;
      EXPECT_EQ(result.err, "error: " + output.toUtf8() +
                                " is not a regular file: no archive can be written under its "
                                "name\n")
          << force;
      EXPECT_TRUE(QFileInfo::exists(output) && !QFileInfo(output).isFile()) << force;
    }
  }
  QStringList left = QDir(path("out")).entryList(QDir::Files | QDir::Hidden | QDir::System);
  left.sort();
  const QStringList special =
      outputs.size() > 1 ? QStringList{"fifo.zip", "nul.zip"} : QStringList{"fifo.zip"};
  EXPECT_EQ(left, special);
}
#endif

#ifdef Q_OS_UNIX
// Mappers link shared texture and sound folders into the game: a file the contents table marks
// "Yes" through a link is packed with the bytes the link leads to, under its name in the game.
TEST_F(PackCommandTest, LinkedFilesAndFoldersArePackedUnderTheirNamesInTheGame) {
  QDir(path("game/main/textures")).removeRecursively();
  writeFile("shared/textures/walls/brick1.tga", "shared brick");
  writeFile("shared/sounds/drip.wav", "shared drip");
  ASSERT_TRUE(QFile::link(path("shared/textures"), path("game/main/textures")));
  QFile::remove(path("game/main/sound/world/drip.wav"));
  ASSERT_TRUE(
      QFile::link("../../../../shared/sounds/drip.wav", path("game/main/sound/world/drip.wav")));
  ASSERT_TRUE(QFile::link("gone.tga", path("shared/textures/walls/missing.tga")));  // dangling
  const Result result = run({"pack", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "information: files have been succssfully zipped\n" + missingLines());
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.zip")),
            (QStringList{"main/env/nightbk.tga", "main/maps/city1.bsp", "main/sound/world/drip.wav",
                         "main/textures/walls/brick1.tga"}));
  const QByteArray brick =
      test::runTool("unzip", {"-p", path("out/pack.zip"), "main/textures/walls/brick1.tga"}).out;
  EXPECT_EQ(brick, "shared brick");
}
#endif

// A slip of --out costs no file: a file the run reads is refused, and so is any file that is no
// zip archive unless --force says to replace it.
TEST_F(PackCommandTest, AnOutputThatIsAFileOfTheRunOrNoArchiveIsRefused) {
  writeFile("lists/maps.kml", "city1.bsp\r\n");
  writeFile("notes.txt", "the user's notes");
  // A text that quotes the end record's signature, and a backup that holds an archive, are no
  // archives.
  writeFile("quoting.txt",
            "A zip archive ends with PK" + QByteArray("\x05\x06", 2) + " and a few bytes more.\n");
  writeFile("old.zip", test::ZipBuilder().add("old/entry.txt", "old").build());
  ASSERT_EQ(test::runTool("tar", {"cf", "backup.tar", "old.zip"}, dir()).exitCode, 0);
  ASSERT_TRUE(QFile::link(path("game/main/textures/walls/brick1.tga"), path("out/link.zip")));
  struct Case {
    QStringList arguments;
    QString out;
    QByteArray err;
  };
  const QString brick = path("game/main/textures/walls/brick1.tga");
  const QByteArray made = ", which the archive is made from\n";
  const Case cases[] = {
      // The real reason first, with or without --force.
      {{},
       brick,
       "error: the archive cannot be written to " + brick.toUtf8() +
           ": that is the package file main/textures/walls/brick1.tga" + made},
      {{"--force"},
       brick,
       "error: the archive cannot be written to " + brick.toUtf8() +
           ": that is the package file main/textures/walls/brick1.tga" + made},
      {{"--force"},
       path("out/link.zip"),
       "error: the archive cannot be written to " + path("out/link.zip").toUtf8() +
           ": that is the package file main/textures/walls/brick1.tga" + made},
      {{"--force", "--no-bsp"},
       path("game/main/maps/city1.bsp"),
       "error: the archive cannot be written to " + path("game/main/maps/city1.bsp").toUtf8() +
           ": that is the map city1.bsp" + made},
      {{"--force", "--map-list", "lists/maps.kml"},
       path("lists/maps.kml"),
       "error: the archive cannot be written to " + path("lists/maps.kml").toUtf8() +
           ": that is the map list" + made},
      {{"--force", "--include-list", "lists/maps.kml"},
       path("lists/maps.kml"),
       "error: the archive cannot be written to " + path("lists/maps.kml").toUtf8() +
           ": that is the include list" + made},
      {{},
       path("notes.txt"),
       "error: " + path("notes.txt").toUtf8() +
           " is neither a zip archive nor a self-extracting program made by Ostrune; give --force "
           "to replace "
           "it\n"},
      {{},
       path("quoting.txt"),
       "error: " + path("quoting.txt").toUtf8() +
           " is neither a zip archive nor a self-extracting program made by Ostrune; give --force "
           "to replace "
           "it\n"},
      {{},
       path("backup.tar"),
       "error: " + path("backup.tar").toUtf8() +
           " is neither a zip archive nor a self-extracting program made by Ostrune; give --force "
           "to replace "
           "it\n"},
  };
  for (const Case& c : cases) {
    const QByteArray before = readFile(c.out);
    const Result result = run(QStringList{"pack", "--appdir", "app", "--out", c.out} + c.arguments +
                              QStringList{"city1.bsp"});
    EXPECT_EQ(result.exitCode, 1) << c.out.toStdString();
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(readFile(c.out), before) << c.out.toStdString();
  }
  EXPECT_TRUE(QFileInfo(path("out/link.zip")).isSymLink());
  // With --force a file that is no archive is replaced, once the archive is complete.
  const Result forced =
      run({"pack", "--appdir", "app", "--quiet", "--force", "--out", "notes.txt", "city1.bsp"});
  EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
  EXPECT_EQ(test::checkedArchiveEntries(path("notes.txt")).size(), 4);
}

TEST_F(PackCommandTest, ASecondRunToTheSameNameFailsAtOnce) {
  writeFile("out/pack.zip", test::ZipBuilder().add("first/run.txt", "first").build());
  const QByteArray before = readFile(path("out/pack.zip"));
  OutputLock first;  // as a run that packs into the name holds it
  ASSERT_EQ(first.take(path("out/pack.zip")), OutputLock::Outcome::Taken);
  const Result result = run({"pack", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "warning: " + path("out/pack.zip").toUtf8() + " is being written by another run\n");
  EXPECT_EQ(readFile(path("out/pack.zip")), before);
}

#ifdef Q_OS_UNIX
// Ctrl+C or a kill from a script while the tool packs: what it was writing is taken away, the
// old archive stays, and the tool ends by the signal.
TEST_F(PackCommandTest, AnInterruptOrATerminationLeavesTheOldArchiveAndNothingElse) {
  // Large enough to be written for a while: one big file, streamed, and random, so that it
  // does not compress.
  writeFile("game/main/textures/walls/brick1.tga", test::randomBytes(48 << 20, 7));
  const QByteArray old = test::ZipBuilder().add("old/entry.txt", "old").build();
  writeFile("out/pack.zip", old);
  for (const int signal : {SIGINT, SIGTERM}) {
    QProcess tool;
    tool.setWorkingDirectory(dir());
    tool.start(OSTRUNE_CLI_PATH, {"pack", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"});
    ASSERT_TRUE(tool.waitForStarted());
    // Once the new archive is being written (a temporary file beside the old one) ...
    QElapsedTimer waited;
    waited.start();
    while (QDir(path("out")).entryList(QDir::Files | QDir::Hidden).size() < 3 &&
           waited.elapsed() < 60000 && tool.state() == QProcess::Running) {
      QThread::msleep(5);
    }
    ASSERT_EQ(tool.state(), QProcess::Running) << "the run ended before it could be stopped";
    ::kill(static_cast<pid_t>(tool.processId()), signal);
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit) << signal;  // ended by the signal
    EXPECT_EQ(readFile(path("out/pack.zip")), old) << signal;
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"pack.zip"})
        << signal;
  }
}
#endif

#ifdef Q_OS_UNIX
// Runs the tool with a limit on the size of the files it writes. A tool that the limit's signal
// ended would have crashed, which fails the test: it must end on its own.
Result runLimited(const QStringList& arguments, const QString& workingDir, rlim_t limit) {
  return test::runTool(QStringLiteral(OSTRUNE_CLI_PATH), arguments, workingDir,
                       QStringLiteral("C.UTF-8"), -1, [limit] {
                         const rlimit size{limit, limit};
                         ::setrlimit(RLIMIT_FSIZE, &size);
                       });
}

// Names as the game on Windows takes them: a sound that unzip left in Windows-1252 bytes, named
// by the map in Windows-1252, is found and packed under that name decoded, in UTF-8; an include
// entry with a trailing dot is an entry of its own, whose look-up finds the file without it, so
// the archive holds that file once.
TEST_F(PackCommandTest, FilesAreFoundAndStoredAsTheDiskNamesThem) {
  writeFile("game/main/maps/cafe.bsp",
            test::BspBuilder().entities("{\n\"noise\" \"world/caf\xE9\"\n}\n").build());
  QDir().mkpath(path("game/main/sound/world"));
  makeRawName("game/main/sound/world/caf\xE9.wav", "RIFF");
  writeFile("game/main/Readme.txt", "read me");
  writeFile("lists/extra.kil", "/main/readme.txt\r\n/main/README.TXT.\r\n");

  const QStringList common = {"--appdir",        "app",      "--include-list",
                              "lists/extra.kil", "--no-bsp", "cafe.bsp"};
  const Result table = run(QStringList{"scan", "--table"} + common);
  EXPECT_EQ(table.exitCode, 0) << table.err.toStdString();
  EXPECT_EQ(table.out, "caf\xC3\xA9\twav\t" + path("game/main/sound/world").toUtf8() +
                           "\tYes\nreadme\ttxt\t" + path("game/main").toUtf8() +
                           "\tYes\nREADME.TXT\t\t" + path("game/main").toUtf8() + "\tYes\n");

  const Result packed = run(QStringList{"pack", "--out", "out/names.zip"} + common);
  EXPECT_EQ(packed.exitCode, 0) << packed.err.toStdString();
  test::expectArchiveValid(path("out/names.zip"));
  EXPECT_EQ(test::zipinfo(path("out/names.zip"), "-1"),
            "main/Readme.txt\nmain/sound/world/caf\xC3\xA9.wav\n");
}

TEST_F(PackCommandTest, AWriteCutShortByASizeLimitIsReportedAndTheOldArchiveStays) {
  // Random bytes do not compress: the archive needs more than the limit allows.
  writeFile("game/main/textures/walls/brick1.tga", test::randomBytes(400000, 20260101));
  const QByteArray old = test::ZipBuilder().add("old/entry.txt", "old").build();
  writeFile("out/pack.zip", old);
  const Result result =
      runLimited({"pack", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"}, dir(), 65536);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.err.startsWith("error: no files were added to the archive " +
                                    path("out/pack.zip").toUtf8() + "."))
      << result.err.toStdString();
  EXPECT_TRUE(result.err.contains("File too large")) << result.err.toStdString();
  EXPECT_TRUE(result.err.endsWith("Nothing was added to \"" + path("out/pack.zip").toUtf8() +
                                  "\". The archive that was there before is left as it was\n" +
                                  missingLines()))
      << result.err.toStdString();
  EXPECT_EQ(readFile(path("out/pack.zip")), old);
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"pack.zip"});
}

TEST_F(PackCommandTest, ADescriptionThatDoesNotFitLeavesThePackageWhole) {
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  {
    QFile description(runtime + "/File_Id.diz");
    ASSERT_TRUE(description.open(QIODevice::WriteOnly));
    description.write(test::randomBytes(400000, 20260101));
  }
  const Result result = runLimited(
      {"pack", "--appdir", "app", "--txt", "--out", "out/pack.zip", "city1.bsp"}, dir(), 65536);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.err.startsWith("warning: File_Id.diz could not be added to the archive. "))
      << result.err.toStdString();
  // With --txt the map's own text is looked for too.
  EXPECT_TRUE(result.err.endsWith("information: files have been succssfully zipped\n" +
                                  missingLines() + "missing: main/txt/city1.txt\n"))
      << result.err.toStdString();
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.zip")).size(), 4);
  EXPECT_TRUE(QFile::exists(runtime + "/File_Id.diz"));
  QFile::remove(runtime + "/File_Id.diz");
}
#endif

// The stub that the build lays next to the tool; empty when this build makes none.
QString builtStub() {
#ifdef OSTRUNE_STUB_FILE
  return QStringLiteral(OSTRUNE_STUB_FILE);
#else
  return {};
#endif
}

// With --sfx the archive becomes a self-extracting program, from the built stub next to the
// tool and the section SFX of the settings file.
class PackSfxTest : public PackCommandTest {
 protected:
  void SetUp() override {
    if (builtStub().isEmpty()) {
      GTEST_SKIP() << "SfxStub.bin is not built here";
    }
    PackCommandTest::SetUp();
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("home")));  // the tool's trash
  }
  void sfxSection(const QByteArray& section) {
    QFile ini(path("app/ostrn.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("[SFX]\r\n" + section);
  }
};

TEST_F(PackSfxTest, ThePackageBecomesASelfExtractingProgram) {
  sfxSection("Caption=City 1\r\nMessage=Ready?\r\nMessageType=Information\r\nIcon=ostrn\r\n");
  QFile::copy(QStringLiteral(OSTRUNE_SOURCE_DIR "/data/ostrn.ico"), path("app/ostrn.ico"));
  const Result result =
      run({"pack", "--sfx", "--quiet", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"pack.exe"});
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.exe")),
            (QStringList{"main/env/nightbk.tga", "main/maps/city1.bsp", "main/sound/world/drip.wav",
                         "main/textures/walls/brick1.tga"}));
  const QByteArray stub = readFile(builtStub());
  const QByteArray program = readFile(path("out/pack.exe"));
  EXPECT_EQ(program.mid(stub.size(), 4), QByteArray("MPV\x00", 4));
  EXPECT_TRUE(program.mid(stub.size(), 40).contains(QByteArray("\x07\x01Ready?", 8)));
  EXPECT_TRUE(QFile::exists(path("home/Trash/files/pack.zip")));
}

TEST_F(PackSfxTest, ACaptionWithCharactersTheInstallerCannotShowIsWarnedOf) {
  sfxSection("Caption=\xCE\xA9 \xE6\xB5\x8B Map \xE2\x82\xAC\r\n");
  const Result result =
      run({"pack", "--sfx", "--quiet", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(
      result.err,
      "warning: the caption \"\xCE\xA9 \xE6\xB5\x8B Map \xE2\x82\xAC\" holds characters "
      "that the self-extractor cannot show, which become \"?\" in it: \xCE\xA9 \xE6\xB5\x8B\n");
}

TEST_F(PackSfxTest, AFailedConversionEndsWithStatusOne) {
  // Only an archive named .zip is converted; the archive stays as written.
  Result result = run({"pack", "--sfx", "--appdir", "app", "--out", "out/pack.rar", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "error: only an archive whose name ends in .zip can be converted to a self-extracting "
            "program (10803)\nerror: the files have been zipped, but the archive could not be "
            "converted to a self-extracting program: only an archive whose name ends in .zip can "
            "be converted to a self-extracting program (10803) (result -9)\n" +
                missingLines());
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.rar")).size(), 4);

  // An icon file that cannot be loaded ends the command before the conversion.
  sfxSection("Icon=" + path("gone.ico").toUtf8() + "\r\n");
  result = run({"pack", "--sfx", "--appdir", "app", "--out", "out/pack.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "error: cannot open file " + path("gone.ico").toUtf8() + "\n");
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.zip")).size(), 4);
  EXPECT_FALSE(QFile::exists(path("out/pack.exe")));
}

TEST_F(PackSfxTest, FilesPackedIntoANewProgramKeepItsStubInFront) {
  // An archive name ending in .exe: an empty self-extractor first, then the files go into it.
  const Result result = run({"pack", "--appdir", "app", "--out", "out/setup.exe", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(test::checkedArchiveEntries(path("out/setup.exe")).size(), 4);
  const QByteArray stub = readFile(builtStub());
  EXPECT_EQ(readFile(path("out/setup.exe")).left(stub.size()), stub);
  // With --sfx it is the program already: nothing to convert, and that is a success.
  const Result again =
      run({"pack", "--sfx", "--appdir", "app", "--out", "out/setup.exe", "city1.bsp"});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_TRUE(again.err.startsWith(
      "information: files have been successfully zipped and converted to self-extractable\n"))
      << again.err.toStdString();
  EXPECT_EQ(readFile(path("out/setup.exe")).left(stub.size()), stub);
}

// The program that --sfx writes beside the archive gets the rule of --out: a program of the user's
// of that name (the game's own, beside the archive named after it) is replaced only with --force.
TEST_F(PackSfxTest, AProgramOfTheUsersBesideTheArchiveIsReplacedOnlyWithForce) {
  const QByteArray game = "MZ the game's own program";
  writeFile("out/Kingpin.exe", game);
  Result result =
      run({"pack", "--sfx", "--quiet", "--appdir", "app", "--out", "out/Kingpin.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "error: " + path("out/Kingpin.exe").toUtf8() +
                            " is neither a zip archive nor a self-extracting program made by "
                            "Ostrune; give --force to replace it\n");
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"Kingpin.exe"});
  EXPECT_EQ(readFile(path("out/Kingpin.exe")), game);
  EXPECT_FALSE(QFileInfo::exists(path("home/Trash/files/Kingpin.exe")));

  result = run({"pack", "--sfx", "--quiet", "--force", "--appdir", "app", "--out",
                "out/Kingpin.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(readFile(path("home/Trash/files/Kingpin.exe")), game);
  // Now it is ours: it is replaced without --force.
  result =
      run({"pack", "--sfx", "--quiet", "--appdir", "app", "--out", "out/Kingpin.zip", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(test::checkedArchiveEntries(path("out/Kingpin.exe")).size(), 4);
}

// With nothing added, no program is left under the name: the empty one the files were to go
// into was never more than a temporary file.
TEST_F(PackSfxTest, AFailedRunIntoAProgramLeavesNothing) {
  writeFile("lists/gone.kil", "/main/textures/gone.tga\r\n");
  const Result result =
      run({"pack", "--appdir", "app", "--no-bsp", "--no-sky", "--no-sounds", "--no-textures",
           "--include-list", "lists/gone.kil", "--out", "out/z0.exe", "city1.bsp"});
  EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
  EXPECT_TRUE(result.err.startsWith("error: no files were added to the archive " +
                                    path("out/z0.exe").toUtf8() + "\n"))
      << result.err.toStdString();
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

}  // namespace
}  // namespace ostrune
