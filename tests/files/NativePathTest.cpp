#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <optional>

#include "TestSupport.h"
#include "files/NativePath.h"
#include "nativefile/NativeFile.h"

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

// The name of a native path is matched against a look-up key as the key of its decoded name
// would be, whether the path is ASCII (compared as it stands) or not.
TEST(PathParts, ANativeFileNameHasTheKeyOfItsDecodedName) {
  struct Case {
    QByteArray path;
    QString key;
    bool has;
  } cases[] = {
      {"/kp/main/textures/BRICK.TGA", "brick.tga", true},
      {"/kp/main/textures/brick.tga", "brick.tga", true},
      {"/kp/main/textures/brick.tga. .", "brick.tga", true},  // trailing dots and blanks
      {"/kp/main/textures/brick.tg", "brick.tga", false},
      {"/kp/main/textures/brick.tgb", "brick.tga", false},
      {"/kp/main/brick.tga/other.tga", "brick.tga", false},  // the folder's name is not it
      {"/kp/main/...", "...", true},                         // nothing but dots stays
      {"/kp/main/...", "", false},
      {"/kp/main/", "", true},
      {"brick.tga", "brick.tga", true},  // no folder at all
      {"/kp/main/a\\BRICK.TGA", "a\\brick.tga", true},
      {"/kp/main/K.tga", QString::fromUtf8("k.tga"), true},  // the key of a Kelvin sign's "K.tga"
      {"/kp/main/CAF\xC3\x89.tga", QString::fromUtf8("caf\xC3\xA9.tga"), true},
      {"/kp/main/caf\xC3\xA9.tga", QString::fromUtf8("cafe.tga"), false},
      {"/kp/main/caf\xE9.tga", QString::fromUtf8("caf\xEF\xBF\xBD.tga"), true},  // not UTF-8
      {"/kp/caf\xC3\xA9/brick.tga", "brick.tga", true},  // a folder that is not ASCII
  };
  for (const Case& c : cases) {
    const QString decoded = QFile::decodeName(c.path);
    EXPECT_EQ(nativeFileNameHasKey(c.path, c.key), c.has) << decoded.toStdString();
    EXPECT_EQ(windowsLookupKey(fileNameOf(decoded)) == c.key, c.has) << decoded.toStdString();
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

// A file is found from its folder's listing as a look-up of each name would find it: the exact
// spelling when it exists, else the first name in name order that folds alike, whatever its
// kind; a link counts by what it points to.
TEST_F(NativePathTest, FilesAreFoundFromTheirFoldersListing) {
  writeFile("Kingpin/main/textures/Walls/Brick1.tga", "x");
  writeFile("Kingpin/main/textures/Walls/wall.tga", "x");
  QDir().mkpath(path("Kingpin/main/textures/Walls/Wall.tga"));  // a folder, first in name order
  writeFile("Kingpin/main/textures/Walls/door.tga", "x");
  ASSERT_TRUE(QFile::link(path("nowhere"), path("Kingpin/main/textures/Walls/Door.tga")));
  ASSERT_TRUE(QFile::link(path("Kingpin/main/textures/Walls/Brick1.tga"),
                          path("Kingpin/main/textures/Walls/link.tga")));
  ASSERT_TRUE(QFile::link(path("Kingpin/main"), path("Kingpin/main/textures/Walls/up.tga")));
  makeFifo("Kingpin/main/textures/Walls/pipe.tga");
  writeFile("Kingpin/main/notes.txt", "x");
  const struct {
    const char* path;
    bool isFile;
  } cases[] = {
      {"Kingpin/main/textures/Walls/Brick1.tga", true},
      {"kingpin/MAIN/textures/walls/brick1.TGA", true},
      {"Kingpin/main/textures/Walls/wall.tga", true},
      {"Kingpin/main/textures/Walls/Wall.tga", false},  // the folder
      {"Kingpin/main/textures/Walls/WALL.tga", false},  // the folder comes first
      {"Kingpin/main/textures/walls/wall.tga", true},
      {"Kingpin/main/textures/Walls/door.tga", true},
      {"Kingpin/main/textures/Walls/Door.tga", false},  // a link to nothing, first in name order
      {"Kingpin/main/textures/Walls/DOOR.tga", false},
      {"Kingpin/main/textures/Walls/LINK.tga", true},   // a link to a file
      {"Kingpin/main/textures/Walls/up.tga", false},    // a link to a folder
      {"Kingpin/main/textures/Walls/pipe.tga", false},  // a FIFO is no file
      {"Kingpin/main/textures/Walls/brick2.tga", false},
      {"Kingpin/main/textures/Stone/brick1.tga", false},
      {"Kingpin/main/notes.txt/brick1.tga", false},  // below a file
      {"Kingpin/main/textures/Walls/../Walls/brick1.tga", true},
      {"Kingpin/main/textures/Walls/./Brick1.tga", true},
  };
  CaseInsensitivePaths batch;  // one object for every path, as the table uses it
  // And one whose folders were listed ahead, side by side, as a package's are.
  QStringList all;
  for (const auto& c : cases) {
    all.append(path(c.path));
  }
  CaseInsensitivePaths ahead;
  ahead.listFoldersOf(all);
  for (const auto& c : cases) {
    EXPECT_EQ(batch.isFile(path(c.path)), c.isFile) << c.path;
    CaseInsensitivePaths single;
    const QString found = single.resolve(path(c.path));
    EXPECT_EQ(!found.isEmpty() && QFileInfo(found).isFile(), c.isFile) << c.path;
    const QByteArray native = ahead.nativeFilePath(path(c.path));
    EXPECT_EQ(!native.isEmpty() && QFileInfo(QFile::decodeName(native)).isFile(), c.isFile)
        << c.path;
    if (c.isFile) {
      EXPECT_EQ(QFileInfo(QFile::decodeName(native)).canonicalFilePath(),
                QFileInfo(found).canonicalFilePath())
          << c.path;
    }
  }
}

// On Windows "foo.txt." and "foo.txt " name foo.txt, in every part of a path. A name on disk that
// itself ends in a dot, which Windows could not hold, is found the same way, after a name that
// Windows can hold: the file is there, and its name is what cannot go to Windows.
TEST_F(NativePathTest, TrailingDotsAndBlanksOfEachNameAreDropped) {
  writeFile("Kingpin/main/foo.txt", "x");
  writeFile("Kingpin/main/pics/logo.pcx", "x");
  writeFile("Kingpin/main/odd.", "x");
  writeFile("Kingpin/main/both.tga.", "x");
  writeFile("Kingpin/main/both.tga", "x");
  const struct {
    const char* path;
    const char* found;  // "" for nothing
  } cases[] = {
      {"Kingpin/main/foo.txt.", "Kingpin/main/foo.txt"},
      {"kingpin/MAIN/Foo.TXT ", "Kingpin/main/foo.txt"},
      {"Kingpin/main/foo.txt. .", "Kingpin/main/foo.txt"},
      {"Kingpin/main. /pics ./LOGO.pcx..", "Kingpin/main/pics/logo.pcx"},
      {"Kingpin/main/pics./", "Kingpin/main/pics"},
      {"Kingpin/main/odd.", "Kingpin/main/odd."},
      {"Kingpin/main/ODD.", "Kingpin/main/odd."},
      {"Kingpin/main/odd", "Kingpin/main/odd."},
      {"Kingpin/main/Both.tga.", "Kingpin/main/both.tga"},
      {"Kingpin/main/both.tga.", "Kingpin/main/both.tga."},
      {"Kingpin/main/fo o.txt", ""},  // only the end of a name goes
      {"Kingpin/main/.../foo.txt", ""},
  };
  for (const auto& c : cases) {
    CaseInsensitivePaths paths;
    const QString expected = *c.found == '\0' ? QString() : path(c.found);
    EXPECT_EQ(paths.resolve(path(c.path)), expected) << c.path;
    EXPECT_EQ(paths.isFile(path(c.path)), *c.found != '\0' && !expected.endsWith("pics")) << c.path;
  }
  CaseInsensitivePaths paths;
  EXPECT_EQ(paths.nativeNameBelow(path("Kingpin"), "/MAIN/foo.txt."), "main/foo.txt");
  EXPECT_EQ(paths.nativeNameBelow(path("Kingpin"), "\\main\\pics\\logo.PCX "),
            "main/pics/logo.pcx");
  EXPECT_EQ(paths.nativeNameBelow(path("Kingpin"), "/main/Odd"), "main/odd.");
}

// A name on disk whose bytes are not UTF-8 (Windows-1252, as unzip leaves an old archive's names)
// is found by its Windows spelling, which a map uses, though no text opens it: its bytes do. A
// spelling with a replacement character finds nothing, and a UTF-8 name that reads alike comes
// first.
TEST_F(NativePathTest, NamesInWindows1252AreFoundByTheirBytes) {
  QDir().mkpath(path("Kingpin/main/sound"));
  const QByteArray sound = QFile::encodeName(path("Kingpin/main/sound"));
  makeRawName("Kingpin/main/sound/caf\xE9.wav");
  makeRawName("Kingpin/main/sound/M\xFCll/");
  makeRawName("Kingpin/main/sound/M\xFCll/drip.wav");
  makeRawName("Kingpin/main/sound/bad\xFF");
  makeRawName("Kingpin/main/sound/both\xE9.wav");
  writeFile(u"Kingpin/main/sound/both\u00e9.wav"_qs, "x");

  const struct {
    QString path;
    QByteArray native;  // empty: nothing
    bool openedByText;
  } cases[] = {
      {u"Kingpin/main/sound/caf\u00e9.wav"_qs, sound + "/caf\xE9.wav", false},
      {u"kingpin/main/SOUND/CAF\u00c9.WAV"_qs, sound + "/caf\xE9.wav", false},
      {u"Kingpin/main/sound/m\u00fcll/DRIP.wav"_qs, sound + "/M\xFCll/drip.wav", false},
      {u"Kingpin/main/sound/BAD\u0178"_qs, sound + "/bad\xFF", false},
      {u"Kingpin/main/sound/bad\ufffd"_qs, {}, false},
      {u"Kingpin/main/sound/BOTH\u00c9.wav"_qs, sound + "/both\xC3\xA9.wav", true},
  };
  for (const auto& c : cases) {
    CaseInsensitivePaths paths;
    EXPECT_EQ(paths.isFile(path(c.path)), !c.native.isEmpty()) << c.path.toStdString();
    EXPECT_EQ(paths.resolveNative(path(c.path)), c.native) << c.path.toStdString();
    EXPECT_EQ(paths.resolve(path(c.path)).isEmpty(), !c.openedByText) << c.path.toStdString();
    CaseInsensitivePaths single;
    EXPECT_EQ(single.resolveNative(path(c.path)), c.native) << c.path.toStdString();
  }
  CaseInsensitivePaths paths;
  EXPECT_EQ(paths.nativeNameBelow(path("Kingpin"), u"/main/sound/Caf\u00e9.wav"_qs),
            "main/sound/caf\xE9.wav");
  EXPECT_EQ(paths.nativeNameBelow(path("Kingpin"), u"main/sound/M\u00dcLL/drip.wav"_qs),
            "main/sound/M\xFCll/drip.wav");
  EXPECT_EQ(paths.nativeNameBelow(path("Kingpin"), u"main/sound/../sound/drip.wav"_qs), "");
  EXPECT_EQ(paths.nativeNameBelow(path("Kingpin"), u"main/sound/gone.wav"_qs), "");
  EXPECT_EQ(paths.nativeNameBelow(path("Kingpin/main/sound/caf\u00e9.wav"), u"x"_qs), "");
  EXPECT_FALSE(paths.isDirectory(path(u"Kingpin/main/sound/caf\u00e9.wav"_qs)));
  EXPECT_TRUE(paths.isDirectory(path(u"Kingpin/main/sound/M\u00fcll"_qs)));

  // Such a file is sized by the bytes that were found, where its name as text finds nothing.
  const QByteArray found = sound + "/caf\xE9.wav";
  QFile bytes;
  ASSERT_TRUE(bytes.open(std::fopen(found.constData(), "wb"), QIODevice::WriteOnly,
                         QFileDevice::AutoCloseHandle));
  bytes.write("12345");
  bytes.close();
  EXPECT_EQ(fileSize(found.toStdString()), std::optional<std::uint64_t>(5));
  EXPECT_FALSE(QFileInfo(QString::fromUtf8(found)).exists());
  EXPECT_EQ(fileSize((sound + "/gone.wav").toStdString()), std::nullopt);
}

// To Windows a name may begin with U+FEFF like any other character: on disk
// "\uFEFFmark.tga" is not mark.tga, which a map names and the game would look for in vain, and
// it is found by its own spelling.
TEST_F(NativePathTest, ANameThatBeginsWithAByteOrderMarkKeepsIt) {
  QDir().mkpath(path("Kingpin/main"));
  makeRawName("Kingpin/main/\xEF\xBB\xBFmark.tga", "x");
  const struct {
    QString path;
    QString found;  // empty: nothing
  } cases[] = {
      {u"Kingpin/main/mark.tga"_qs, {}},
      {u"Kingpin/main/MARK.tga"_qs, {}},
      {u"Kingpin/main/\uFEFFMARK.tga"_qs, u"Kingpin/main/\uFEFFmark.tga"_qs},
  };
  for (const auto& c : cases) {
    CaseInsensitivePaths paths;
    const QString expected = c.found.isEmpty() ? QString() : path(c.found);
    EXPECT_EQ(paths.resolve(path(c.path)), expected) << c.path.toStdString();
    EXPECT_EQ(paths.isFile(path(c.path)), !c.found.isEmpty()) << c.path.toStdString();
  }
}

// The path with step after it count times.
QString withSteps(QString path, const char* step, int count) {
  for (int i = 0; i < count; ++i) {
    path += QLatin1String(step);
  }
  return path;
}

// A path of many names that lead nowhere (a map names a texture as long as its line) ends at
// its first missing folder, however deep it goes.
TEST_F(NativePathTest, AVeryDeepPathThatLeadsNowhereIsNotFound) {
  writeFile("Kingpin/main/x.tga", "x");
  const QString deep = withSteps(path("Kingpin/main"), "/a", 100000);
  CaseInsensitivePaths paths;
  EXPECT_FALSE(paths.isFile(deep + "/x.tga"));
  EXPECT_EQ(paths.resolve(deep + "/x.tga"), QString());
  EXPECT_EQ(paths.resolve(deep + "/../x.tga"), QString());
  EXPECT_EQ(paths.resolve(path("KINGPIN/Main/a/../X.tga")), QString());
  EXPECT_EQ(paths.resolve(path("KINGPIN/Main/X.tga")), path("Kingpin/main/x.tga"));
}

// A path that stays in its folder through many "." (longer than the system takes in one call) is
// followed one name at a time, each "." after the first without asking the system again.
TEST_F(NativePathTest, AVeryLongPathThatStaysInItsFolderFindsItsFile) {
  writeFile("Kingpin/main/pics/x.pcx", "x");
  const QString dots = withSteps(path("Kingpin/main/pics"), "/.", 300000);
  CaseInsensitivePaths paths;
  const QString found = paths.resolve(dots + "/X.pcx");
  EXPECT_TRUE(found.endsWith("/x.pcx"));
  EXPECT_EQ(QFileInfo(found).canonicalFilePath(), path("Kingpin/main/pics/x.pcx"));
  EXPECT_TRUE(paths.isFile(dots + "/x.pcx"));
}

}  // namespace
}  // namespace ostrune
