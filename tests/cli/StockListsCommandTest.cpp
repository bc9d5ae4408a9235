// Runs the real ostrune-cli, as a script would, and checks its files, output and exit status.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "PakBuilder.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "analysis/PakDirectory.h"
#include "process/AppInfo.h"

namespace ostrune {
namespace {

using test::PakBuilder;

using Result = test::ToolResult;

class StockListsCommandTest : public test::TempDirTest {
 protected:
  // Runs the tool in the test's directory under a fixed locale, waiting as long as it takes
  // (or, where the tool might hang, at most waitMs milliseconds before it is killed).
  Result run(const QStringList& arguments, int waitMs = -1) {
    return test::runTool(QStringLiteral(OSTRUNE_CLI_PATH), arguments, dir(),
                         QStringLiteral("C.UTF-8"), waitMs);
  }
  // Runs the tool through the shell, with the arguments that shellArguments spells in the
  // shell's language: the way to pass bytes that are not UTF-8, such as "$(printf 'out\377')".
  Result runInShell(const QString& shellArguments) {
    return test::runTool(QStringLiteral("/bin/sh"),
                         {"-c", "exec \"$0\" " + shellArguments, QStringLiteral(OSTRUNE_CLI_PATH)},
                         dir());
  }

  void writeOldLists(const QString& folder) {
    for (const char* name : {"skys.txt", "sounds.txt", "textures.txt"}) {
      writeFile(folder + "/" + name, "old\r\n");
    }
  }
  void expectOldLists(const QString& folder, const char* what) {
    for (const char* name : {"skys.txt", "sounds.txt", "textures.txt"}) {
      EXPECT_EQ(readFile(path(folder + "/" + name)), "old\r\n") << what << ": " << name;
    }
  }
};

TEST_F(StockListsCommandTest, WritesTheThreeListsIntoTheWorkingDirectoryOrOut) {
  writeFile("game/Main/PAK0.pak", PakBuilder()
                                      .add("env/cpbk.tga")
                                      .add("sound/world/city.wav")
                                      .add("textures/bricks/brick1.tga")
                                      .build());
  writeFile("game/Main/pak1.pak", PakBuilder().add("Sound/World/CITY.wav").build());
  writeFile("game/Main/sound/misc/w_pkup.wav", "");
  writeOldLists(".");

  for (const QString& out : {QString(), QStringLiteral("lists")}) {
    QStringList arguments{"stock-lists", "--install", "game"};
    if (!out.isEmpty()) {
      arguments << "--out" << out;
    }
    const Result result = run(arguments);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    // By default, the folder the program reads them from: here, not installed, the working one.
    const QString folder = out.isEmpty() ? dir() : out;
    EXPECT_EQ(result.out, "Wrote skys.txt, sounds.txt and textures.txt to " + folder.toUtf8() +
                              " (skies: 1, sounds: 2, textures: 1)\n");
    EXPECT_EQ(readFile(QDir(dir()).filePath(folder + "/skys.txt")), "cp\r\n");
    EXPECT_EQ(readFile(QDir(dir()).filePath(folder + "/sounds.txt")),
              "misc/w_pkup.wav\r\nworld/city.wav\r\n");
    EXPECT_EQ(readFile(QDir(dir()).filePath(folder + "/textures.txt")), "bricks/brick1.tga\r\n");
  }
}

TEST_F(StockListsCommandTest, AnInstallationWithoutPaksGivesAWarning) {
  writeFile("game/main/textures/w/wall.tga", "");
  const Result result = run({"stock-lists", "--install", "game"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err,
            "warning: No pak file in the folder main of game: the lists hold only its loose "
            "files\n");
  EXPECT_EQ(readFile(path("textures.txt")), "w/wall.tga\r\n");
}

TEST_F(StockListsCommandTest, AFailedReadTouchesNoListFile) {
  PakBuilder builder;
  QByteArray entryPastTheEnd = builder.add("sound/a.wav", "abc").build();
  PakBuilder::setLe32(entryPastTheEnd, builder.entryOffset(0) + PakLayout::EntryFileLength, 99);
  struct Case {
    const char* what;
    QByteArray pak1;  // what main/pak1.pak holds, after a good pak0
    const char* install;
    QByteArray err;
  };
  const Case cases[] = {
      {"another magic", "PK\x03\x04 not a pak", "game",
       "error: Damaged pak file game/main/pak1.pak: it does not begin with \"PACK\"\n"},
      {"an entry past the end", entryPastTheEnd, "game",
       "error: Damaged pak file game/main/pak1.pak: entry 1 \"sound/a.wav\" (offset 12, length "
       "99) reaches past the end of the file (79 bytes)\n"},
      {"no such install directory", "", "nowhere", "error: Cannot open directory nowhere\n"},
  };
  writeFile("game/main/pak0.pak", PakBuilder().add("sound/b.wav").build());
  writeOldLists(".");
  for (const Case& c : cases) {
    writeFile("game/main/pak1.pak", c.pak1);
    const Result result = run({"stock-lists", "--install", c.install});
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    expectOldLists(".", c.what);
  }
}

// A pak that is a FIFO would hold the tool up for ever, waiting for a writer: it is refused.
TEST_F(StockListsCommandTest, APakThatIsNoRegularFileIsRefusedAtOnce) {
  writeFile("game/main/pak0.pak", PakBuilder().add("sound/b.wav").build());
  makeFifo("game/main/pak1.pak");
  writeOldLists(".");
  const Result result = run({"stock-lists", "--install", "game"}, 60000);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "error: Cannot open file game/main/pak1.pak: it is not a regular file\n");
  expectOldLists(".", "a FIFO");
}

// File names reach the file system as UTF-8: a path argument in other bytes would name another
// file (once "out\uFFFD"), so it is refused before anything is read or written.
TEST_F(StockListsCommandTest, APathThatIsNotUtf8IsRefusedAndNothingIsWritten) {
  writeFile("game/main/pak0.pak", PakBuilder().add("sound/a.wav").build());
  QDir().mkpath(path("maps"));
  struct Case {
    QString shellArguments;
    QByteArray err;
  } cases[] = {
      {"stock-lists --install game --out \"$(printf 'out\\377')\"",
       "error: argument \"out\\xFF\" after --out is not valid UTF-8; file names must be UTF-8\n"},
      {"stock-lists --install=\"$(printf 'g\\351me')\"",
       "error: argument \"--install=g\\xE9me\" is not valid UTF-8; file names must be UTF-8\n"},
      {"scan --appdir . --map-dir maps \"$(printf 'caf\\351.bsp')\"",
       "error: argument \"caf\\xE9.bsp\" is not valid UTF-8; file names must be UTF-8\n"},
  };
  for (const Case& c : cases) {
    const Result result = runInShell(c.shellArguments);
    EXPECT_EQ(result.exitCode, 2) << c.shellArguments.toStdString();
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"game", "maps"}));
  }
}

