// Runs the real ostrune-cli, as a script would, and checks its files, output and exit status.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "BspBuilder.h"
#include "PakBuilder.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "analysis/PakDirectory.h"
#include "process/AppInfo.h"

namespace ostrune {
namespace {

using test::PakBuilder;

using Result = test::ToolResult;

// The tool runs as a separate process in dir(), so relative paths on its command line meet the
// files that writeFile makes. Tests of failing runs plant known lists with writeOldLists first and
// call expectOldLists afterwards, which shows that no list was rewritten.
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
    // With -c, sh takes the next argument as $0, so the tool's path needs no quoting inside the
    // script. shellArguments is pasted in as it is and expanded by the shell, so callers must
    // quote it themselves.
    return test::runTool(QStringLiteral("/bin/sh"),
                         {"-c", "exec \"$0\" " + shellArguments, QStringLiteral(OSTRUNE_CLI_PATH)},
                         dir());
  }

  void writeOldLists(const QString& folder) {
    for (const char* name : {"skys.txt", "sounds.txt", "textures.txt"}) {
      writeFile(folder + "/" + name, "old\r\n");
    }
  }
  // The label in what tells which case failed, since several cases check the same three files.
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
                              " (skies: 1, sounds: 1, textures: 1)\n");
    EXPECT_EQ(readFile(QDir(dir()).filePath(folder + "/skys.txt")), "cp\r\n");
    EXPECT_EQ(readFile(QDir(dir()).filePath(folder + "/sounds.txt")), "world/city.wav\r\n");
    EXPECT_EQ(readFile(QDir(dir()).filePath(folder + "/textures.txt")), "bricks/brick1.tga\r\n");
  }
}

// A mapper's installation holds their own work and other custom maps as loose files: only what
// the paks hold is stock, so a map's own texture is packed and the stock one is not. The loose
// files join with --loose, and without it the tool says how many it left out.
TEST_F(StockListsCommandTest, OnlyThePaksAreStockUnlessLooseFilesAreAskedFor) {
  writeFile("KP/main/pak0.pak",
            PakBuilder().add("textures/stock/wall.tga").add("sound/world/city.wav").build());
  writeFile("KP/main/textures/stock/wall.tga", "");  // loose, and in the pak too
  writeFile("KP/main/textures/mymap/custom.tga", "mine");
  writeFile("KP/main/env/ostskybk.tga", "");
  writeFile("KP/main/sound/mymap/hum.wav", "");
  writeFile("KP/main/maps/mymap.bsp",
            test::BspBuilder().texture("mymap/custom").texture("stock/wall").build());
  writeSettings("out/ostrn.ini", "KP");

  const Result paks = run({"stock-lists", "--install", "KP", "--out", "out"});
  EXPECT_EQ(paks.exitCode, 0);
  EXPECT_EQ(paks.err,
            "information: 3 loose files under main/ are not counted as stock; give --loose to "
            "count them\n");
  EXPECT_EQ(readFile(path("out/textures.txt")), "stock/wall.tga\r\n");
  EXPECT_EQ(readFile(path("out/skys.txt")), "");
  const Result packed = run({"pack", "--quiet", "--appdir", "out", "--out", "mymap.zip", "mymap"});
  EXPECT_EQ(packed.exitCode, 0) << packed.err.toStdString();
  EXPECT_EQ(test::checkedArchiveEntries(path("mymap.zip")),
            (QStringList{"main/maps/mymap.bsp", "main/textures/mymap/custom.tga"}));

  const Result loose = run({"stock-lists", "--install", "KP", "--out", "out", "--loose"});
  EXPECT_EQ(loose.exitCode, 0);
  EXPECT_EQ(loose.err, "");
  EXPECT_EQ(readFile(path("out/textures.txt")), "mymap/custom.tga\r\nstock/wall.tga\r\n");
  EXPECT_EQ(readFile(path("out/skys.txt")), "ostsky\r\n");
  EXPECT_EQ(readFile(path("out/sounds.txt")), "mymap/hum.wav\r\nworld/city.wav\r\n");
}

