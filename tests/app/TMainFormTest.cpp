#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "ModalWidgets.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "app/TAboutForm.h"
#include "app/TMainForm.h"
#include "files/IniFile.h"
#include "grid/TSortableGrid.h"
#include "process/SingleInstance.h"
#include "settings/TFormPath.h"
#include "sfx/TSfxForm.h"
#include "state/SharedState.h"
#include "ui/WindowGeometry.h"

namespace ostrune {
namespace {

// Stock lists are not written in SetUp, so each test decides whether start-up finds them; when
// they are absent, FormCreate raises one warning per file. A test's form is a local built on the
// recorder held here, so it is destroyed before the recorder.
class TMainFormTest : public test::TempDirTest {
 protected:
  void writeStockLists() {
    writeFile("skys.txt", "cp\r\nhl\r\n");
    writeFile("sounds.txt", "world/city.wav\r\n");
    // An empty file is enough: the warning is about a file that cannot be read, not about one
    // without entries.
    writeFile("textures.txt", "");
  }
  test::RecordingDialogs dialogs;
};

// Closes every modal dialog that appears while it lives and counts them, for start-ups that
// must show none.
class ModalWatch {
 public:
  // A modal dialog runs its own event loop, and the timer keeps firing inside it. That is how the
  // dialog gets closed while FormCreate is still waiting for it; without this, an unexpected
  // dialog would hang the test instead of failing it.
  ModalWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++count;
        modal->close();
      }
    });
    timer_.start(5);
  }
  int count = 0;

 private:
  // The connected lambda captures this. As a member, the timer ends together with the watch, so
  // the lambda cannot run on a destroyed object.
  QTimer timer_;
};

TEST_F(TMainFormTest, StartsWithEmptyListsDisabledCommandsAndTheTableHeader) {
  writeFile("ostrn.ini",
            "[Path]\r\nGameInstallDir=/games/kingpin\r\n"
            "DefaultOutputDir=/out\r\nDefaultMapDir=/games/kingpin/main/maps\r\n");
  writeStockLists();
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate());
  QDir::setCurrent(QDir::tempPath());  // later changes of the working directory are not followed

  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(form.windowTitle(), "Ostrune v1.5");
  EXPECT_EQ(form.state().AppDir, dir());
  EXPECT_EQ(form.state().GameInstallDir, "/games/kingpin");
  EXPECT_EQ(form.state().DefaultOutputDir, "/out");
  EXPECT_EQ(form.state().DefaultMapDir, "/games/kingpin/main/maps");
  // The lists are written with CRLF line ends, so this also checks that no carriage return stays
  // on an entry.
  EXPECT_EQ(form.state().StockSkies.items(), (QStringList{"cp", "hl"}));
  EXPECT_EQ(form.state().StockSounds.size(), 1);

  TSortableGrid& grid = *form.SortGridFiles;
  ASSERT_EQ(grid.colCount(), 4);
  // Row 0 of the grid is the header and the table keeps one blank row when it has no contents,
  // hence 2 and not 1.
  ASSERT_EQ(grid.rowCount(), 2);
  const QStringList headers = {"File Name", "Type", "Directory", "Exists"};
  const int widths[] = {110, 48, 230};
  for (int col = 0; col < 4; ++col) {
    EXPECT_EQ(grid.cell(col, 0), headers.at(col));
    EXPECT_EQ(grid.cell(col, 1), QString());
  }
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(grid.colWidth(col), widths[col]);
  }
  EXPECT_TRUE(grid.horizontalHeader()->stretchLastSection());  // the last ends at the edge
  EXPECT_EQ(grid.sortColumn(), 0);

  // With both lists empty there is nothing to pack, delete, save or clear. Add and Load stay
  // enabled, as they are the ways to fill the lists.
  EXPECT_FALSE(form.MMFileZip->isEnabled());
  for (QPushButton* off : {form.SpdBtnDelete, form.SpdBtnSave, form.SpdBtnClear, form.BtnDelete,
                           form.BtnSave, form.BtnClear}) {
    EXPECT_FALSE(off->isEnabled()) << off->text().toStdString();
  }
  for (QPushButton* on : {form.SpdBtnAdd, form.SpdBtnLoad, form.BtnAdd, form.BtnLoad}) {
    EXPECT_TRUE(on->isEnabled()) << on->text().toStdString();
  }
  EXPECT_EQ(form.ListBoxMaps->count(), 0);
  EXPECT_EQ(form.ListBoxInclude->count(), 0);
  EXPECT_EQ(form.ListBoxMaps->toolTip(), "Map List");
  EXPECT_EQ(form.ListBoxInclude->toolTip(), "Include List");
  EXPECT_EQ(form.ListBoxMaps->selectionMode(), QAbstractItemView::ExtendedSelection);
  const std::pair<QCheckBox*, bool> boxes[] = {{form.CBSky, true},      {form.CBSounds, true},
                                               {form.CBTextures, true}, {form.CBBsp, true},
                                               {form.CBMap, false},     {form.CBFileId, false}};
  for (const auto& [box, checked] : boxes) {
    EXPECT_EQ(box->isChecked(), checked) << box->text().toStdString();
  }
  // A button without focus policy leaves the keyboard focus where it was when it is clicked.
  EXPECT_EQ(form.SpdBtnAdd->focusPolicy(), Qt::NoFocus);
}

