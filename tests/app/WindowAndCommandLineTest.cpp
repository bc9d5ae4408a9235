// The main window and "ostrune-cli scan" give the same package and table for the same settings
// and lists.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QTest>

#include "RecordingDialogs.h"
#include "ScanTree.h"
#include "app/TMainForm.h"
#include "grid/TSortableGrid.h"

namespace ostrune {
namespace {

using Result = test::ToolResult;
using WindowAndCommandLineTest = test::ScanTreeTest;

TEST_F(WindowAndCommandLineTest, ScanGivesWhatTheWindowShows) {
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

}  // namespace
}  // namespace ostrune
