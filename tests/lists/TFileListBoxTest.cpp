#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <cstdio>

#include "TestSupport.h"
#include "lists/TFileListBox.h"
#include "lists/TFilterComboBox.h"

namespace ostrune {
namespace {

class TFileListBoxTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    TempDirTest::TearDown();
  }
  static QStringList names(const TFileListBox& list) {
    QStringList all;
    for (int i = 0; i < list.count(); ++i) {
      all.append(list.item(i)->text());
    }
    return all;
  }
};

TEST_F(TFileListBoxTest, ListsOrdinaryFilesMatchingTheMaskSortedWithoutCase) {
  writeFile("maps/city2.bsp", "");
  writeFile("maps/City1.MAP", "");
  writeFile("maps/arena.BSP", "");
  writeFile("maps/readme.txt", "");
  writeFile("maps/README", "");
  writeFile("maps/.hidden.bsp", "");
  QDir().mkpath(path("maps/folder.bsp"));
  ASSERT_EQ(mkfifo(QFile::encodeName(path("maps/pipe.map")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(path("maps/nowhere"), path("maps/broken.bsp")));
  ASSERT_TRUE(QFile::link(path("maps/city2.bsp"), path("maps/linked.bsp")));
  // A name whose bytes are not UTF-8 could not be opened again under the name Qt decodes.
  {
    const QByteArray name = QFile::encodeName(path("maps/")) + "caf\xe9.bsp";
    FILE* f = fopen(name.constData(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }

  TFileListBox list;
  EXPECT_EQ(list.directory(), QDir::toNativeSeparators(dir()));  // the working directory
  EXPECT_EQ(list.mask(), "*.*");
  list.setDirectory(path("maps"));
  // "*.*" takes names without a dot too, as on Windows.
  EXPECT_EQ(names(list), (QStringList{"arena.BSP", "City1.MAP", "city2.bsp", "linked.bsp", "README",
                                      "readme.txt"}));
  list.setMask("*.bsp;*.map");
  EXPECT_EQ(names(list), (QStringList{"arena.BSP", "City1.MAP", "city2.bsp", "linked.bsp"}));
  list.setMask("*.map");
  EXPECT_EQ(names(list), QStringList{"City1.MAP"});
  list.setDirectory(path("absent"));
  EXPECT_EQ(names(list), QStringList{});
}

// Asked to, the list also shows names whose bytes are not UTF-8, decoded as Windows-1252, in
// their places in the order.
TEST_F(TFileListBoxTest, NamesInWindows1252AreListedDecodedWhenAsked) {
  writeFile("pics/logo.pcx", "");
  writeFile("pics/Zebra.tga", "");
  for (const char* name : {"caf\xe9.tga", "na\xefve.tga", "\xc9t\xe9.pcx"}) {
    FILE* f = fopen((QFile::encodeName(path("pics/")) + name).constData(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  TFileListBox list;
  list.setDirectory(path("pics"));
  EXPECT_EQ(names(list), (QStringList{"logo.pcx", "Zebra.tga"}));
  list.setListsForeignNames(true);
  EXPECT_EQ(names(list), (QStringList{"caf\u00e9.tga", "\u00c9t\u00e9.pcx", "logo.pcx",
                                      "na\u00efve.tga", "Zebra.tga"}));
  list.setMask("*.TGA");
  EXPECT_EQ(names(list), (QStringList{"caf\u00e9.tga", "na\u00efve.tga", "Zebra.tga"}));
}

TEST_F(TFileListBoxTest, TheSameFolderAndMaskKeepTheSelectionAnotherDropsIt) {
  writeFile("a/one.bsp", "");
  writeFile("a/two.bsp", "");
  writeFile("a/three.map", "");
  writeFile("b/one.bsp", "");
  TFileListBox list;
  list.setDirectory(path("a"));
  ASSERT_EQ(list.count(), 3);
  list.item(2)->setSelected(true);  // two.bsp, then one.bsp: reported top to bottom
  list.item(0)->setSelected(true);
  EXPECT_EQ(list.selectedFileNames(), (QStringList{"one.bsp", "two.bsp"}));

  writeFile("a/new.bsp", "");
  list.setDirectory(path("a"));
  EXPECT_EQ(list.count(), 3);  // not read again
  EXPECT_EQ(list.selectedFileNames(), (QStringList{"one.bsp", "two.bsp"}));
  list.setMask("*.*");
  EXPECT_EQ(list.selectedFileNames(), (QStringList{"one.bsp", "two.bsp"}));

  list.setMask("*.bsp");
  EXPECT_EQ(list.count(), 3);
  EXPECT_TRUE(list.selectedFileNames().isEmpty());
  list.item(0)->setSelected(true);
  list.setDirectory(path("b"));
  EXPECT_TRUE(list.selectedFileNames().isEmpty());
  list.setDirectory(path("a"));
  EXPECT_TRUE(list.selectedFileNames().isEmpty());
}

TEST_F(TFileListBoxTest, TheFilterBoxSetsTheMaskOfTheChosenEntry) {
  writeFile("m/a.bsp", "");
  writeFile("m/b.map", "");
  TFileListBox list;
  list.setDirectory(path("m"));
  TFilterComboBox filter("Maps (*.bsp;*.map)|*.bsp;*.map|Sources (*.map)|*.map");
  ASSERT_EQ(filter.count(), 2);
  EXPECT_EQ(filter.itemText(0), "Maps (*.bsp;*.map)");
  EXPECT_EQ(filter.currentIndex(), 0);
  filter.setFileList(&list);
  EXPECT_EQ(list.mask(), "*.bsp;*.map");
  EXPECT_EQ(names(list), (QStringList{"a.bsp", "b.map"}));
  filter.setCurrentIndex(1);
  EXPECT_EQ(list.mask(), "*.map");
  EXPECT_EQ(names(list), QStringList{"b.map"});
}

}  // namespace
}  // namespace ostrune
