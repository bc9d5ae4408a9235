// The main window's include list: Add through the "Also Include..." dialog, Delete, Clear, Load
// and Save, each changing the package contents directly and refreshing the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <functional>

#include "ListTestSupport.h"
#include "RecordingDialogs.h"
#include "RecordingProgress.h"
#include "TestSupport.h"
#include "app/TMainForm.h"
#include "grid/TSortableGrid.h"
#include "lists/TFileListBox.h"
#include "lists/TFormInclude.h"
#include "settings/TDirectoryListBox.h"

namespace ostrune {
namespace {

using test::click;
using test::clickRow;
using test::generalError;
using test::RecordingDialogs;
using test::rowOf;
using test::tick;
using Shown = RecordingDialogs::Shown;

class IncludeListWindowTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    form.InitContentsTable();
    form.state().AppDir = dir();
    form.state().GameInstallDir = QDir::currentPath() + "/game";
    form.state().DefaultMapDir = path("game/main/maps");
    writeFile("game/main/maps/city1.map", "");
    writeFile("game/main/pics/logo.pcx", "");
    writeFile("game/readme.txt", "");
    form.setFormUpdate(&progress);
    form.show();
  }

  // Clicks "Add" beside the include list and, in the dialog, does what inDialog does (which
  // ends by closing it).
  void addThrough(const std::function<void(TFormInclude&)>& inDialog) {
    test::clickIntoDialog(form.BtnAdd, inDialog);
  }
  // Picks a file of the dialog's folder folder (relative to the install directory) and presses
  // OK.
  void addFile(const QString& folder, const QString& name) {
    addThrough([&](TFormInclude& dialog) {
      dialog.DirectoryListBox->setDirectory(form.state().GameInstallDir + folder);
      const int row = rowOf(dialog.FileListBox, name);
      ASSERT_GE(row, 0) << name.toStdString();
      clickRow(dialog.FileListBox, row);
      click(dialog.BtnOK);
    });
  }
  void addRule(const QString& rule) {
    addThrough([&](TFormInclude& dialog) {
      dialog.EditRule->setText(rule);
      click(dialog.BtnAdd);
    });
  }
  void withMap() {
    form.ListBoxMaps->addItem("city1.map");
    form.UpdateMapButtons();
  }
  QStringList includes() const { return test::entriesOf(*form.ListBoxInclude); }
  QStringList fileColumn() const {
    QStringList cells;
    for (int row = 1; row < form.SortGridFiles->rowCount(); ++row) {
      cells.append(form.SortGridFiles->cell(0, row) + "." + form.SortGridFiles->cell(1, row) + " " +
                   form.SortGridFiles->cell(3, row));
    }
    return cells;
  }
  bool includeButtonsEnabled() const {
    const bool any = form.BtnDelete->isEnabled();
    EXPECT_EQ(form.BtnSave->isEnabled(), any);
    EXPECT_EQ(form.BtnClear->isEnabled(), any);
    return any;
  }
  // How often the table was refilled from a non-empty package since the last reset.
  int refills() const { return progress.begun; }

  RecordingDialogs dialogs;
  test::RecordingProgress progress;
  TMainForm form{dialogs};
};

TEST_F(IncludeListWindowTest, APickedFileJoinsTheListAndTheTable) {
  addFile("/main/pics", "logo.pcx");
  EXPECT_EQ(includes(), QStringList{"/main/pics/logo.pcx"});
  EXPECT_EQ(form.state().PackageList.items(), QStringList{"/main/pics/logo.pcx"});
  EXPECT_EQ(fileColumn(), QStringList{"logo.pcx Yes"});
  EXPECT_TRUE(includeButtonsEnabled());
  EXPECT_TRUE(form.MMFileZip->isEnabled());
  EXPECT_EQ(form.state().IncludeDir, "/main/pics");  // kept for the next use
  EXPECT_FALSE(form.SpdBtnDelete->isEnabled());      // the map list's buttons are not touched

  addFile("", "readme.txt");
  EXPECT_EQ(includes(), (QStringList{"/main/pics/logo.pcx", "/readme.txt"}));
  EXPECT_EQ(refills(), 2);
}