TEST_F(TMainFormTest, MenusHaveTheirCaptionsAndNoShortcuts) {
  TMainForm form(dialogs);
  QStringList captions;
  for (QAction* menu : form.menuBar()->actions()) {
    QStringList items;
    for (QAction* item : menu->menu()->actions()) {
      // A separator is written as "-", so its place among the items is compared too. The texts
      // keep their ampersands, which makes the comparison cover the mnemonics as well.
      items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
      EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
    }
    captions.append(menu->text() + ": " + items.join(", "));
  }
  EXPECT_EQ(captions, (QStringList{
                          "&File: Make &Zip..., -, E&xit",
                          "&Option: &Directories..., Sf&x..., &Auto Convert to Sfx",
                          "&Window: 640x480, 800x600, 1024x768",
                          "&Help: About...",
                      }));
}

TEST_F(TMainFormTest, AutoConvertFlipsItsCheckMark) {
  TMainForm form(dialogs);
  EXPECT_FALSE(form.MMOptionAutoSfx->isChecked());
  form.MMOptionAutoSfx->trigger();
  EXPECT_TRUE(form.MMOptionAutoSfx->isChecked());
  form.MMOptionAutoSfx->trigger();
  EXPECT_FALSE(form.MMOptionAutoSfx->isChecked());
}

TEST_F(TMainFormTest, FirstStartAsksForTheDirectoriesBeforeAnythingElse) {
  // No settings file and no stock lists: the Directories dialog comes first, the three stock
  // warnings after it.
  bool dialogCameFirst = false;
  // Must be registered before FormCreate, which does not return until the dialog is closed. A
  // failed ASSERT in the callback leaves only the callback, not the test.
  test::onNextModal([&](QWidget* modal) {
    auto* directories = qobject_cast<TFormPath*>(modal);
    ASSERT_NE(directories, nullptr);
    EXPECT_EQ(directories->windowTitle(), "Setup Directories");
    // Nothing recorded yet means that no stock-list warning came before the dialog.
    dialogCameFirst = dialogs.shown().empty();
    directories->EditInstall->setText("/games/kingpin");
    directories->EditOutput->setText("/out");
    directories->EditMap->setText("/games/kingpin/main/maps");
    QTest::mouseClick(directories->BtnOK, Qt::LeftButton);
  });
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate());
  // The flag starts as false, so this also fails if the dialog never appeared.
  EXPECT_TRUE(dialogCameFirst);
  EXPECT_EQ(dialogs.texts(),
            (QStringList{"File skys.txt access error", "File sounds.txt access error",
                         "File textures.txt access error"}));
  // Read back from disk with "-" as the default, so a key that was never written differs from one
  // written empty.
  const IniFile ini(path("ostrn.ini"));
  EXPECT_EQ(ini.readString("Path", "GameInstallDir", "-"), "/games/kingpin");
  EXPECT_EQ(ini.readString("Path", "DefaultOutputDir", "-"), "/out");
  EXPECT_EQ(ini.readString("Path", "DefaultMapDir", "-"), "/games/kingpin/main/maps");
  EXPECT_EQ(form.state().GameInstallDir, "/games/kingpin");
  EXPECT_EQ(form.state().DefaultOutputDir, "/out");
  EXPECT_EQ(form.state().DefaultMapDir, "/games/kingpin/main/maps");
}

