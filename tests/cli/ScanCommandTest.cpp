// Runs "ostrune-cli scan" as a script would.
#include <gtest/gtest.h>
#include <locale.h>

#include <QDir>
#include <QProcess>

#include "BspBuilder.h"
#include "RecordingDialogs.h"
#include "ScanTree.h"
#include "TestSupport.h"
#include "ToolRun.h"

namespace ostrune {
namespace {

using Result = test::ToolResult;

using ScanCommandTest = test::ScanTreeTest;

TEST_F(ScanCommandTest, OptionsOverrideTheSettingsAndTheLastSwitchWins) {
  const Result result = run({"scan", "--appdir", "app", "--map-dir", path("game/main/maps"),
                             "--install-dir", "/elsewhere", "--no-sky", "--no-sounds",
                             "--no-textures", "--no-bsp", "--bsp", "--txt", "city1.map"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "/main/maps/city1.bsp\n/main/txt/city1.txt\n");
}

// A map made on Windows names its files in Windows-1252; the files on a Linux disk have UTF-8
// names. The Windows spelling finds the file, from a map list line and from the map's textures.
TEST_F(ScanCommandTest, WindowsNamesFindTheirUtf8Files) {
  writeFile(u"game/main/maps/caf\u00E9.bsp"_qs,
            test::BspBuilder().texture("walls/caf\xE9").texture("walls/caf\xE8").build());
  writeFile(u"game/main/textures/walls/caf\u00E9.tga"_qs, "x");
  writeFile("lists/windows.kml", "caf\xE9.bsp\r\n");
  const Result result =
      run({"scan", "--appdir", "app", "--map-list", "lists/windows.kml", "--table"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  const QByteArray textures = path("game/main/textures/walls").toUtf8();
  EXPECT_EQ(result.out, "caf\xC3\xA9\tbsp\t" + path("game/main/maps").toUtf8() +
                            "\tYes\n"
                            "caf\xC3\xA9\ttga\t" +
                            textures +
                            "\tYes\n"
                            "caf\xC3\xA8\ttga\t" +
                            textures + "\tNo\n");
}

// A list file named on the command line may be a device without end or a FIFO: it is refused at
// once with its name, never read into memory until that runs out, never waited on.
TEST_F(ScanCommandTest, AListFileThatIsNoRegularFileIsRefused) {
  makeFifo("lists/fifo.kil");
  makeSparseFile("lists/huge.kml", 64 * 1024 * 1024 + 1);
  struct Case {
    QStringList arguments;
    QByteArray err;
  } cases[] = {
      {{"--map-list", "/dev/zero"}, "error: cannot open file /dev/zero\n"},
      {{"--include-list", "/dev/zero"}, "error: cannot open file /dev/zero\n"},
      {{"--include-list", "lists/fifo.kil"}, "error: cannot open file lists/fifo.kil\n"},
      {{"--map-list", "lists/huge.kml"},
       "error: cannot open file lists/huge.kml: it is larger than 64 MB\n"},
  };
  for (const Case& c : cases) {
    const Result result = run(QStringList{"scan", "--appdir", "app"} + c.arguments, 60000);
    EXPECT_EQ(result.exitCode, 1) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

// After "--" every argument is a map name, even one spelled like a switch.
TEST_F(ScanCommandTest, AfterTwoDashesEveryArgumentIsAMap) {
  const Result result =
      run({"scan", "--appdir", "app", "--no-txt", "--", "--no-bsp", "--txt", "city1.map"});
  EXPECT_EQ(result.exitCode, 1);
  const QByteArray maps = path("game/main/maps").toUtf8();
  EXPECT_EQ(result.err,
            "error: no map --no-bsp in " + maps + "\nerror: no map --txt in " + maps + "\n");
  EXPECT_TRUE(result.out.startsWith("/main/maps/city1.bsp\n")) << result.out.toStdString();
  EXPECT_FALSE(result.out.contains("/main/txt/"));
}

// The report of what a package still lacks, and where each entry comes from: a map whose
// textures are partly present, a sound that is missing, and include entries.
TEST_F(ScanCommandTest, MissingFilesAreListedWithWhatBroughtThemIn) {
  writeFile("game/main/maps/part.bsp", test::BspBuilder()
                                           .texture("walls/here")
                                           .texture("walls/gone")
                                           .entities("{\n\"noise\" \"world/gone\"\n}\n")
                                           .build());
  writeFile("game/main/textures/walls/here.tga", "x");
  writeFile("game/main/maps/part.txt", "x");
  writeFile("lists/part.kil",
            "/main/docs/readme.txt\r\n/main/maps/<MAP>.txt\r\n/main/textures/walls/here.tga\r\n");
  const QStringList common = {"scan", "--appdir", "app", "--include-list", "lists/part.kil"};

  const Result missing = run(common + QStringList{"--missing", "part.bsp"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "");
  EXPECT_EQ(missing.out,
            "/main/docs/readme.txt\t/main/docs/readme.txt\n"
            "/main/sound/world/gone.wav\tpart.bsp\n"
            "/main/textures/walls/gone.tga\tpart.bsp\n");

  // The texture that the include list names too came in with the map first.
  const Result why = run(common + QStringList{"--why", "part.bsp"});
  EXPECT_EQ(why.exitCode, 0);
  EXPECT_EQ(why.out,
            "/main/docs/readme.txt\t/main/docs/readme.txt\n"
            "/main/maps/part.bsp\tpart.bsp\n"
            "/main/maps/part.txt\t/main/maps/<MAP>.txt\n"
            "/main/sound/world/gone.wav\tpart.bsp\n"
            "/main/textures/walls/gone.tga\tpart.bsp\n"
            "/main/textures/walls/here.tga\tpart.bsp\n");

  // With the table's cells, in the table's order (equal names keep the package's order).
  const Result table = run(common + QStringList{"--missing", "--table", "part.bsp"});
  EXPECT_EQ(table.exitCode, 1);
  const QByteArray main = path("game/main").toUtf8();
  EXPECT_EQ(table.out, "gone\twav\t" + main + "/sound/world\tNo\tpart.bsp\n" + "gone\ttga\t" +
                           main + "/textures/walls\tNo\tpart.bsp\n" + "readme\ttxt\t" + main +
                           "/docs\tNo\t/main/docs/readme.txt\n");

  // Nothing missing: nothing printed, exit status 0.
  const Result complete =
      run({"scan", "--appdir", "app", "--no-sounds", "--no-textures", "--missing", "part.bsp"});
  EXPECT_EQ(complete.exitCode, 0);
  EXPECT_EQ(complete.out, "");
  EXPECT_EQ(complete.err, "");
}

// A name with a line break, a tab or another control character (from a map's texture field or a
// list line) would break the one-entry-a-line output apart: it is left out of each listing and
// named in one warning with those characters escaped, and the exit status says so.
TEST_F(ScanCommandTest, NamesWithControlCharactersAreLeftOutWithOneWarning) {
  writeFile("game/main/maps/ctl.bsp", test::BspBuilder()
                                          .texture("walls/two\nlines")
                                          .texture("walls/plain")
                                          .entities("{\n\"noise\" \"world/bell\x07\"\n}\n")
                                          .build());
  writeFile("lists/ctl.kil",
            "/main/a\tb.txt\r\n/main/c\x0b"
            "d.txt\r\n/main/ok.txt\r\n");
  const QStringList common = {"--appdir",      "app",      "--include-list",
                              "lists/ctl.kil", "--no-bsp", "ctl.bsp"};
  const QByteArray warning =
      "warning: these entries are left out of the listing, because their names hold a line "
      "break or another control character (shown as \\xHH): /main/a\\x09b.txt "
      "/main/c\\x0Bd.txt /main/sound/world/bell\\x07.wav /main/textures/walls/two\\x0Alines.tga\n";
  const QByteArray main = path("game/main").toUtf8();
  const struct {
    QStringList options;
    QByteArray out;
  } cases[] = {
      {{}, "/main/ok.txt\n/main/textures/walls/plain.tga\n"},
      {{"--table"}, "ok\ttxt\t" + main + "\tNo\nplain\ttga\t" + main + "/textures/walls\tNo\n"},
      {{"--missing"}, "/main/ok.txt\t/main/ok.txt\n/main/textures/walls/plain.tga\tctl.bsp\n"},
  };
  for (const auto& c : cases) {
    const Result result = run(QStringList{"scan"} + c.options + common);
    EXPECT_EQ(result.exitCode, 1) << c.options.join(' ').toStdString();
    EXPECT_EQ(result.out, c.out) << c.options.join(' ').toStdString();
    EXPECT_EQ(result.err, warning) << c.options.join(' ').toStdString();
  }
}

// Under a Turkish or Azerbaijani locale, where "I" is the capital of dotless "ı", the game's
// files still match as the game matches them: the stock list's OSTRUNE/BRICK.TGA is the map's
// ostrune/brick, so it is not packed; /main/Image.txt and /main/image.txt are one entry; the
// map's "Istanbul" finds ISTANBUL.tga. The tool runs under the locale itself.
class ScanUnderLocaleTest : public ScanCommandTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(ScanUnderLocaleTest, LetterCaseIsTheGamesWhateverTheLanguage) {
  const locale_t installed = ::newlocale(LC_ALL_MASK, GetParam(), locale_t(nullptr));
  if (installed == locale_t(nullptr)) {
    GTEST_SKIP() << "the locale " << GetParam()
                 << " is not installed here; scripts/install-deps generates it";
  }
  ::freelocale(installed);
  writeFile("app/textures.txt", "OSTRUNE/BRICK.TGA\r\n");
  writeFile("game/main/maps/turk.bsp",
            test::BspBuilder().texture("ostrune/brick").texture("ostrune/Istanbul").build());
  writeFile("game/main/textures/ostrune/brick.tga", "x");
  writeFile("game/main/textures/ostrune/ISTANBUL.tga", "x");
  writeFile("game/main/Image.txt", "x");
  writeFile("lists/turk.kil", "/main/Image.txt\r\n/main/image.txt\r\n");
  const QStringList common = {"--appdir",       "app",      "--include-list",
                              "lists/turk.kil", "--no-bsp", "turk.bsp"};
  const QString locale = QString::fromLatin1(GetParam());

  const Result table = test::runTool(QStringLiteral(OSTRUNE_CLI_PATH),
                                     QStringList{"scan", "--table"} + common, dir(), locale);
  EXPECT_EQ(table.exitCode, 0) << table.err.toStdString();
  EXPECT_EQ(table.out, "Image\ttxt\t" + path("game/main").toUtf8() + "\tYes\nIstanbul\ttga\t" +
                           path("game/main/textures/ostrune").toUtf8() + "\tYes\n");

  const Result packed =
      test::runTool(QStringLiteral(OSTRUNE_CLI_PATH),
                    QStringList{"pack", "--out", path("turk.zip")} + common, dir(), locale);
  EXPECT_EQ(packed.exitCode, 0) << packed.err.toStdString();
  EXPECT_EQ(test::checkedArchiveEntries(path("turk.zip")),
            (QStringList{"main/Image.txt", "main/textures/ostrune/ISTANBUL.tga"}));
}

INSTANTIATE_TEST_SUITE_P(Locales, ScanUnderLocaleTest,
                         ::testing::Values("tr_TR.UTF-8", "az_AZ.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           return std::string(test.param).substr(0, 5);
                         });

TEST_F(ScanCommandTest, ExitStatusAndMessages) {
  writeFile("game/main/maps/broken.bsp", QByteArray(200, 'x'));
  const QByteArray maps = path("game/main/maps").toUtf8();
  struct Case {
    QStringList arguments;
    int exitCode;
    QByteArray err;
  } cases[] = {
      {{"scan", "--appdir", "app", "city1.map"}, 0, ""},
      {{"scan", "--appdir", "app", "gone.bsp", "city1.map", "lost.map"},
       1,
       "error: no map gone.bsp in " + maps + "\nerror: no map lost.map in " + maps + "\n"},
      {{"scan", "--appdir", "app", "broken.bsp"}, 1, "error: invalid BSP file\n"},
      {{"scan", "--appdir", "app", "--map-list", "none.kml"},
       1,
       "error: cannot open file none.kml\n"},
      {{"scan", "--appdir", "empty"},
       2,
       "error: " + path("empty").toUtf8() +
           " has no ostrn.ini: --appdir names the folder of the settings file and the stock "
           "lists\n"},
  };
  for (const Case& c : cases) {
    const Result result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.err, c.err) << c.arguments.join(' ').toStdString();
  }
}

// A map is named as a shell user names a file: by its name in the map directory, by that name
// without the extension, or by a path to it; the listing is the same for each.
TEST_F(ScanCommandTest, AMapIsNamedByItsNameItsBareNameOrAPath) {
  writeFile("game/main/maps/only.map", "{\n\"sky\" \"cp\"\n}\n");
  writeFile("game/main/maps/dir.bsp/inside.txt", "a folder with a map's name");
  makeFifo("game/main/maps/pipe.map");  // never waited on
  QFile::link(path("game/main/maps/City1.bsp"), path("game/main/maps/linked.bsp"));
  const QByteArray maps = path("game/main/maps").toUtf8();
  const struct {
    QString map;
    int exitCode;
    QByteArray out;
    QByteArray err;
  } cases[] = {
      {"City1.bsp", 0, "/main/maps/City1.bsp\n", ""},
      {"city1", 0, "/main/maps/City1.bsp\n", ""},  // the .bsp before the .map
      {"only", 0, "/main/maps/only.bsp\n", ""},    // no .bsp: the source
      {"game/main/maps/City1.bsp", 0, "/main/maps/City1.bsp\n", ""},
      {path("game/main/maps/../maps/city1.map"), 0, "/main/maps/city1.bsp\n", ""},
      {"gone", 1, "", "error: no map gone in " + maps + "\n"},
      {"dir.bsp", 1, "", "error: " + maps + "/dir.bsp is not a map file\n"},
      {"game/main/maps/dir.bsp", 1, "", "error: " + maps + "/dir.bsp is not a map file\n"},
      {"pipe.map", 1, "", "error: " + maps + "/pipe.map is not a map file\n"},
      {"linked.bsp", 0, "/main/maps/linked.bsp\n", ""},
      {"lists/maps.kml", 2, "",
       "error: lists/maps.kml is not in the map directory " + maps +
           "; give --map-dir DIR to take the maps of another folder\n"},
      {"game/main/maps/sub/x.bsp", 2, "",
       "error: game/main/maps/sub/x.bsp is not in the map directory " + maps +
           "; give --map-dir DIR to take the maps of another folder\n"},
  };
  for (const auto& c : cases) {
    const Result result =
        run({"scan", "--appdir", "app", "--no-sky", "--no-sounds", "--no-textures", c.map});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.map.toStdString();
    EXPECT_EQ(result.out, c.out) << c.map.toStdString();
    EXPECT_EQ(result.err, c.err) << c.map.toStdString();
  }
  // A list file keeps its lines as the window does: a bare name there is a file name.
  writeFile("lists/bare.kml", "city1\r\n");
  const Result listed = run({"scan", "--appdir", "app", "--map-list", "lists/bare.kml"});
  EXPECT_EQ(listed.exitCode, 1);
  EXPECT_EQ(listed.err, "error: no map city1 in " + maps + "\n");
}

// Without settings for the folders a run needs, the tool says once which folder it took for
// them, what is missing there, and how to give it.
TEST_F(ScanCommandTest, MissingSettingsAreNamedOnceWithHowToGiveThem) {
  QDir().mkpath(path("empty"));
  writeFile("nomaps/ostrn.ini", "[Path]\r\nGameInstallDir=" + path("game").toUtf8() + "\r\n");
  writeFile("noinstall/ostrn.ini",
            "[Path]\r\nDefaultMapDir=" + path("game/main/maps").toUtf8() + "\r\n");
  const QByteArray dialog = ", or set the directories in the window (Option > Directories)\n";
  const struct {
    QString workingDir;
    QStringList arguments;
    QByteArray err;
  } cases[] = {
      {"empty",
       {"scan", "city1.bsp"},
       "error: no ostrn.ini in " + path("empty").toUtf8() +
           ", the folder taken for the settings: give --appdir DIR for the folder that holds "
           "one, or --map-dir DIR" +
           dialog},
      {"empty",
       {"pack", "--out", "x.zip", "city1.bsp"},
       "error: no ostrn.ini in " + path("empty").toUtf8() +
           ", the folder taken for the settings: give --appdir DIR for the folder that holds "
           "one, or --map-dir DIR and --install-dir DIR" +
           dialog},
      {"nomaps",
       {"scan", "city1.bsp"},
       "error: " + path("nomaps/ostrn.ini").toUtf8() +
           " sets no map directory: give --map-dir DIR" + dialog},
      {"noinstall",
       {"scan", "--missing", "city1.bsp"},
       "error: " + path("noinstall/ostrn.ini").toUtf8() +
           " sets no install directory: give --install-dir DIR" + dialog},
  };
  for (const auto& c : cases) {
    const Result result = test::runTool(QStringLiteral(OSTRUNE_CLI_PATH), c.arguments,
                                        path(c.workingDir), QStringLiteral("en_US.UTF-8"));
    EXPECT_EQ(result.exitCode, 1) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.err, c.err) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.out, "");
  }
  // What the command line gives is enough: the listing of a map needs only the map directory.
  const Result given = test::runTool(QStringLiteral(OSTRUNE_CLI_PATH),
                                     {"scan", "--map-dir", path("game/main/maps"), "--no-sky",
                                      "--no-textures", "--no-sounds", "city1"},
                                     path("nomaps"), QStringLiteral("en_US.UTF-8"));
  EXPECT_EQ(given.exitCode, 0) << given.err.toStdString();
  EXPECT_EQ(given.out, "/main/maps/City1.bsp\n");
}

// A wrong command line says what is wrong in one line, and where the options are told.
TEST_F(ScanCommandTest, AWrongCommandLineSaysSoInOneLineAndWhereTheOptionsAre) {
  const QByteArray hint = "Run 'ostrune-cli scan --help' for the options.\n";
  const struct {
    QStringList arguments;
    QByteArray err;
  } cases[] = {
      {{"scan", "--bogus"}, "error: unknown option --bogus\n" + hint},
      {{"scan", "--bogus=1", "city1"}, "error: unknown option --bogus\n" + hint},
      {{"scan", "-q"}, "error: unknown option -q\n" + hint},
      {{"scan", "--map-list"}, "error: missing value after --map-list\n" + hint},
      {{"scan", "--table=yes"}, "error: unexpected value after --table\n" + hint},
      {{"frobnicate"},
       "error: unknown command \"frobnicate\"\nRun 'ostrune-cli --help' for the commands.\n"},
  };
  for (const auto& c : cases) {
    const Result result = run(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.err, c.err) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace ostrune
