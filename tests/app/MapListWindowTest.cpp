// The main window's map list: Add through the "Open/Add Maps..." dialog, Delete, Clear, Load,
// Save and the scan options, each followed by its rebuild of the package contents.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "ListTestSupport.h"
#include "RecordingDialogs.h"
#include "RecordingProgress.h"
#include "TestSupport.h"
#include "app/TMainForm.h"
#include "grid/TSortableGrid.h"
#include "lists/TFileListBox.h"
#include "lists/TFilterComboBox.h"
#include "lists/TOpenMapDialog.h"
#include "sample/Pixels.h"
#include "sample/TgaWriter.h"
#include "ui/TImage.h"

namespace ostrune {
namespace {

using test::click;
using test::clickRow;
using test::generalError;
using test::RecordingDialogs;
using test::rowOf;
using test::tick;
using Shown = RecordingDialogs::Shown;

class MapListWindowTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    form.InitContentsTable();
    form.state().AppDir = dir();
    form.state().GameInstallDir = path("game");
    form.state().DefaultMapDir = path("game/main/maps");
    form.setFormUpdate(&progress);
    form.show();
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    TempDirTest::TearDown();
  }

  // A map source that names its own sky, so that its scan adds the sky's images.
  void writeMap(const QString& name) {
    QString sky = name.section('.', 0, 0);
    writeFile("game/main/maps/" + name, "\"sky\" \"" + sky.toUtf8() + "\"\n");
  }
  // Clicks "Add" under the map list and, in the map-open dialog, does what inDialog does (which
  // ends by pressing Open or Cancel).
  void addThrough(const std::function<void(TOpenMapDialog&)>& inDialog) {
    test::clickIntoDialog(form.SpdBtnAdd, inDialog);
  }
  // Picks the named files in the dialog's list, Ctrl-clicking each, and presses Open.
  void addMaps(const QStringList& names) {
    addThrough([&](TOpenMapDialog& dialog) {
      for (const QString& name : names) {
        const int row = rowOf(dialog.FileListBox, name);
        ASSERT_GE(row, 0) << name.toStdString();
        clickRow(dialog.FileListBox, row, Qt::ControlModifier);
      }
      click(dialog.Button1);
    });
  }
  QStringList maps() const { return test::entriesOf(*form.ListBoxMaps); }
  bool mapButtonsEnabled() const {
    const bool any = form.SpdBtnDelete->isEnabled();
    EXPECT_EQ(form.SpdBtnSave->isEnabled(), any);
    EXPECT_EQ(form.SpdBtnClear->isEnabled(), any);
    return any;
  }
  void showSomePreview() {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    form.Image->setPicture(picture);
  }
  bool previewEmpty() const { return form.Image->picture().isNull(); }
  // A real picture in the file that the next refill previews first (the compiled map's entry of
  // base, first by name), so that the picture stays unless the list's own step empties it.
  void writePictureForFirstRow(const QString& base) {
    writeFile(
        "game/main/maps/" + base + ".bsp",
        sample::writeTga(sample::paintPicture(8, 8, [](int, int) { return 0xffff0000; }), {}));
  }
  QString skyImage(const QString& sky) const { return "/main/env/" + sky + "bk.tga"; }

  RecordingDialogs dialogs;
  test::RecordingProgress progress;
  TMainForm form{dialogs};
};

