// Make Zip from the main window's menu, against a fake engine: the menu item, the progress
// window and the status text while it runs, and a close request during the run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTimer>

#include "FakeEngine.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "app/TMainForm.h"
#include "archiver/TZipArchiver.h"
#include "packaging/MakeZip.h"
#include "packaging/TProgressForm.h"

namespace ostrune {
namespace {

class MakeZipWindowTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    QDir().mkpath(path("program"));
    form.InitContentsTable();
    form.state().GameInstallDir = path("game");
    form.state().DefaultOutputDir = path("out");
    form.ZipArchiver->setProgramDir(path("program"));
    form.ZipArchiver->setDLLDirectory(test::fakeEngineDirectory());
    form.state().PackageList.add(QStringLiteral("/main/maps/city1.bsp"));
    writeFile("game/main/maps/city1.bsp", "the map");
    QDir().mkpath(path("out"));
    form.UpdateZipMenu();
    form.show();
    engine->result = 1;
    engine->reports = {{EngineActionTotalFiles, 1, ""},
                       {EngineActionFileBegins, 10, "main/maps/city1.bsp"},
                       {EngineActionBatchEnd, 0, ""}};
  }
  // The progress window, if one exists.
  TProgressForm* progressWindow() const { return form.findChild<TProgressForm*>(); }

  test::FakeEngine engine;
  test::RecordingDialogs dialogs;
  TMainForm form{dialogs};
};

TEST_F(MakeZipWindowTest, WhileItRunsTheCommandIsDisabledAndTheProgressWindowShows) {
  ASSERT_TRUE(form.MMFileZip->isEnabled());
  dialogs.answerFileDialog(path("out/pack.zip"));
  bool checked = false;
  QTimer::singleShot(0, [&] {
    checked = true;
    EXPECT_FALSE(form.MMFileZip->isEnabled());
    form.UpdateZipMenu();  // as a list edited meanwhile would
    EXPECT_FALSE(form.MMFileZip->isEnabled());
    TProgressForm* window = progressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Packing into ZIP");
    EXPECT_EQ(window->StatusPanels[1]->text(), "1 files");
    EXPECT_EQ(form.StatusText->text(), "Packing...");
    // A menu's passing hint takes the status bar's message place; the text stays in view.
    form.StatusBar->showMessage("a menu item's hint");
    EXPECT_TRUE(form.StatusText->isVisible());
    form.StatusBar->clearMessage();
    form.MMFileZip->trigger();  // a second request is ignored
  });
  form.MMFileZip->trigger();
  EXPECT_TRUE(checked);
  EXPECT_EQ(engine->adds.size(), 1u);
  EXPECT_EQ(dialogs.fileRequests().size(), 1u);
  EXPECT_EQ(dialogs.texts(), QStringList{"Files have been succssfully zipped."});
  EXPECT_EQ(progressWindow(), nullptr);
  EXPECT_EQ(form.StatusText->text(), "");
  EXPECT_TRUE(form.MMFileZip->isEnabled());
  EXPECT_EQ(form.ZipArchiver->AddCompLevel, 9);
  EXPECT_EQ(form.ZipArchiver->RootDir(), path("game") + "/");
}

TEST_F(MakeZipWindowTest, TheDescriptionBoxIsReadWhenItsPassComes) {
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  {
    QFile file(runtime + "/File_Id.diz");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("About");
  }
  dialogs.answerFileDialog(path("out/pack.zip"));
  QTimer::singleShot(0, [&] { form.CBFileId->setChecked(true); });
  form.MMFileZip->trigger();
  ASSERT_EQ(engine->adds.size(), 2u);
  EXPECT_EQ(engine->adds[1].specs[0].spec, "File_Id.diz");
  EXPECT_FALSE(QFile::exists(runtime + "/File_Id.diz"));
}

