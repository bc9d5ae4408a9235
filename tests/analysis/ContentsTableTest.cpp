#include <gtest/gtest.h>

#include <QDir>

#include "RecordingProgress.h"
#include "TestSupport.h"
#include "analysis/ContentsTable.h"
#include "files/NativePath.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

class ContentsTableTest : public test::TempDirTest {};

TEST_F(ContentsTableTest, CellsOfAnEntry) {
  const QString install = path("Kingpin");
  writeFile("Kingpin/main/maps/city1.bsp", "x");
  writeFile("Kingpin/main/Env/NightBK.tga", "x");
  writeFile("Kingpin/main/README", "x");
  QDir().mkpath(path("Kingpin/main/textures/walls.tga"));
  struct Case {
    const char* entry;
    QStringList cells;
  } cases[] = {
      {"/main/maps/city1.bsp", {"city1", "bsp", install + "/main/maps", "Yes"}},
      {"\\main\\maps\\city1.bsp", {"city1", "bsp", install + "/main/maps", "Yes"}},
      {"/main/maps/city1.map", {"city1", "map", install + "/main/maps", "No"}},
      // Found in another letter case: the game would find it too.
      {"/main/env/nightbk.tga", {"nightbk", "tga", install + "/main/env", "Yes"}},
      {"/main/README", {"README", "", install + "/main", "Yes"}},
      {"/main/maps/", {"", "", install + "/main/maps", "No"}},
      // A separator at the end names a folder, not the file of that name.
      {"/Main/Maps/City1.BSP/", {"", "", install + "/Main/Maps/City1.BSP", "No"}},
      {"/main/textures/walls.tga", {"walls", "tga", install + "/main/textures", "No"}},
      // No leading separator: appended to the install directory as it stands.
      {"main/readme.txt", {"readme", "txt", path("Kingpinmain"), "No"}},
      {"/main/a.b.txt", {"a.b", "txt", install + "/main", "No"}},
  };
  CaseInsensitivePaths paths;
  for (const Case& c : cases) {
    EXPECT_EQ(contentsCells(install, c.entry, paths), c.cells) << c.entry;
  }
  // At a root the directory keeps its separator.
  EXPECT_EQ(contentsCells("/", "/x.txt", paths).at(2), "//");
  EXPECT_EQ(contentsCells("", "/x.txt", paths).at(2), "/");
}

TEST_F(ContentsTableTest, ProgressMovesEveryTenEntries) {
  for (int count : {9, 25}) {
    SharedState state;
    for (int i = 0; i < count; ++i) {
      state.PackageList.add(QStringLiteral("/main/f%1.tga").arg(i, 2, 10, QLatin1Char('0')));
    }
    test::RecordingProgress progress;
    EXPECT_EQ(buildContentsRows(state, progress).size(), static_cast<size_t>(count));
    EXPECT_EQ(progress.caption, "Updating Custom List");
    EXPECT_EQ(progress.firstLine, "Updating file:");
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) {
      expected.push_back(i / 10);
    }
    EXPECT_EQ(progress.maximum, count / 10);
    EXPECT_EQ(progress.positions(), expected);
    EXPECT_EQ(progress.steps.front().secondLine, "/main/f00.tga");
  }
}

}  // namespace
}  // namespace ostrune