// Without a pak the game ships nothing the tool can see: the lists there stay, unless the loose
// files are asked for.
TEST_F(StockListsCommandTest, AnInstallationWithoutPaksKeepsTheListsOrTakesTheLooseFiles) {
  writeFile("game/main/textures/w/wall.tga", "");
  writeOldLists(".");
  const Result refused = run({"stock-lists", "--install", "game"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "error: no pak file in the folder main of game, so nothing to list; the stock lists "
            "are left as they were\n"
            "information: 1 loose file under main/ is not counted as stock; give --loose to count "
            "it\n");
  expectOldLists(".", "without a pak");

  const Result result = run({"stock-lists", "--install", "game", "--loose"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err,
            "warning: no pak file in the folder main of game: the lists hold only its loose "
            "files\n");
  EXPECT_EQ(readFile(path("textures.txt")), "w/wall.tga\r\n");
}

// --out makes one folder at most, and says why it cannot write where it was pointed, before any
// pak is read.
TEST_F(StockListsCommandTest, AnOutputFolderThatCannotBeTheListsFolderIsNamed) {
  writeFile("game/main/pak0.pak", PakBuilder().add("sound/a.wav").build());
  writeFile("notes.txt", "a file");
  const struct {
    QString out;
    QByteArray err;
  } cases[] = {
      {"/nonexistent-ostrune/x",
       "error: cannot create directory /nonexistent-ostrune/x: the folder /nonexistent-ostrune "
       "does not exist\n"},
      {"notes.txt",
       "error: cannot write the stock lists into notes.txt: it is a file, not a folder\n"},
      {"notes.txt/lists", "error: cannot create directory notes.txt/lists: " +
                              path("notes.txt").toUtf8() + " is not a folder\n"},
  };
  for (const auto& c : cases) {
    const Result result = run({"stock-lists", "--install", "game", "--out", c.out});
    EXPECT_EQ(result.exitCode, 1) << c.out.toStdString();
    EXPECT_EQ(result.err, c.err) << c.out.toStdString();
    EXPECT_EQ(result.out, "");
  }
  EXPECT_FALSE(QFileInfo::exists("/nonexistent-ostrune"));
  EXPECT_EQ(readFile(path("notes.txt")), "a file");
  // A new folder whose parent exists is made.
  const Result made = run({"stock-lists", "--install", "game", "--out", "lists"});
  EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
  EXPECT_EQ(readFile(path("lists/sounds.txt")), "a.wav\r\n");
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
       "error: damaged pak file game/main/pak1.pak: it does not begin with \"PACK\"\n"},
      {"an entry past the end", entryPastTheEnd, "game",
       "error: damaged pak file game/main/pak1.pak: entry 1 \"sound/a.wav\" (offset 12, length "
       "99) reaches past the end of the file (79 bytes)\n"},
      {"no such install directory", "", "nowhere", "error: cannot open directory nowhere\n"},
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

// --out is checked before the paks are read, but its new folder is made only when the lists go
// into it: a run that writes nothing leaves no empty folder behind.
TEST_F(StockListsCommandTest, ARunThatWritesNothingMakesNoOutputFolder) {
  writeFile("damaged/main/pak0.pak", "PK\x03\x04 not a pak");
  writeFile("nopak/main/textures/w/wall.tga", "");
  for (const char* install : {"damaged", "nopak", "nowhere"}) {
    const Result result = run({"stock-lists", "--install", install, "--out", "lists"});
    EXPECT_EQ(result.exitCode, 1) << install;
    EXPECT_FALSE(QFileInfo::exists(path("lists"))) << install;
  }
}

// A pak that is a FIFO would hold the tool up for ever, waiting for a writer: it is refused.
TEST_F(StockListsCommandTest, APakThatIsNoRegularFileIsRefusedAtOnce) {
  writeFile("game/main/pak0.pak", PakBuilder().add("sound/b.wav").build());
  makeFifo("game/main/pak1.pak");
  writeOldLists(".");
  const Result result = run({"stock-lists", "--install", "game"}, 60000);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "error: cannot open file game/main/pak1.pak: it is not a regular file\n");
  expectOldLists(".", "a FIFO");
}

// File names reach the file system as UTF-8: a path argument in other bytes would name another
// file (once "out\uFFFD"), so it is refused before anything is read or written.
TEST_F(StockListsCommandTest, APathThatIsNotUtf8IsRefusedAndNothingIsWritten) {
  writeFile("game/main/pak0.pak", PakBuilder().add("sound/a.wav").build());
  // Gives the scan case an existing map folder, so that only the map's name can be at fault.
  QDir().mkpath(path("maps"));
  // printf turns the octal escapes into single bytes: \377 is 0xFF, which UTF-8 does not use at
  // all, and \351 is 0xE9, which would have to begin a three-byte sequence but is followed by an
  // ASCII character. The messages show such bytes as \xHH. The cases cover an option's separate
  // value, a value joined with "=" and a plain argument.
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
    // Status 2, as for other wrong command lines; status 1 is for runs that fail at their work.
    EXPECT_EQ(result.exitCode, 2) << c.shellArguments.toStdString();
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    // The full listing, hidden entries included, would reveal an output folder created under a
    // changed name.
    EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"game", "maps"}));
  }
}

TEST_F(StockListsCommandTest, AWrongCommandLineGivesOneLineWhereTheOptionsAreAndStatusTwo) {
  struct Case {
    QStringList arguments;
    QByteArray firstLine;
    QByteArray hint;  // the line that follows
  };
  const QByteArray general = "Run 'ostrune-cli --help' for the commands.\n";
  const QByteArray command = "Run 'ostrune-cli stock-lists --help' for the options.\n";
  const Case cases[] = {
      {{"frobnicate"}, "error: unknown command \"frobnicate\"", general},
      {{"--install", "game"}, "error: unknown command \"--install\"", general},
      {{"stock-lists"}, "error: missing option --install DIR", command},
      {{"stock-lists", "--out", "lists"}, "error: missing option --install DIR", command},
      {{"stock-lists", "--install"}, "error: missing value after --install", command},
      {{"stock-lists", "--install="}, "error: --install needs a directory", command},
      {{"stock-lists", "--install", "game", "--out="}, "error: --out needs a directory", command},
      {{"stock-lists", "--install", "game", "--colour"}, "error: unknown option --colour", command},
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
    EXPECT_EQ(result.err, c.firstLine + "\n" + c.hint) << what.toStdString();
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
       "  stock-lists --install DIR [--out DIR] [--loose]\n"},
      {{"-h"}, "Usage: ostrune-cli COMMAND [OPTIONS]\n"},
      {{"stock-lists", "--help"},
       "Usage: ostrune-cli stock-lists --install DIR [--out DIR] [--loose]\n"},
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
