// The main window's full rebuild: a check box click with maps in the list scans them, refills
// the contents table, sorts it and selects its first row.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "RecordingDialogs.h"
#include "RecordingProgress.h"
#include "TestSupport.h"
#include "analysis/TFormUpdate.h"
#include "app/TMainForm.h"
#include "grid/TSortableGrid.h"

namespace ostrune {
namespace {

class FullRebuildTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    form.InitContentsTable();
    form.state().GameInstallDir = path("game");
    form.state().DefaultMapDir = path("game/main/maps");
    form.setFormUpdate(&progress);
    form.show();
  }
  // Clicks a scan option's box, as the user does.
  void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8)); }
  QStringList column(int col) const {
    QStringList cells;
    for (int row = 1; row < form.SortGridFiles->rowCount(); ++row) {
      cells.append(form.SortGridFiles->cell(col, row));
    }
    return cells;
  }

  test::RecordingDialogs dialogs;
  test::RecordingProgress progress;
  TMainForm form{dialogs};
};

TEST_F(FullRebuildTest, ACheckBoxRebuildsTheTableSortedAndSelected) {
  writeFile("game/main/maps/city1.bsp", "IBSP");  // short: reported, its own entries stay
  writeFile("game/main/maps/city1.map", "");
  form.ListBoxMaps->addItems({"city1.bsp", "city1.map"});
  QSignalSpy selected(form.SortGridFiles, &TSortableGrid::cellSelected);
  click(form.CBMap);
  EXPECT_EQ(dialogs.texts(), QStringList{"Invalid BSP file."});
  EXPECT_EQ(form.state().PackageList.items(),
            (QStringList{"/main/maps/city1.bsp", "/main/maps/city1.map"}));
  // Equal names keep the package order: bsp before map.
  EXPECT_EQ(column(0), (QStringList{"city1", "city1"}));
  EXPECT_EQ(column(1), (QStringList{"bsp", "map"}));
  EXPECT_EQ(column(2), (QStringList{path("game/main/maps"), path("game/main/maps")}));
  EXPECT_EQ(column(3), (QStringList{"Yes", "Yes"}));
  EXPECT_TRUE(form.MMFileZip->isEnabled());
  EXPECT_TRUE(form.SpdBtnDelete->isEnabled());
  EXPECT_EQ(form.SortGridFiles->currentRow(), 1);
  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0), (QVariantList{0, 1}));
  EXPECT_FALSE(progress.visible);
}

TEST_F(FullRebuildTest, ABoxClickWithoutMapsChangesNothing) {
  click(form.CBSky);
  EXPECT_FALSE(form.CBSky->isChecked());
  EXPECT_EQ(progress.begun, 0);
  EXPECT_FALSE(form.SpdBtnDelete->isEnabled());
}

TEST_F(FullRebuildTest, MissingMapsLeaveTheListAndTheOthersKeepTheirSelection) {
  writeFile("game/main/maps/b.map", "");
  writeFile("game/main/maps/d.map", "");
  form.ListBoxMaps->addItems({"a.bsp", "b.map", "c.map", "d.map"});
  form.ListBoxMaps->item(1)->setSelected(true);
  form.ListBoxMaps->item(2)->setSelected(true);
  click(form.CBTextures);
  EXPECT_EQ(dialogs.texts(),
            QStringList{"a.bsp c.map  not found and will be removed from map list."});
  ASSERT_EQ(form.ListBoxMaps->count(), 2);
  EXPECT_EQ(form.ListBoxMaps->item(0)->text(), "b.map");
  EXPECT_TRUE(form.ListBoxMaps->item(0)->isSelected());
  EXPECT_FALSE(form.ListBoxMaps->item(1)->isSelected());
}

TEST_F(FullRebuildTest, RefillSortsAscendingByTheUsersLastColumn) {
  writeFile("game/main/maps/city1.map", "\"sky\" \"night\"\n");
  form.ListBoxMaps->addItems({"city1.map"});
  click(form.CBMap);
  // The user sorts by Type, descending (right button on the header).
  QHeaderView* header = form.SortGridFiles->horizontalHeader();
  const QPoint typeHeader(header->sectionViewportPosition(1) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::RightButton, {}, typeHeader);
  ASSERT_EQ(form.SortGridFiles->sortColumn(), 1);
  ASSERT_EQ(column(1).first(), "tga");
  click(form.CBFileId);
  EXPECT_EQ(form.SortGridFiles->sortColumn(), 1);
  EXPECT_EQ(form.SortGridFiles->sortOrder(), Qt::AscendingOrder);
  EXPECT_EQ(column(1),
            (QStringList{"bsp", "map", "tga", "tga", "tga", "tga", "tga", "tga", "tga", "txt"}));
  EXPECT_EQ(form.SortGridFiles->currentRow(), 1);
}

TEST_F(FullRebuildTest, AnEmptyPackageLeavesOneBlankRowAndNoProgress) {
  form.ListBoxMaps->addItems({"gone.bsp"});
  click(form.CBBsp);  // the map is missing; the package ends up empty
  EXPECT_TRUE(form.state().PackageList.isEmpty());
  EXPECT_EQ(form.SortGridFiles->rowCount(), 2);
  EXPECT_EQ(column(0), QStringList{""});
  EXPECT_FALSE(form.MMFileZip->isEnabled());
  EXPECT_EQ(progress.caption, "Scanning Map Files");  // only the scan showed the window
  EXPECT_EQ(progress.begun, 1);
}

TEST_F(FullRebuildTest, RefillProgressMovesEveryTenEntries) {
  for (int count : {9, 25}) {
    form.state().PackageList.clear();
    for (int i = 0; i < count; ++i) {
      form.state().PackageList.add(QStringLiteral("/main/f%1.tga").arg(i, 2, 10, QLatin1Char('0')));
    }
    progress = {};
    form.UpdateCustomList();
    EXPECT_EQ(progress.caption, "Updating Custom List");
    EXPECT_EQ(progress.maximum, count / 10);
    EXPECT_EQ(progress.positions().back(), (count - 1) / 10);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(form.SortGridFiles->rowCount(), count + 1);
  }
}

TEST(TFormUpdate, ShowsCaptionLinesAndBar) {
  TFormUpdate window;
  window.begin("Scanning Map Files", "Scanning file:", 3);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Scanning Map Files");
  EXPECT_EQ(window.size(), QSize(303, 71));
  window.step("city1.bsp", 2);
  EXPECT_EQ(window.Msg1->text(), "Scanning file:");
  EXPECT_EQ(window.Msg2->text(), "city1.bsp");
  EXPECT_EQ(window.ProgressBar->value(), 2);
  EXPECT_EQ(window.ProgressBar->maximum(), 3);
  window.end();
  EXPECT_FALSE(window.isVisible());
  // With nothing to count the bar stays empty rather than turning into a busy indicator.
  window.begin("Updating Custom List", "Updating file:", 0);
  window.step("/main/a.tga", 0);
  EXPECT_EQ(window.ProgressBar->value(), 0);
  EXPECT_GT(window.ProgressBar->maximum(), 0);
  window.end();
}

}  // namespace
}  // namespace ostrune
