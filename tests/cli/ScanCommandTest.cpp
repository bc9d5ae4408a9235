// Runs "ostrune-cli scan" as a script would, and holds its answer against the main window's for
// the same settings and lists.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include "BspBuilder.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "app/TMainForm.h"
#include "platform/TSortableGrid.h"

namespace ostrune {
namespace {

struct Result {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

class ScanCommandTest : public test::TempDirTest {
 protected:
  // An application folder with settings and stock lists, a game folder and a map folder with
  // a compiled map, a map source and a map that cannot be read.
  void SetUp() override {
    TempDirTest::SetUp();
    writeFile("app/ostrn.ini", "[Path]\r\nGameInstallDir=" + path("game").toUtf8() +
                                   "\r\nDefaultMapDir=" + path("game/main/maps").toUtf8() +
                                   "\r\nDefaultOutputDir=/out\r\n");
    writeFile("app/skys.txt", "cp\r\n");
    writeFile("app/sounds.txt", "world/city.wav\r\n");
    writeFile("app/textures.txt", "bricks/stock.tga\r\n");
    writeFile("game/main/maps/City1.bsp",
              test::BspBuilder()
                  .entities("{\n\"classname\" \"worldspawn\"\n\"sky\" \"Night\"\n}\n"
                            "{\n\"noise\" \"world/Drip\"\n}\n{\n\"noise\" \"world/city\"\n}\n")
                  .texture("Walls/Brick1")
                  .texture("bricks/stock")
                  .build());
    writeFile("game/main/maps/city1.map",
              "{\n\"sky\" \"cp\"\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) walls/brick1 0 0 0 1 1\n"
              "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) test/num_0 0 0 0 1 1\n}\n");
    writeFile("game/main/env/Nightbk.tga", "x");
    writeFile("game/main/textures/walls/brick1.tga", "x");
    writeFile("lists/maps.kml", "city1.map\r\nCity1.bsp\r\n");
    writeFile("lists/extra.kil", "/main/maps/Readme_<map>.txt\r\n\\main\\pics\\logo.pcx\r\n");
  }

  Result run(const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(dir());
    // The same locale as this test process, for the same order.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OSTRUNE_CLI_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(-1)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }
};

TEST_F(ScanCommandTest, GivesWhatTheWindowShows) {
  // The window, started in the application folder, with the same lists and ".map" checked.
  QDir::setCurrent(path("app"));
  test::RecordingDialogs dialogs;
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate());
  form.ListBoxMaps->addItems({"City1.bsp", "city1.map"});
  form.ListBoxInclude->addItems({"/main/maps/Readme_<map>.txt", "\\main\\pics\\logo.pcx"});
  form.show();
  QTest::mouseClick(form.CBMap, Qt::LeftButton, {}, QPoint(6, 8));  // on its box
  ASSERT_TRUE(form.CBMap->isChecked());
  EXPECT_TRUE(dialogs.shown().empty());
  QDir::setCurrent(dir());

  QByteArray windowEntries;
  for (const QString& entry : form.state().PackageList) {
    windowEntries += entry.toUtf8() + '\n';
  }
  QByteArray windowTable;
  for (int row = 1; row < form.SortGridFiles->rowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < 4; ++col) {
      cells.append(form.SortGridFiles->cell(col, row));
    }
    windowTable += cells.join('\t').toUtf8() + '\n';
  }
  ASSERT_GT(form.state().PackageList.size(), 20);

  const QStringList common = {
      "scan",           "--appdir",        "app",  "--map-list", "lists/maps.kml",
      "--include-list", "lists/extra.kil", "--map"};
  const Result entries = run(common);
  EXPECT_EQ(entries.exitCode, 0);
  EXPECT_EQ(entries.err, "");
  EXPECT_EQ(entries.out, windowEntries);
  const Result table = run(common + QStringList{"--table"});
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_EQ(table.out, windowTable);
  EXPECT_TRUE(table.out.contains("Nightbk\ttga\t" + path("game/main/env").toUtf8() + "\tYes\n"));
}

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

TEST_F(ScanCommandTest, ExitStatusAndMessages) {
  writeFile("game/main/maps/broken.bsp", QByteArray(200, 'x'));
  struct Case {
    QStringList arguments;
    int exitCode;
    QByteArray err;
  } cases[] = {
      {{"scan", "--appdir", "app", "city1.map"}, 0, ""},
      {{"scan", "--appdir", "app", "gone.bsp", "city1.map", "lost.map"},
       1,
       "information: gone.bsp lost.map  not found and will be removed from map list.\n"},
      {{"scan", "--appdir", "app", "broken.bsp"}, 1, "error: Invalid BSP file.\n"},
      {{"scan", "--appdir", "app", "--map-list", "none.kml"},
       1,
       "error: Cannot open file none.kml\n"},
      {{"scan", "--appdir", "empty"},
       0,
       "warning: File skys.txt access error\nwarning: File sounds.txt access error\n"
       "warning: File textures.txt access error\n"},
  };
  for (const Case& c : cases) {
    const Result result = run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.err, c.err) << c.arguments.join(' ').toStdString();
  }
  const Result usage = run({"scan", "--bogus"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_TRUE(usage.err.startsWith("error: Unknown option 'bogus'.\nUsage: ostrune-cli scan"))
      << usage.err.toStdString();
}

}  // namespace
}  // namespace ostrune