TEST_F(StockListsCommandTest, AWrongCommandLineGivesTheUsageAndStatusTwo) {
  struct Case {
    QStringList arguments;
    QByteArray firstLine;
    QByteArray usage;  // how the usage that follows begins
  };
  const QByteArray general = "Usage: ostrune-cli COMMAND [OPTIONS]\n";
  const QByteArray command = "Usage: ostrune-cli stock-lists --install DIR [--out DIR]\n";
  const Case cases[] = {
      {{"frobnicate"}, "error: unknown command \"frobnicate\"", general},
      {{"--install", "game"}, "error: unknown command \"--install\"", general},
      {{"stock-lists"}, "error: missing option --install DIR", command},
      {{"stock-lists", "--out", "lists"}, "error: missing option --install DIR", command},
      {{"stock-lists", "--install"}, "error: Missing value after '--install'.", command},
      {{"stock-lists", "--install="}, "error: --install needs a directory", command},
      {{"stock-lists", "--install", "game", "--out="}, "error: --out needs a directory", command},
      {{"stock-lists", "--install", "game", "--colour"},
       "error: Unknown option 'colour'.",
       command},
      {{"stock-lists", "--install", "game", "extra"},
       "error: unexpected argument \"extra\"",
       command},
  };
  writeFile("game/main/pak0.pak", PakBuilder().add("sound/a.wav").build());
  writeOldLists(".");
  for (const Case& c : cases) {
    const QString what = c.arguments.join(' ');
    const Result result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << what.toStdString();
    EXPECT_EQ(result.out, "") << what.toStdString();
    EXPECT_TRUE(result.err.startsWith(c.firstLine + "\n" + c.usage)) << result.err.toStdString();
    expectOldLists(".", c.arguments.join(' ').toUtf8().constData());
  }
}

TEST_F(StockListsCommandTest, HelpGoesToStandardOutput) {
  struct Case {
    QStringList arguments;
    QByteArray usage;
  };
  const Case cases[] = {
      {{"--help"},
       "Usage: ostrune-cli COMMAND [OPTIONS]\n"
       "\n"
       "Commands:\n"
       "  scan [OPTIONS] [MAP...]\n"
       "      print the package contents of maps, as the main window builds them\n"
       "  pack [OPTIONS] --out FILE [MAP...]\n"
       "      pack the package contents of maps into a zip archive\n"
       "  check [OPTIONS] FILE\n"
       "      tell whether a zip or installer holds what its maps need\n"
       "  stock-lists --install DIR [--out DIR]\n"},
      {{"-h"}, "Usage: ostrune-cli COMMAND [OPTIONS]\n"},
      {{"stock-lists", "--help"}, "Usage: ostrune-cli stock-lists --install DIR [--out DIR]\n"},
      {{"--version"}, "ostrune-cli " + applicationVersion().toUtf8() + "\n"},
  };
  for (const Case& c : cases) {
    const Result result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.startsWith(c.usage)) << result.out.toStdString();
  }
  // Without a command the tool cannot know what was meant: a wrong command line.
  const Result none = run({});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_TRUE(none.err.startsWith("Usage: ostrune-cli COMMAND [OPTIONS]\n"))
      << none.err.toStdString();
}

}  // namespace
}  // namespace ostrune