TEST_F(TMainFormTest, SettingsWithoutPathGiveEmptyValuesAndNoDialog) {
  // The file exists but has no [Path] section. Its existence alone keeps the Directories dialog
  // away; missing values do not bring it up.
  writeFile("ostrn.ini", "[SFX]\r\nCaption=My map\r\n");
  writeStockLists();
  ModalWatch watch;
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate());
  EXPECT_EQ(watch.count, 0);
  EXPECT_EQ(form.state().GameInstallDir, QString());
  EXPECT_EQ(form.state().DefaultOutputDir, QString());
  EXPECT_EQ(form.state().DefaultMapDir, QString());
  // Compared byte for byte: start-up must not add a [Path] section or rewrite what it found.
  EXPECT_EQ(readFile(path("ostrn.ini")), "[SFX]\r\nCaption=My map\r\n");
}

// Whether the marker is tried in FormCreate or on a thread of its own while the window is made
// (as the program does).
TEST_F(TMainFormTest, SecondInstanceQuitsBeforeShowingOrWritingAnything) {
  for (const bool aside : {false, true}) {
    SCOPED_TRACE(aside ? "tried aside" : "tried in FormCreate");
    SingleInstance first;
    ASSERT_TRUE(first.tryAcquire());
    ModalWatch watch;
    TMainForm form(dialogs);
    EXPECT_FALSE(aside ? form.FormCreate(SingleInstance::tryAcquireAside()) : form.FormCreate());
    EXPECT_EQ(watch.count, 0);
    EXPECT_TRUE(dialogs.shown().empty());  // not even the stock-list warnings
    EXPECT_FALSE(QFile::exists(path("ostrn.ini")));
    EXPECT_TRUE(form.state().AppDir.isEmpty());
  }
}

TEST_F(TMainFormTest, TheFirstInstanceHoldsTheMarkerTriedAside) {
  writeFile("ostrn.ini", "[SFX]\r\nCaption=My map\r\n");
  writeStockLists();
  TMainForm form(dialogs);
  ASSERT_TRUE(form.FormCreate(SingleInstance::tryAcquireAside()));
  SingleInstance second;
  EXPECT_FALSE(second.tryAcquire());
}

// The corner is half the difference between screen and window. An 800 x 600 screen with a 1024 x
// 768 window gives -224 / 2 = -112 and -168 / 2 = -84, kept negative and not moved to 0. Odd
// differences lose their half: 1023 - 640 = 383 gives 191, and 1025 - 1024 = 1 gives 0.
TEST(WindowGeometry, CentresWithoutClamping) {
  struct Case {
    QSize screen;
    int width, height;
    QPoint topLeft;
  } cases[] = {
      {{800, 600}, 1024, 768, {-112, -84}},
      {{1023, 768}, 640, 480, {191, 144}},
      {{1920, 1080}, 800, 600, {560, 240}},
      {{1025, 769}, 1024, 768, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centredWindowRect(c.screen, c.width, c.height),
              QRect(c.topLeft, QSize(c.width, c.height)));
  }
}

