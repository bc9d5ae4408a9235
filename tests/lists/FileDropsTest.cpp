// What the lists take of files dropped onto them, and why they refuse the rest.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "lists/FileDrops.h"

namespace ostrune {
namespace {

class FileDropsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* file :
         {"game/main/maps/city1.bsp", "game/main/maps/City2.MAP", "game/main/maps/old/city0.bsp",
          "game/main/maps/notes.txt", "game/main/pics/logo.pcx", "game/readme.txt", "game2/x.txt",
          "elsewhere/city3.bsp", "lists/a.kml", "lists/b.KML", "lists/c.kil", "lists/d.kil"}) {
      writeFile(file, "x");
    }
    makeFifo("game/main/maps/pipe.bsp");
    QFile::link(path("game/main/maps/city1.bsp"), path("elsewhere/link.bsp"));
    QFile::link(path("game"), path("linked-game"));
  }
  QStringList paths(const QStringList& relative) const {
    QStringList all;
    for (const QString& name : relative) {
      all.append(path(name));
    }
    return all;
  }
};

TEST_F(FileDropsTest, TheMapListTakesMapsOfTheMapDirectoryAndOneMapList) {
  const DroppedFiles dropped = sortMapListDrop(
      paths({"game/main/maps/city1.bsp", "lists/a.kml", "game/main/maps/City2.MAP",
             "elsewhere/city3.bsp", "game/main/maps/old/city0.bsp", "game/main/maps/notes.txt",
             "lists/b.KML", "game/main/maps/gone.bsp", "game/main/maps/old",
             "game/main/maps/pipe.bsp", "elsewhere/link.bsp", "linked-game/main/maps/city1.bsp"}),
      path("game/main/maps"));
  EXPECT_EQ(dropped.listFile, path("lists/a.kml"));
  EXPECT_EQ(dropped.entries, (QStringList{"city1.bsp", "City2.MAP", "city1.bsp"}));
  const QString mapDir = path("game/main/maps");
  EXPECT_EQ(dropped.refused,
            (QStringList{
                path("elsewhere/city3.bsp") + ": it is not in the map directory " + mapDir,
                path("game/main/maps/old/city0.bsp") + ": it is not in the map directory " + mapDir,
                path("game/main/maps/notes.txt") +
                    ": it is neither a map (.bsp, .map) nor a map list (.kml)",
                path("lists/b.KML") + ": one map list is loaded at a time",
                path("game/main/maps/gone.bsp") + ": there is no such file",
                path("game/main/maps/old") + ": it is a folder",
                path("game/main/maps/pipe.bsp") + ": it is not a regular file",
                path("elsewhere/link.bsp") + ": it is not in the map directory " + mapDir}));
  EXPECT_EQ(dropped.refusalText("map list"),
            "These files were not added to the map list:\n" + dropped.refused.join('\n'));
  EXPECT_EQ(DroppedFiles{}.refusalText("map list"), "");

  const DroppedFiles unset = sortMapListDrop(paths({"game/main/maps/city1.bsp"}), QString());
  EXPECT_EQ(unset.refused, QStringList{path("game/main/maps/city1.bsp") +
                                       ": no map directory is set (Option > Directories)"});
}

TEST_F(FileDropsTest, TheIncludeListTakesFilesOfTheInstallDirectoryAndOneIncludeList) {
  const DroppedFiles dropped = sortIncludeListDrop(
      paths({"game/main/pics/logo.pcx", "lists/c.kil", "game/readme.txt", "game2/x.txt",
             "lists/d.kil", "game/main/maps", "linked-game/main/maps/city1.bsp", "lists/a.kml"}),
      path("game"));
  EXPECT_EQ(dropped.listFile, path("lists/c.kil"));
  // Entries as the include dialog makes them; a path through a link to the install directory
  // counts as inside it.
  EXPECT_EQ(dropped.entries,
            (QStringList{"/main/pics/logo.pcx", "/readme.txt", "/main/maps/city1.bsp"}));
  const QString game = path("game");
  EXPECT_EQ(dropped.refused,
            (QStringList{path("game2/x.txt") + ": it is not in the install directory " + game,
                         path("lists/d.kil") + ": one include list is loaded at a time",
                         path("game/main/maps") + ": it is a folder",
                         path("lists/a.kml") + ": it is not in the install directory " + game}));
  EXPECT_EQ(sortIncludeListDrop(paths({"game/readme.txt"}), QString()).refused,
            QStringList{path("game/readme.txt") +
                        ": no install directory is set (Option > Directories)"});
}

}  // namespace
}  // namespace ostrune