TEST_F(MapListWindowTest, TheDialogListsTheMapsOfTheDefaultMapDirectory) {
  writeMap("city2.map");
  writeFile("game/main/maps/City1.bsp", "");
  writeFile("game/main/maps/readme.txt", "");
  addThrough([&](TOpenMapDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Open/Add Maps - " + path("game/main/maps"));
    EXPECT_EQ(dialog.Label1->text(), "Available Maps:");
    EXPECT_EQ(dialog.FileListBox->directory(), path("game/main/maps"));
    EXPECT_EQ(dialog.FileListBox->mask(), "*.bsp;*.map");
    ASSERT_EQ(dialog.FilterComboBox->count(), 3);
    EXPECT_EQ(dialog.FilterComboBox->itemText(0), "All map files (*.bsp;*.map)");
    EXPECT_EQ(dialog.FilterComboBox->itemText(1), "Map sources (*.map)");
    EXPECT_EQ(dialog.FilterComboBox->itemText(2), "Compiled maps (*.bsp)");
    EXPECT_EQ(dialog.FileListBox->count(), 2);
    EXPECT_EQ(dialog.FileListBox->item(0)->text(), "City1.bsp");
    EXPECT_EQ(dialog.Button1->text(), "Open");
    EXPECT_EQ(dialog.Button2->text(), "Cancel");
    // Neither Enter nor Escape closes it, and Open is no default button.
    QTest::keyClick(dialog.FileListBox, Qt::Key_Return);
    QTest::keyClick(dialog.FileListBox, Qt::Key_Escape);
    EXPECT_FALSE(dialog.Button1->isDefault());
    EXPECT_FALSE(dialog.Button1->autoDefault());
    dialog.Button1->setFocus();
    QTest::keyClick(dialog.Button1, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    click(dialog.Button2);
    EXPECT_FALSE(dialog.isVisible());
  });
  EXPECT_TRUE(maps().isEmpty());
}

TEST_F(MapListWindowTest, AddWithCancelOrWithNothingSelectedRebuildsAllTheSame) {
  writeMap("city1.map");
  form.ListBoxInclude->addItem("/main/readme.txt");
  for (bool open : {false, true}) {
    form.state().PackageList.clear();
    progress = {};
    addThrough([&](TOpenMapDialog& dialog) { click(open ? dialog.Button1 : dialog.Button2); });
    EXPECT_TRUE(maps().isEmpty());
    EXPECT_FALSE(mapButtonsEnabled());
    EXPECT_EQ(progress.caption, "Updating Custom List");  // scanned, then the table refilled
    EXPECT_EQ(progress.begun, 2);
    EXPECT_EQ(form.state().PackageList.items(), QStringList{"/main/readme.txt"});
    EXPECT_EQ(form.SortGridFiles->cell(0, 1), "readme");
  }
}

TEST_F(MapListWindowTest, AddPutsPickedMapsInOrderAndSkipsOnesListedInAnyCase) {
  writeMap("city2.map");
  writeMap("arena.map");
  writeMap("city1.map");
  writeMap("CITY1.MAP");  // the same name to the game, a second file on Linux
  form.ListBoxMaps->addItem("City2.map");
  addMaps({"city2.map", "city1.map", "CITY1.MAP", "arena.map"});
  EXPECT_EQ(maps(), (QStringList{"arena.map", "city1.map", "City2.map"}));
  EXPECT_TRUE(mapButtonsEnabled());
  EXPECT_TRUE(form.state().PackageList.contains(skyImage("arena")));
  EXPECT_TRUE(form.state().PackageList.contains(skyImage("city1")));
  EXPECT_TRUE(form.state().PackageList.contains(skyImage("city2")));
  EXPECT_EQ(form.SortGridFiles->rowCount(), 1 + 3 * 8);  // each map's .bsp and sky
  EXPECT_TRUE(form.MMFileZip->isEnabled());
}

TEST_F(MapListWindowTest, TheDialogKeepsItsSelectionUntilTheFolderOrFilterChanges) {
  writeMap("a.map");
  writeMap("b.map");
  writeMap("c.map");
  addMaps({"a.map", "b.map"});
  ASSERT_EQ(maps(), (QStringList{"a.map", "b.map"}));
  clickRow(form.ListBoxMaps, 0);
  click(form.SpdBtnDelete);
  ASSERT_EQ(maps(), QStringList{"b.map"});

  // The second showing: same folder and filter, so a.map and b.map are still selected; Open
  // brings back a.map and adds nothing for b.map.
  addThrough([&](TOpenMapDialog& dialog) {
    EXPECT_EQ(dialog.FileListBox->selectedFileNames(), (QStringList{"a.map", "b.map"}));
    click(dialog.Button1);
  });
  EXPECT_EQ(maps(), (QStringList{"a.map", "b.map"}));

  // Another filter reads the listing again, which drops the selection.
  addThrough([&](TOpenMapDialog& dialog) {
    dialog.FilterComboBox->setCurrentIndex(1);
    EXPECT_EQ(dialog.FileListBox->mask(), "*.map");
    EXPECT_TRUE(dialog.FileListBox->selectedFileNames().isEmpty());
    clickRow(dialog.FileListBox, 2);
    click(dialog.Button1);
  });
  EXPECT_EQ(maps(), (QStringList{"a.map", "b.map", "c.map"}));
  // The filter stays chosen; another map directory drops the selection.
  writeFile("game/main/other/d.map", "");
  form.state().DefaultMapDir = path("game/main/other");
  addThrough([&](TOpenMapDialog& dialog) {
    EXPECT_EQ(dialog.FilterComboBox->currentIndex(), 1);
    EXPECT_EQ(dialog.FileListBox->directory(), path("game/main/other"));
    EXPECT_TRUE(dialog.FileListBox->selectedFileNames().isEmpty());
    click(dialog.Button2);
  });
}

// A map compiled while the dialog was closed is there at its next showing: every showing reads
// the folder again, keeping the filter, the selection of the files still there and the name at
// the top of the list.
TEST_F(MapListWindowTest, EachShowingListsTheFolderAsItIsNow) {
  for (int i = 0; i < 40; ++i) {
    writeFile(QStringLiteral("game/main/maps/m%1.map").arg(i, 2, 10, QLatin1Char('0')), "");
  }
  writeFile("game/main/maps/z.bsp", "");
  addThrough([&](TOpenMapDialog& dialog) {
    dialog.FilterComboBox->setCurrentIndex(1);  // map sources
    clickRow(dialog.FileListBox, rowOf(dialog.FileListBox, "m30.map"));
    clickRow(dialog.FileListBox, rowOf(dialog.FileListBox, "m31.map"), Qt::ControlModifier);
    dialog.FileListBox->scrollToItem(dialog.FileListBox->item(25),
                                     QAbstractItemView::PositionAtTop);
    ASSERT_EQ(dialog.FileListBox->itemAt(0, 0)->text(), "m25.map");
    click(dialog.Button2);
  });
  writeFile("game/main/maps/m305.map", "");  // compiled meanwhile
  writeFile("game/main/maps/m000.map", "");  // above the top of the list
  QFile::remove(path("game/main/maps/m31.map"));
  addThrough([&](TOpenMapDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Open/Add Maps - " + path("game/main/maps"));
    EXPECT_EQ(dialog.FilterComboBox->currentIndex(), 1);
    EXPECT_EQ(dialog.FileListBox->count(), 41);
    EXPECT_GE(rowOf(dialog.FileListBox, "m305.map"), 0);
    EXPECT_EQ(dialog.FileListBox->selectedFileNames(), QStringList{"m30.map"});
    EXPECT_EQ(dialog.FileListBox->itemAt(0, 0)->text(), "m25.map");
    click(dialog.Button2);
  });
}

// Maps dropped from a file manager join the list as Add adds them, when they lie in the map
// directory; a map list file dropped there is loaded; the others are named in one warning with
// the reason. Text dragged over the list is not taken.
TEST_F(MapListWindowTest, MapsAndAMapListDroppedOntoTheListAreTaken) {
  writeMap("b.map");
  writeMap("c.map");
  writeFile("elsewhere/d.map", "");
  writeFile("lists/some.kml", "c.map\r\n");
  ASSERT_TRUE(
      test::dropFiles(form.ListBoxMaps, {path("game/main/maps/b.map"), path("elsewhere/d.map")}));
  EXPECT_EQ(maps(), QStringList{"b.map"});
  EXPECT_TRUE(form.state().PackageList.contains(skyImage("b")));
  EXPECT_TRUE(mapButtonsEnabled());
  EXPECT_EQ(dialogs.shown(),
            (std::vector<Shown>{{MessageIcon::Warning, "Warning",
                                 "These files were not added to the map list:\n" +
                                     path("elsewhere/d.map") + ": it is not in the map directory " +
                                     path("game/main/maps")}}));
  dialogs.clear();
  // A list and a map in one drop: the list replaces the entries, then the map joins them.
  ASSERT_TRUE(
      test::dropFiles(form.ListBoxMaps, {path("game/main/maps/b.map"), path("lists/some.kml")}));
  EXPECT_EQ(maps(), (QStringList{"b.map", "c.map"}));
  EXPECT_TRUE(form.state().PackageList.contains(skyImage("c")));
  EXPECT_TRUE(dialogs.shown().empty());

  QMimeData text;
  text.setText("b.map");
  EXPECT_FALSE(test::dragAndDrop(form.ListBoxMaps, text));
  EXPECT_EQ(maps(), (QStringList{"b.map", "c.map"}));
}

TEST_F(MapListWindowTest, AMissingMapDirectoryIsReportedAndAnEmptyOneKeepsTheDialogsFolder) {
  writeMap("a.map");
  addMaps({"a.map"});
  progress = {};
  form.state().DefaultMapDir = path("gone");
  dialogs.clear();
  click(form.SpdBtnAdd);  // no dialog appears, so nothing waits for one
  EXPECT_EQ(dialogs.shown(),
            std::vector<Shown>{generalError("Cannot open directory " + path("gone") + ".")});
  EXPECT_EQ(maps(), QStringList{"a.map"});
  EXPECT_EQ(progress.begun, 0);
  EXPECT_FALSE(form.OpenMapDialog->isVisible());

  form.state().DefaultMapDir.clear();
  addThrough([&](TOpenMapDialog& dialog) {
    EXPECT_EQ(dialog.FileListBox->directory(), path("game/main/maps"));
    EXPECT_EQ(dialog.FileListBox->selectedFileNames(), QStringList{"a.map"});
    click(dialog.Button2);
  });
}

TEST_F(MapListWindowTest, DeleteTakesTheSelectedMapsAndNothingWithoutASelection) {
  writeMap("a.map");
  writeMap("b.map");
  writeMap("c.map");
  addMaps({"a.map", "b.map", "c.map"});
  form.ListBoxMaps->clearSelection();
  progress = {};
  showSomePreview();
  click(form.SpdBtnDelete);
  EXPECT_EQ(maps().size(), 3);
  EXPECT_EQ(progress.begun, 0);  // no rescan, no refill
  EXPECT_TRUE(mapButtonsEnabled());

  clickRow(form.ListBoxMaps, 0);
  clickRow(form.ListBoxMaps, 2, Qt::ControlModifier);
  writePictureForFirstRow("b");
  click(form.SpdBtnDelete);
  EXPECT_EQ(maps(), QStringList{"b.map"});
  EXPECT_EQ(form.state().PackageList.size(), 8);
  EXPECT_TRUE(form.state().PackageList.contains(skyImage("b")));
  EXPECT_FALSE(previewEmpty());  // maps are left

  form.ListBoxMaps->selectAll();
  click(form.SpdBtnDelete);
  EXPECT_TRUE(maps().isEmpty());
  EXPECT_FALSE(mapButtonsEnabled());
  EXPECT_TRUE(form.state().PackageList.isEmpty());
  EXPECT_TRUE(previewEmpty());
}

TEST_F(MapListWindowTest, ClearOnAListTheScanEmptiedRebuildsFromTheIncludeList) {
  form.ListBoxMaps->addItem("gone.map");
  form.ListBoxInclude->addItem("/main/readme.txt");
  tick(form.CBSky);  // the scan reports gone.map and takes it off
  ASSERT_TRUE(maps().isEmpty());
  ASSERT_TRUE(mapButtonsEnabled());  // set before the scan
  showSomePreview();
  progress = {};
  dialogs.clear();
  click(form.SpdBtnClear);
  EXPECT_FALSE(mapButtonsEnabled());
  EXPECT_EQ(form.state().PackageList.items(), QStringList{"/main/readme.txt"});
  EXPECT_EQ(form.SortGridFiles->cell(0, 1), "readme");
  EXPECT_EQ(progress.begun, 2);
  EXPECT_TRUE(previewEmpty());  // emptied after the refill previewed the first row
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(MapListWindowTest, LoadTrimsLineEndsBlanksAndKeepsRepeatsInOrder) {
  writeMap("a.map");
  writeMap("b.map");
  writeMap("C.map");
  form.ListBoxMaps->addItem("old.map");  // replaced, never appended to
  const QString file =
      writeFile("lists/mixed.kml", "  b.map\r\n\r\na.map\rb.map\n\t \nC.map \t\r\n\n");
  dialogs.answerFileDialog(file);
  writePictureForFirstRow("a");
  click(form.SpdBtnLoad);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(maps(), (QStringList{"a.map", "b.map", "b.map", "C.map"}));
  EXPECT_TRUE(mapButtonsEnabled());
  EXPECT_EQ(form.state().PackageList.size(), 3 * 8);  // b.map's files once
  EXPECT_FALSE(previewEmpty());

  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  const FileDialogOptions& asked = dialogs.fileRequests().front().options;
  EXPECT_FALSE(dialogs.fileRequests().front().save);
  EXPECT_EQ(asked.title, "Load Map List From...");
  EXPECT_EQ(asked.initialDir, dir());
  EXPECT_EQ(asked.filter, "Map list files (*.kml)|*.kml");
  EXPECT_EQ(asked.defaultSuffix, "kml");
  EXPECT_TRUE(asked.clearFileName);

  // An empty file empties the list.
  dialogs.answerFileDialog(writeFile("lists/empty.kml", ""));
  click(form.SpdBtnLoad);
  EXPECT_TRUE(maps().isEmpty());
  EXPECT_FALSE(mapButtonsEnabled());
  EXPECT_TRUE(previewEmpty());
}

TEST_F(MapListWindowTest, LoadOfAnotherExtensionWarnsThenLoads) {
  writeMap("a.map");
  dialogs.answerFileDialog(writeFile("maps.txt", "a.map\r\n"));
  click(form.SpdBtnLoad);
  EXPECT_EQ(dialogs.shown(), (std::vector<Shown>{{MessageIcon::Warning, "Warning",
                                                  "Loading a file with its extension name other "
                                                  "than default 'kml'\r\nis not suggested. You "
                                                  "have been warned!"}}));
  EXPECT_EQ(maps(), QStringList{"a.map"});
}

TEST_F(MapListWindowTest, LoadThatIsCancelledOrCannotOpenItsFileChangesNothing) {
  writeMap("a.map");
  form.ListBoxMaps->addItem("a.map");
  dialogs.answerFileDialog(std::nullopt);
  click(form.SpdBtnLoad);
  dialogs.answerFileDialog(path("absent.kml"));  // a typed name the dialog accepts
  click(form.SpdBtnLoad);
  EXPECT_EQ(dialogs.shown(),
            std::vector<Shown>{generalError("Cannot open file " + path("absent.kml") + ".")});
  EXPECT_EQ(maps(), QStringList{"a.map"});
  EXPECT_EQ(progress.begun, 0);
  EXPECT_FALSE(mapButtonsEnabled());  // as they were
}

TEST_F(MapListWindowTest, SaveThenLoadGivesTheSameList) {
  const QStringList entries = {"arena.map", "City1.map", "city1.map", "zoo.map"};
  for (const QString& map : entries) {
    writeMap(map);
  }
  form.ListBoxMaps->addItems(entries);
  form.UpdateMapButtons();
  dialogs.answerFileDialog(path("mine.kml"));
  click(form.SpdBtnSave);
  EXPECT_EQ(readFile(path("mine.kml")), "arena.map\r\nCity1.map\r\ncity1.map\r\nzoo.map\r\n");
  EXPECT_EQ(progress.begun, 0);  // nothing rescanned
  const FileDialogOptions& asked = dialogs.fileRequests().back().options;
  EXPECT_TRUE(dialogs.fileRequests().back().save);
  EXPECT_EQ(asked.title, "Save Map List To...");
  EXPECT_EQ(asked.initialDir, dir());
  EXPECT_FALSE(asked.clearFileName);
  EXPECT_TRUE(asked.confirmOverwrite);

  form.ListBoxMaps->clear();
  dialogs.answerFileDialog(path("mine.kml"));
  click(form.SpdBtnLoad);
  EXPECT_EQ(maps(), entries);

  // A cancelled save writes nothing.
  dialogs.answerFileDialog(std::nullopt);
  click(form.SpdBtnSave);
  EXPECT_EQ(QDir(dir()).entryList({"*.kml"}), QStringList{"mine.kml"});
}

TEST_F(MapListWindowTest, ASaveThatCannotCreateItsFileSaysSoAndKeepsTheOldOne) {
  form.ListBoxMaps->addItem("a.map");
  form.UpdateMapButtons();
  // A file in the way of the folder stops everyone, root included.
  const QString blocker = writeFile("blocker", "keep");
  std::vector<QString> targets = {blocker + "/mine.kml"};
  // A read-only folder stops everyone but root.
  const QString old = writeFile("locked/mine.kml", "old.map\r\n");
  QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
  if (!QFileInfo(path("locked")).isWritable()) {
    targets.push_back(old);
  }
  for (const QString& target : targets) {
    dialogs.clear();
    dialogs.answerFileDialog(target);
    click(form.SpdBtnSave);
    EXPECT_EQ(dialogs.shown(),
              std::vector<Shown>{generalError("Cannot create file " + target + ".")});
  }
  EXPECT_EQ(readFile(blocker), "keep");
  EXPECT_EQ(readFile(old), "old.map\r\n");
  EXPECT_EQ(QDir(path("locked")).entryList(QDir::Files), QStringList{"mine.kml"});
  EXPECT_EQ(maps(), QStringList{"a.map"});
  QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(MapListWindowTest, EveryScanOptionRebuildsOnlyWithMapsInTheList) {
  writeMap("a.map");
  for (QCheckBox* box :
       {form.CBSky, form.CBSounds, form.CBTextures, form.CBBsp, form.CBMap, form.CBFileId}) {
    SCOPED_TRACE(box->text().toStdString());
    form.ListBoxMaps->clear();
    progress = {};
    const bool before = box->isChecked();
    tick(box);
    EXPECT_NE(box->isChecked(), before);
    EXPECT_EQ(progress.begun, 0);

    form.ListBoxMaps->addItem("a.map");
    tick(box);
    EXPECT_EQ(box->isChecked(), before);
    EXPECT_EQ(progress.begun, 2);
    EXPECT_TRUE(mapButtonsEnabled());
  }
  // Every box is back as it started: the map's .bsp and its sky's images.
  EXPECT_EQ(form.state().PackageList.size(), 8);
}

}  // namespace
}  // namespace ostrune