TEST_F(TMainFormTest, WindowMenuSetsTheOuterSizeCentredOnTheScreen) {
  TMainForm form(dialogs);
  form.show();
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  for (auto [item, width, height] :
       {std::tuple{form.MMWindow1024, 1024, 768}, std::tuple{form.MMWindow800, 800, 600},
        std::tuple{form.MMWindow640, 640, 480}}) {
    item->trigger();
    // frameGeometry includes the window's frame, so the menu's sizes are outer sizes. The screen
    // is taken whole, without leaving out panels or task bars.
    EXPECT_EQ(form.frameGeometry(), centredWindowRect(screen, width, height));
  }
}

// The window cannot be made smaller than its controls need: at the least size every check box is
// whole above the status bar and every column of the table is in view, the Directory column at
// its least; at 400 x 300 the ".txt" box and the Exists column were cut off.
TEST_F(TMainFormTest, TheWindowIsNeverSmallerThanItsControlsNeed) {
  TMainForm form(dialogs);
  form.InitContentsTable();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.resize(400, 300);
  QCoreApplication::processEvents();
  EXPECT_GT(form.width(), 400);
  EXPECT_EQ(form.width(), form.minimumSize().width());
  for (const QWidget* box :
       {form.CBSky, form.CBSounds, form.CBTextures, form.CBBsp, form.CBMap, form.CBFileId}) {
    const QRect place(box->mapTo(&form, QPoint(0, 0)), box->size());
    EXPECT_LE(place.bottom(), form.StatusBar->geometry().top()) << box->objectName().toStdString();
  }
  const QHeaderView& header = *form.SortGridFiles->horizontalHeader();
  EXPECT_LE(header.sectionViewportPosition(3) + header.sectionSizeHint(3),
            form.SortGridFiles->viewport()->width());
  EXPECT_LT(form.SortGridFiles->colWidth(2), 230);
  EXPECT_GE(form.SortGridFiles->colWidth(2), 48);
  // Back at the first size, the Directory column has its width again.
  form.SetWindowSize(640, 480);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.SortGridFiles->colWidth(2), 230);
}