// The window refuses an archive name that is a map of the map list or a list file, before the
// engine is called; the map and the list stay as they are.
TEST_F(MakeZipWindowTest, AnArchiveNameThatIsAMapOrAListFileIsRefused) {
  form.state().DefaultMapDir = path("maps");
  writeFile("maps/City2.map", "the map source");
  form.ListBoxMaps->addItem(QStringLiteral("city2.map"));
  writeFile("lists/mine.kil", "/main/maps/city1.bsp\r\n");
  dialogs.answerFileDialog(path("lists/mine.kil"));
  form.BtnLoadClick();
  struct Case {
    QString name;
    QString what;
  };
  for (const Case& c : {Case{path("maps/City2.map"), "the map city2.map"},
                        Case{path("lists/mine.kil"), "the include list"}}) {
    const QByteArray before = readFile(c.name);
    dialogs.clear();
    dialogs.answerFileDialog(c.name);
    form.MMFileZip->trigger();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The archive cannot be written to " + c.name + ": that is " + c.what +
                          ", which the archive is made from."});
    EXPECT_EQ(readFile(c.name), before);
  }
  EXPECT_TRUE(engine->adds.empty());
}

TEST_F(MakeZipWindowTest, ClosingTheWindowDuringARunWaitsForItsEnd) {
  dialogs.answerFileDialog(path("out/pack.zip"));
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    form.close();
    stillOpen = form.isVisible();
  });
  form.MMFileZip->trigger();
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(engine->adds.size(), 1u);
  EXPECT_EQ(dialogs.texts(), QStringList{"Files have been succssfully zipped."});
  EXPECT_FALSE(form.isVisible());  // closed once the run had ended
  EXPECT_FALSE(form.makeZip().running());
}

// With the engine next to the program, as it is installed.
TEST_F(MakeZipWindowTest, TheRealEngineWritesAnArchiveOthersRead) {
  form.ZipArchiver->setProgramDir(QCoreApplication::applicationDirPath());
  form.ZipArchiver->setDLLDirectory(QString());
  QDir(path("game/main")).removeRecursively();
  writeFile("game/Main/maps/city1.bsp", QByteArray(3000, 'm'));
  writeFile("game/Main/Env/CityBK.tga", QByteArray(5000, 'e'));
  form.state().PackageList.add(QStringLiteral("/main/env/citybk.tga"));
  form.state().PackageList.add(QStringLiteral("/main/sound/missing.wav"));
  dialogs.answerFileDialog(path("out/pack.zip"));
  form.MMFileZip->trigger();
  EXPECT_EQ(dialogs.texts(), (QStringList{"Files have been succssfully zipped.",
                                          "The package names 1 file that does not exist:\n"
                                          "main/sound/missing.wav"}));
  // The names as they are on disk; the missing file is absent.
  EXPECT_EQ(test::checkedArchiveEntries(path("out/pack.zip")),
            (QStringList{"Main/Env/CityBK.tga", "Main/maps/city1.bsp"}));
  EXPECT_EQ(form.ZipArchiver->ZipContents.size(), 2);
  EXPECT_EQ(form.ZipArchiver->FirstEntryOffset, 0);
  EXPECT_FALSE(form.ZipArchiver->OffsetMismatch);
}

// The engine folds letters beyond ASCII to find a name without regard to case, and is unloaded
// after each add; twice over, it leaves nothing behind (the sanitizer's leak check would fail
// this test's process).
TEST_F(MakeZipWindowTest, TheRealEngineFindsNamesBeyondAsciiWithoutRegardToCase) {
  form.ZipArchiver->setProgramDir(QCoreApplication::applicationDirPath());
  form.ZipArchiver->setDLLDirectory(QString());
  writeFile(QString::fromUtf8("game/main/maps/K\u00D6NIG.bsp"), QByteArray(300, 'k'));
  form.state().PackageList.clear();
  form.state().PackageList.add(QString::fromUtf8("/main/maps/k\u00F6nig.bsp"));
  for (const char* name : {"out/first.zip", "out/second.zip"}) {
    dialogs.answerFileDialog(path(name));
    form.MMFileZip->trigger();
    EXPECT_EQ(test::checkedArchiveEntries(path(name)),
              QStringList{QString::fromUtf8("main/maps/K\u00D6NIG.bsp")});
  }
  EXPECT_EQ(dialogs.texts(), QStringList(2, "Files have been succssfully zipped."));
}

TEST_F(MakeZipWindowTest, WithoutPackageContentsTheCommandStaysDisabled) {
  form.state().PackageList.clear();
  form.UpdateZipMenu();
  EXPECT_FALSE(form.MMFileZip->isEnabled());
}

}  // namespace
}  // namespace ostrune
