#include <gtest/gtest.h>

#include <QDir>

#include "TestSupport.h"
#include "platform/NativePath.h"

namespace ostrune {
namespace {

class NativePathTest : public test::TempDirTest {};

TEST_F(NativePathTest, JoinsByPlainConcatenation) {
  EXPECT_EQ(joinNative("/games/kingpin", "ostrn.ini"), "/games/kingpin/ostrn.ini");
  EXPECT_EQ(joinNative("/", "main"), "//main");  // a root keeps its own separator
  EXPECT_EQ(withNativeSeparators("/games\\kingpin/main\\maps"), "/games/kingpin/main/maps");
}

TEST(PathParts, AsThePlatformTakesThem) {
  struct Case {
    const char* path;
    const char* name;
    const char* ext;
    const char* dir;
  } cases[] = {
      {"/games/kingpin/main/maps/city1.bsp", "city1.bsp", ".bsp", "/games/kingpin/main/maps"},
      {"/games/kp.d/city1", "city1", "", "/games/kp.d"},  // the dot is in the directory
      {"/x.txt", "x.txt", ".txt", "/"},
      {"/games//x.txt", "x.txt", ".txt", "/games//"},  // kept after another separator
      {"a.b.c", "a.b.c", ".c", ""},
      {"/main/maps/", "", "", "/main/maps"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(extractFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(extractFileDir(c.path), c.dir) << c.path;
  }
}

TEST_F(NativePathTest, FindsNamesWithoutRegardToCase) {
  writeFile("Kingpin/Main/Maps/City1.BSP", "x");
  CaseInsensitivePaths paths;
  EXPECT_EQ(paths.resolve(path("kingpin/main/maps/city1.bsp")),
            path("Kingpin/Main/Maps/City1.BSP"));
  EXPECT_EQ(paths.resolve(path("Kingpin/Main/Maps/City1.BSP")),
            path("Kingpin/Main/Maps/City1.BSP"));
  EXPECT_TRUE(paths.isFile(path("KINGPIN/main/MAPS/city1.bsp")));
  EXPECT_FALSE(paths.isFile(path("kingpin/main/maps")));  // a directory is no file
  EXPECT_TRUE(paths.isDirectory(path("kingpin/main/maps")));
  EXPECT_EQ(paths.resolve(path("kingpin/main/maps/city2.bsp")), QString());
  EXPECT_EQ(paths.resolve(QString()), QString());
  EXPECT_TRUE(fileExistsIgnoringCase(path("kingpin//main/./maps/CITY1.bsp")));
  // Relative to the working directory, which is the test's folder.
  EXPECT_EQ(resolvePathIgnoringCase("kingpin/MAIN"), "Kingpin/Main");
}

// A separator at the end names a folder: the file without it does not answer, in any spelling.
TEST_F(NativePathTest, APathEndingInASeparatorIsNoFile) {
  writeFile("Kingpin/Main/Maps/City1.BSP", "x");
  const struct {
    const char* path;
    bool isFile;
    bool isDirectory;
  } cases[] = {
      {"Kingpin/Main/Maps/City1.BSP/", false, false},
      {"kingpin/main/maps/city1.bsp/", false, false},
      {"kingpin/main/maps/city1.bsp//", false, false},
      {"Kingpin/Main/Maps/City1.BSP/.", false, false},
      {"Kingpin/Main/Maps/", false, true},
      {"kingpin/main/maps/", false, true},
      {"kingpin/main/maps/city1.bsp", true, false},
  };
  for (const auto& c : cases) {
    CaseInsensitivePaths paths;  // no listing kept from another case
    EXPECT_EQ(paths.isFile(path(c.path)), c.isFile) << c.path;
    EXPECT_EQ(paths.isDirectory(path(c.path)), c.isDirectory) << c.path;
  }
  EXPECT_EQ(resolvePathIgnoringCase(path("kingpin/main/maps/city1.bsp/")), QString());
}

}  // namespace
}  // namespace ostrune