// At the window's first size, 640 x 480, the columns are 110, 48 and 230 wide and the last one
// ends at the table's edge, so that its header and sort arrow show; a larger window gives what it
// gains to the Directory column, whose long paths are shortened in the middle and shown whole as
// tool tips. After a sort by Exists, the refill's move to the first row leaves the table at its
// left edge (it used to scroll to the end of a 2000-pixel last column, and every row looked
// blank). A "No" stands out as a warning, and the status bar counts the files.
TEST_F(TMainFormTest, TheTableShowsWhatTellsItsRowsApart) {
  TMainForm form(dialogs);
  form.InitContentsTable();
  SharedState& state = form.state();
  state.GameInstallDir = path("games/kingpin/a rather long folder of the install/kingpin");
  writeFile("games/kingpin/a rather long folder of the install/kingpin/main/here.tga", "x");
  // These 30 paths have no file on disk, while here.tga was written above. That gives the "31
  // files, 30 missing" expected in the status bar.
  for (int i = 0; i < 30; ++i) {
    state.PackageList.add(QStringLiteral("/main/textures/walls/deeper/still/gone%1.tga").arg(i));
  }
  state.PackageList.add("/main/here.tga");
  form.show();
  form.SetWindowSize(640, 480);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.UpdateCustomList();
  TSortableGrid& grid = *form.SortGridFiles;
  QHeaderView& header = *grid.horizontalHeader();
  // The right end of the last column in viewport coordinates. Equal to the viewport's width, it
  // means neither a gap nor a part scrolled out of sight.
  const auto lastEnd = [&] { return header.sectionViewportPosition(3) + header.sectionSize(3); };

  EXPECT_EQ(grid.colWidth(0), 110);
  EXPECT_EQ(grid.colWidth(1), 48);
  EXPECT_EQ(grid.colWidth(2), 230);
  EXPECT_EQ(lastEnd(), grid.viewport()->width());
  const int existsAt640 = grid.colWidth(3);
  EXPECT_GT(existsAt640, header.fontMetrics().horizontalAdvance("Exists"));

  form.SetWindowSize(1024, 768);
  // Lets pending resize and layout events run, so the widths read next belong to the new size.
  QCoreApplication::processEvents();
  // The whole gain of 384 pixels goes to this column: 230 + 384 = 614.
  EXPECT_EQ(grid.colWidth(2), 230 + 1024 - 640);
  EXPECT_EQ(lastEnd(), grid.viewport()->width());
  EXPECT_GE(grid.colWidth(3), existsAt640);  // and no less, with or without a scroll bar

  grid.sortRows(3, {TSortableGrid::SortStyle::Automatic, Qt::AscendingOrder, Qt::CaseInsensitive});
  // The refill must keep the chosen sort column, and it selects the first row again, which is the
  // move that could scroll the table sideways.
  form.UpdateCustomList();
  EXPECT_EQ(grid.sortColumn(), 3);
  EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(grid.columnViewportPosition(0), 0);
  EXPECT_LE(lastEnd(), grid.viewport()->width());

  // Grid rows count the header as row 0, while model rows start below it. With 31 files, last is
  // 31 in the grid and the same row is last - 1 = 30 in the model.
  const int last = grid.rowCount() - 1;  // sorted by Exists: "Yes" last
  const QAbstractItemModel& cells = *grid.model();
  EXPECT_EQ(grid.cell(3, last), "Yes");
  EXPECT_EQ(cells.index(0, 3).data().toString(), "No");
  EXPECT_TRUE(cells.index(0, 3).data(Qt::ForegroundRole).isValid());
  EXPECT_FALSE(cells.index(0, 3).data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(cells.index(last - 1, 3).data(Qt::ForegroundRole).isValid());
  EXPECT_FALSE(cells.index(last - 1, 3).data(Qt::DecorationRole).isValid());
  EXPECT_FALSE(cells.index(0, 0).data(Qt::DecorationRole).isValid());
  // The tool tip carries the full path, the same text the cell holds, however the column shortens
  // it for display.
  EXPECT_EQ(cells.index(0, 2).data(Qt::ToolTipRole).toString(), grid.cell(2, 1));
  EXPECT_EQ(form.StatusFileCount->text(), "31 files, 30 missing");

  form.SetWindowSize(640, 480);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.colWidth(2), 230);
  state.PackageList.clear();
  form.UpdateCustomList();
  EXPECT_EQ(form.StatusFileCount->text(), "");
}

TEST_F(TMainFormTest, ExitClosesTheWindowAndAboutShowsItsBox) {
  TMainForm form(dialogs);
  form.show();
  // Set up before the menu item is triggered, since trigger returns only once the box is closed.
  test::onNextModal([](QWidget* modal) {
    auto* about = qobject_cast<TAboutForm*>(modal);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About OSTRN");
    EXPECT_EQ(about->size(), QSize(468, 266));
    auto* ok = about->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  form.MMHelpAbout->trigger();
  EXPECT_TRUE(form.isVisible());
  form.MMFileExit->trigger();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TMainFormTest, SfxOptionsOpenOverTheWindowAndCloseForGood) {
  TMainForm form(dialogs);
  // FormCreate is not called here, so the folder is set by hand; the icon's path in the message
  // below is built from it.
  form.state().AppDir = QDir::currentPath();
  form.show();
  // A QPointer turns null when its object is destroyed, which lets the test tell a deleted dialog
  // from one that is merely hidden.
  QPointer<TSfxForm> options;
  test::onNextModal([&](QWidget* modal) {
    options = qobject_cast<TSfxForm*>(modal);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->parentWidget(), &form);
    QTest::mouseClick(options->BtnCancel, Qt::LeftButton);
  });
  form.MMOptionSfx->trigger();
  EXPECT_TRUE(options.isNull());  // destroyed when it closed
  // The missing icon file was reported; the dialog opened all the same.
  EXPECT_EQ(dialogs.texts(),
            QStringList{"Cannot open file " + QDir::currentPath() + "/ostrn.ico."});
}

}  // namespace
}  // namespace ostrune