// Files that unzip left with Windows-1252 names are listed by their letters, and what is picked
// is found on disk as the game finds it: the table marks it "Yes".
TEST_F(IncludeListWindowTest, FilesNamedInWindows1252AreListedDecodedAndFound) {
  for (const QByteArray& name : {QByteArray("caf\xE9.tga"), QByteArray("na\xEFve.tga")}) {
    const QByteArray bytes = QFile::encodeName(path("game/main/pics/")) + name;
    FILE* file = std::fopen(bytes.constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  addThrough([&](TFormInclude& dialog) {
    dialog.DirectoryListBox->setDirectory(form.state().GameInstallDir + "/main/pics");
    EXPECT_EQ(test::entriesOf(*dialog.FileListBox),
              (QStringList{"caf\u00e9.tga", "logo.pcx", "na\u00efve.tga"}));
    clickRow(dialog.FileListBox, 0);
    click(dialog.BtnOK);
  });
  EXPECT_EQ(includes(), QStringList{"/main/pics/caf\u00e9.tga"});
  EXPECT_EQ(fileColumn(), QStringList{"caf\u00e9.tga Yes"});
}

// Three files whose names differ in a trailing dot or blank are three entries of the package, as
// they are written: none is dropped as a repeat of another.
TEST_F(IncludeListWindowTest, NamesThatDifferInATrailingDotOrBlankAreEntriesOfTheirOwn) {
  for (const char* name : {"x.", "x ", "x"}) {
    writeFile(QStringLiteral("game/main/pics/") + name, name);
  }
  addThrough([&](TFormInclude& dialog) {
    dialog.DirectoryListBox->setDirectory(form.state().GameInstallDir + "/main/pics");
    for (const char* name : {"x.", "x ", "x"}) {
      const int row = rowOf(dialog.FileListBox, name);
      ASSERT_GE(row, 0) << name;
      clickRow(dialog.FileListBox, row, Qt::ControlModifier);
    }
    click(dialog.BtnOK);
  });
  EXPECT_EQ(form.state().PackageList.items(),
            (QStringList{"/main/pics/x", "/main/pics/x ", "/main/pics/x."}));
  EXPECT_EQ(fileColumn().size(), 3);
}

TEST_F(IncludeListWindowTest, TheSameFileTwiceIsTwoEntriesButOnePackageEntryUntilDeleted) {
  addFile("/main/pics", "logo.pcx");
  addFile("/main/pics", "logo.pcx");
  EXPECT_EQ(includes(), (QStringList{"/main/pics/logo.pcx", "/main/pics/logo.pcx"}));
  EXPECT_EQ(form.state().PackageList.size(), 1);

  clickRow(form.ListBoxInclude, 0);
  click(form.BtnDelete);
  EXPECT_EQ(includes(), QStringList{"/main/pics/logo.pcx"});
  EXPECT_TRUE(form.state().PackageList.isEmpty());  // until the next full rebuild
  EXPECT_EQ(form.SortGridFiles->cell(0, 1), "");
  EXPECT_FALSE(form.MMFileZip->isEnabled());

  withMap();
  click(form.SpdBtnClear);  // a full rebuild adds every include entry again
  EXPECT_EQ(form.state().PackageList.items(), QStringList{"/main/pics/logo.pcx"});
}

TEST_F(IncludeListWindowTest, ARuleExpandsForTheMapsAndDeletingItTakesItsExpansionsOut) {
  withMap();
  tick(form.CBBsp);  // rebuild without the .bsp: an empty package
  ASSERT_TRUE(form.state().PackageList.isEmpty());
  addRule("/main/maps/Readme_<Map>.txt");
  EXPECT_EQ(includes(), QStringList{"/main/maps/Readme_<Map>.txt"});
  EXPECT_EQ(fileColumn(), QStringList{"Readme_city1.txt No"});

  // A file entry that a map also needs goes out with it until the next rebuild.
  addRule("/main/maps/city1.map");
  tick(form.CBMap);  // rebuild with the map's source
  EXPECT_EQ(form.state().PackageList.items(),
            (QStringList{"/main/maps/city1.map", "/main/maps/Readme_city1.txt"}));

  form.ListBoxInclude->selectAll();
  click(form.BtnDelete);
  EXPECT_TRUE(includes().isEmpty());
  EXPECT_TRUE(form.state().PackageList.isEmpty());
  EXPECT_FALSE(includeButtonsEnabled());
}

TEST_F(IncludeListWindowTest, DeleteAndClearRefreshTheTableEvenWithNothingToTake) {
  addFile("/main/pics", "logo.pcx");
  form.ListBoxInclude->clearSelection();
  form.BtnSave->setEnabled(false);  // set again all the same
  progress = {};
  click(form.BtnDelete);
  EXPECT_EQ(includes().size(), 1);
  EXPECT_EQ(refills(), 1);
  EXPECT_TRUE(includeButtonsEnabled());

  click(form.BtnClear);
  EXPECT_TRUE(includes().isEmpty());
  EXPECT_FALSE(includeButtonsEnabled());

  // Clear on an empty list: the buttons stay disabled and the table is refreshed.
  form.state().PackageList.add("/main/x.tga");
  progress = {};
  form.BtnClear->setEnabled(true);  // a click needs it enabled
  click(form.BtnClear);
  EXPECT_FALSE(includeButtonsEnabled());
  EXPECT_EQ(refills(), 1);
  EXPECT_EQ(fileColumn(), QStringList{"x.tga No"});
}

TEST_F(IncludeListWindowTest, CancelLeavesListAndTableAndSetsTheButtonsAgain) {
  form.ListBoxInclude->addItem("/main/pics/logo.pcx");  // the buttons were not set
  ASSERT_FALSE(includeButtonsEnabled());
  addThrough([&](TFormInclude& dialog) {
    dialog.DirectoryListBox->setDirectory(form.state().GameInstallDir + "/main/pics");
    clickRow(dialog.FileListBox, 0);
    click(dialog.BtnCancel);
  });
  EXPECT_EQ(includes(), QStringList{"/main/pics/logo.pcx"});
  EXPECT_TRUE(form.state().PackageList.isEmpty());
  EXPECT_EQ(refills(), 0);
  EXPECT_TRUE(includeButtonsEnabled());
}

TEST_F(IncludeListWindowTest, AnInstallDirectoryThatCannotBeEnteredShowsNoDialog) {
  form.state().GameInstallDir = path("gone");
  form.ListBoxInclude->addItem("/main/a.txt");  // the buttons were not set, and stay so
  click(form.BtnAdd);
  EXPECT_EQ(dialogs.shown(),
            std::vector<Shown>{generalError("Cannot open directory " + path("gone") + ".")});
  EXPECT_EQ(includes(), QStringList{"/main/a.txt"});
  EXPECT_FALSE(includeButtonsEnabled());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(IncludeListWindowTest, LoadReplacesTheListAndRefreshesTheTableTwice) {
  withMap();
  form.ScanMaps();
  addFile("/main/pics", "logo.pcx");
  addRule("/main/maps/<MAP>.txt");
  const QString file = writeFile(
      "extras.kil", " /readme.txt\r\n\r\n/main/maps/Readme_<MAP>.txt\n\t\r/readme.txt\r\n");
  dialogs.answerFileDialog(file);
  progress = {};
  click(form.BtnLoad);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(includes(), (QStringList{"/readme.txt", "/main/maps/Readme_<MAP>.txt", "/readme.txt"}));
  EXPECT_EQ(form.state().PackageList.items(),
            (QStringList{"/main/maps/city1.bsp", "/main/maps/Readme_city1.txt", "/readme.txt"}));
  EXPECT_EQ(refills(), 2);  // after the old entries left and after the new ones came
  EXPECT_TRUE(includeButtonsEnabled());
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  const FileDialogOptions& asked = dialogs.fileRequests().front().options;
  EXPECT_EQ(asked.title, "Load Include List From...");
  EXPECT_EQ(asked.initialDir, dir());
  EXPECT_EQ(asked.filter, "Include list files (*.kil)|*.kil");
  EXPECT_EQ(asked.defaultSuffix, "kil");
}

TEST_F(IncludeListWindowTest, LoadOfAnotherExtensionWarnsThenLoads) {
  dialogs.answerFileDialog(writeFile("extras.txt", "/readme.txt\r\n"));
  click(form.BtnLoad);
  EXPECT_EQ(dialogs.texts(), QStringList{"Loading a file with its extension name other than "
                                         "default 'kil'\r\nis not suggested. You have been "
                                         "warned!"});
  EXPECT_EQ(includes(), QStringList{"/readme.txt"});
}

TEST_F(IncludeListWindowTest, LoadThatCannotOpenItsFileLeavesTheListEmptied) {
  addFile("", "readme.txt");
  dialogs.answerFileDialog(path("absent.kil"));
  click(form.BtnLoad);
  EXPECT_EQ(dialogs.shown(),
            std::vector<Shown>{generalError("Cannot open file " + path("absent.kil") + ".")});
  EXPECT_TRUE(includes().isEmpty());
  EXPECT_TRUE(form.state().PackageList.isEmpty());
  EXPECT_EQ(form.SortGridFiles->cell(0, 1), "");
  EXPECT_FALSE(includeButtonsEnabled());
}

TEST_F(IncludeListWindowTest, LoadThatIsCancelledOnlySetsTheButtons) {
  form.ListBoxInclude->addItem("/readme.txt");
  dialogs.answerFileDialog(std::nullopt);
  click(form.BtnLoad);
  EXPECT_EQ(includes(), QStringList{"/readme.txt"});
  EXPECT_EQ(refills(), 0);
  EXPECT_TRUE(includeButtonsEnabled());
}

TEST_F(IncludeListWindowTest, SaveThenLoadGivesTheSameListAndAFailedSaveKeepsTheOldFile) {
  addFile("", "readme.txt");
  addRule("/main/pics\\<MAP>.pcx");
  addFile("", "readme.txt");
  const QStringList saved = includes();
  dialogs.answerFileDialog(path("mine.kil"));
  click(form.BtnSave);
  EXPECT_EQ(readFile(path("mine.kil")), "/readme.txt\r\n/main/pics\\<MAP>.pcx\r\n/readme.txt\r\n");
  const FileDialogOptions& asked = dialogs.fileRequests().back().options;
  EXPECT_EQ(asked.title, "Save Include List To...");
  EXPECT_TRUE(asked.confirmOverwrite);
  EXPECT_FALSE(asked.clearFileName);

  dialogs.answerFileDialog(path("mine.kil"));
  click(form.BtnLoad);
  EXPECT_EQ(includes(), saved);

  const QString blocker = writeFile("blocker", "keep");
  dialogs.answerFileDialog(blocker + "/mine.kil");
  click(form.BtnSave);
  EXPECT_EQ(dialogs.shown(),
            std::vector<Shown>{generalError("Cannot create file " + blocker + "/mine.kil.")});
  EXPECT_EQ(readFile(blocker), "keep");
  EXPECT_EQ(includes(), saved);
}

// A file of the install directory dropped onto the include list joins it as the include dialog
// adds it, an include list file dropped there is loaded, and files elsewhere are named in one
// warning with the reason.
TEST_F(IncludeListWindowTest, FilesAndAnIncludeListDroppedOntoTheListAreTaken) {
  writeFile("elsewhere/x.txt", "");
  writeFile("lists/extra.kil", "/main/maps/<MAP>.txt\r\n");
  ASSERT_TRUE(test::dropFiles(
      form.ListBoxInclude,
      {path("game/main/pics/logo.pcx"), path("elsewhere/x.txt"), path("game/readme.txt")}));
  EXPECT_EQ(test::entriesOf(*form.ListBoxInclude),
            (QStringList{"/main/pics/logo.pcx", "/readme.txt"}));
  EXPECT_TRUE(form.state().PackageList.contains(u"/main/pics/logo.pcx"));
  EXPECT_TRUE(form.BtnClear->isEnabled());
  EXPECT_EQ(form.SortGridFiles->rowCount(), 3);
  EXPECT_EQ(
      dialogs.texts(),
      QStringList{"These files were not added to the include list:\n" + path("elsewhere/x.txt") +
                  ": it is not in the install directory " + form.state().GameInstallDir});
  dialogs.clear();

  form.ListBoxMaps->addItem("city1.map");
  ASSERT_TRUE(test::dropFiles(form.ListBoxInclude, {path("lists/extra.kil")}));
  EXPECT_EQ(test::entriesOf(*form.ListBoxInclude), QStringList{"/main/maps/<MAP>.txt"});
  EXPECT_EQ(form.state().PackageList.items(), QStringList{"/main/maps/city1.txt"});
  EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace ostrune
