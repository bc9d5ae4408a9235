#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "PakBuilder.h"
#include "TestSupport.h"
#include "analysis/StockListGenerator.h"
#include "base/UserError.h"

namespace ostrune {
namespace {

using test::PakBuilder;

class StockListGeneratorTest : public test::TempDirTest {
 protected:
  // The message of the UserError that reading the installation throws; empty when none.
  QString readFailure(const QString& installDir) {
    StockListGenerator generator(installDir);
    try {
      generator.read();
    } catch (const UserError& failure) {
      EXPECT_TRUE(generator.sounds().isEmpty() && generator.pakFiles().isEmpty());
      return failure.message();
    }
    return {};
  }
};

TEST_F(StockListGeneratorTest, WritesTheNamesOfPaksAndLooseFilesOnceEach) {
  // The folders and paks in other letter case than the game names them; pak2 comes before
  // pak10, so its spelling of a name that both hold is the one kept.
  writeFile("game/Main/Pak0.PAK", PakBuilder()
                                      .add("env/cpbk.tga")
                                      .add("env/cprt.tga")
                                      .add("env/HLbk.tga")
                                      .add("env/nobackrt.tga")  // no bk image: no sky
                                      .add("env/bk.tga")        // an empty name: no sky
                                      .add("sound/world/city.wav")
                                      .add("sound/actors/player/male/fry.wav")
                                      .add("textures/bricks/brick1.tga")
                                      .add("textures/Wood/plank.tga")
                                      .add("maps/city1.bsp")
                                      .add("pics/conback.pcx")
                                      .build());
  writeFile("game/Main/pak2.pak", PakBuilder()
                                      .add("ENV/hlBK.TGA")
                                      .add("Sound/World/City.wav")
                                      .add("sound/misc/w_pkup.wav")
                                      .add("TEXTURES/bricks/BRICK1.TGA")
                                      .add("textures/Order/first.tga")
                                      .add("textures/stra\xc3\x9f"
                                           "e/\xc3\x9f.tga")
                                      .build());
  writeFile("game/Main/PAK10.pak", PakBuilder().add("textures/ORDER/FIRST.tga").build());
  writeFile("game/Main/pakx.pak", "not a pak, and not one the game loads");
  writeFile("game/Main/Sound/World/city.WAV", "");
  writeFile("game/Main/Sound/World/new.wav", "");
  writeFile("game/Main/Sound/loose.wav", "");
  writeFile("game/Main/env/loosebk.tga", "");
  writeFile("game/Main/Textures/Loose/wall.tga", "");
  writeFile("game/Main/maps/mine.bsp", "");

  StockListGenerator generator(path("game"), StockListGenerator::LooseFiles::Counted);
  generator.read();
  EXPECT_EQ(generator.pakFiles(),
            (QStringList{path("game/Main/Pak0.PAK"), path("game/Main/pak2.pak"),
                         path("game/Main/PAK10.pak")}));
  EXPECT_EQ(generator.looseFilesLeftOut(), 0);
  generator.write(path("lists"));  // a missing output folder is made

  EXPECT_EQ(readFile(path("lists/skys.txt")), "cp\r\nHL\r\nloose\r\n");
  EXPECT_EQ(readFile(path("lists/sounds.txt")),
            "actors/player/male/fry.wav\r\n"
            "loose.wav\r\n"
            "misc/w_pkup.wav\r\n"
            "world/city.wav\r\n"
            "World/new.wav\r\n");
  EXPECT_EQ(readFile(path("lists/textures.txt")),
            "bricks/brick1.tga\r\n"
            "Loose/wall.tga\r\n"
            "Order/first.tga\r\n"
            "stra\xc3\x9f"
            "e/\xc3\x9f.tga\r\n"
            "Wood/plank.tga\r\n");
}

// Without LooseFiles::Counted only the paks give names; the loose files that would have given a
// name no pak gives are counted.
TEST_F(StockListGeneratorTest, LooseFilesAreLeftOutAndCountedUnlessTheyCount) {
  writeFile("game/main/pak0.pak", PakBuilder().add("sound/world/city.wav").build());
  writeFile("game/main/sound/World/City.wav", "");  // the pak's name in other letter case
  writeFile("game/main/sound/mine.wav", "");
  writeFile("game/main/env/minebk.tga", "");
  writeFile("game/main/env/minert.tga", "");  // no name of its own
  writeFile("game/main/textures/mine/wall.tga", "");
  StockListGenerator generator(path("game"));
  generator.read();
  EXPECT_EQ(generator.sounds().items(), QStringList{"world/city.wav"});
  EXPECT_TRUE(generator.skies().isEmpty());
  EXPECT_TRUE(generator.textures().isEmpty());
  EXPECT_EQ(generator.looseFilesLeftOut(), 3);
}

// Paks made on Windows hold their names in Windows-1252: they are decoded name by name, meet
// their UTF-8 spelling, and the lists are written in UTF-8.
TEST_F(StockListGeneratorTest, PakNamesInWindows1252AreWrittenInUtf8) {
  writeFile("game/main/pak0.pak", PakBuilder()
                                      .add("textures/walls/caf\xE9.tga")
                                      .add("textures/walls/caf\xE8.tga")
                                      .add("textures/walls/CAF\xC3\x89.tga")  // the first again
                                      .add("env/\xE9t\xE9"
                                           "bk.tga")
                                      .add("sound/\x80.wav")
                                      .build());
  StockListGenerator generator(path("game"));
  generator.read();
  generator.write(path("out"));
  EXPECT_EQ(readFile(path("out/skys.txt")), "\xC3\xA9t\xC3\xA9\r\n");
  EXPECT_EQ(readFile(path("out/sounds.txt")), "\xE2\x82\xAC.wav\r\n");
  EXPECT_EQ(readFile(path("out/textures.txt")),
            "walls/caf\xC3\xA9.tga\r\nwalls/caf\xC3\xA8.tga\r\n");
}

TEST_F(StockListGeneratorTest, ASkyIsListedByItsBackImageOnly) {
  struct Case {
    const char* entry;
    QStringList skies;
  } cases[] = {
      {"env/citybk.tga", {"city"}},
      {"env/CITYBK.TGA", {"CITY"}},
      {"env/sub/nightbk.tga", {"sub/night"}},  // whatever stands between env/ and bk.tga
      {"env/cityrt.tga", {}},
      {"env/citybk.pcx", {}},
      {"env/bk.tga", {}},
      {"envs/citybk.tga", {}},
      {"textures/env/citybk.tga", {}},
  };
  for (const Case& c : cases) {
    QDir(path("game")).removeRecursively();
    writeFile("game/main/pak0.pak", PakBuilder().add(c.entry).build());
    StockListGenerator generator(path("game"));
    generator.read();
    EXPECT_EQ(generator.skies().items(), c.skies) << c.entry;
  }
}

// A list holds one name a line: a name with a line break in it (a damaged or made-up pak
// directory, a loose file's name on Linux) would become two lines, that is two names the
// installation does not have, such as a mapper's own texture. No name of the game holds one.
TEST_F(StockListGeneratorTest, ANameHoldingALineBreakIsNotListed) {
  writeFile("game/main/pak0.pak", PakBuilder()
                                      .add("textures/a\r\nmymap/wall.tga")
                                      .add("textures/b\nmymap/floor.tga")
                                      .add("sound/c\rmymap/drip.wav")
                                      .add("env/d\nmyskybk.tga")
                                      .add("textures/walls/brick.tga")
                                      .build());
  StockListGenerator generator(path("game"));
  generator.read();
  generator.write(path("out"));
  EXPECT_EQ(readFile(path("out/skys.txt")), "");
  EXPECT_EQ(readFile(path("out/sounds.txt")), "");
  EXPECT_EQ(readFile(path("out/textures.txt")), "walls/brick.tga\r\n");
}

TEST_F(StockListGeneratorTest, LinkedFoldersAreWalkedWithoutLoopingForever) {
  writeFile("game/main/textures/a/wall.tga", "");
  writeFile("elsewhere/floor.tga", "");
  ASSERT_TRUE(QFile::link(path("game/main/textures"), path("game/main/textures/a/loop")));
  ASSERT_TRUE(QFile::link(path("elsewhere"), path("game/main/textures/b")));
  StockListGenerator generator(path("game"), StockListGenerator::LooseFiles::Counted);
  generator.read();
  EXPECT_EQ(generator.textures().items(), (QStringList{"a/wall.tga", "b/floor.tga"}));
  EXPECT_TRUE(generator.pakFiles().isEmpty());
}

TEST_F(StockListGeneratorTest, AnInstallationThatCannotBeReadIsNamed) {
  struct Case {
    const char* what;
    std::function<void()> make;
    QString install;
    QString failure;
  };
  const QString game = path("game");
  const QString pak1 = path("game/main/pak1.pak");
  const Case cases[] = {
      {"no such directory", [] {}, game, "Cannot open directory " + game},
      {"a file, not a directory", [&] { writeFile("game", "x"); }, game,
       "Cannot open directory " + game},
      {"no folder main", [&] { writeFile("game/maps/x.bsp", ""); }, game,
       "Cannot find folder main in " + game},
      {"a damaged pak after a good one",
       [&] {
         writeFile("game/main/pak0.pak", PakBuilder().add("sound/a.wav").build());
         writeFile("game/main/pak1.pak", QByteArray("PACK\x0c\0\0\0\x40\0\0\0", 12));
       },
       game,
       "Damaged pak file " + pak1 +
           ": the directory (offset 12, length 64) reaches past the end of the file (12 bytes)"},
  };
  for (const Case& c : cases) {
    QFile::remove(game);
    QDir(game).removeRecursively();
    c.make();
    EXPECT_EQ(readFailure(c.install), c.failure) << c.what;
  }
}

TEST_F(StockListGeneratorTest, AFailedWriteLeavesTheOldListsWhole) {
  writeFile("game/main/pak0.pak", PakBuilder().add("env/cpbk.tga").add("sound/a.wav").build());
  StockListGenerator generator(path("game"));
  generator.read();

  struct Case {
    const char* what;
    QString outDir;
    QString failure;
  };
  writeFile("blocked", "a file where the folder should be");
  writeFile("out/skys.txt", "old skies\r\n");
  writeFile("out/textures.txt", "old textures\r\n");
  QDir().mkpath(path("out/sounds.txt"));  // the second file cannot be written
  const Case cases[] = {
      {"the folder cannot be made", path("blocked/lists"),
       "Cannot create directory " + path("blocked/lists") + ": " + path("blocked") +
           " is not a folder"},
      {"its parent is missing", path("none/lists"),
       "Cannot create directory " + path("none/lists") + ": the folder " + path("none") +
           " does not exist"},
      {"one file cannot be written", path("out"), "Cannot create file " + path("out/sounds.txt")},
  };
  for (const Case& c : cases) {
    try {
      generator.write(c.outDir);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const UserError& failure) {
      EXPECT_EQ(failure.message(), c.failure) << c.what;
    }
  }
  EXPECT_EQ(readFile(path("out/skys.txt")), "old skies\r\n");
  EXPECT_EQ(readFile(path("out/textures.txt")), "old textures\r\n");
  EXPECT_EQ(QDir(path("out")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"skys.txt", "textures.txt"}));  // no temporary file left behind
}

// The disk reports a failure at the sync of the last list: no list is replaced. A rename that
// fails after the first one leaves a mixed set, and the message says which lists are which.
TEST_F(StockListGeneratorTest, AFailedSyncOrRenameIsReportedWithTheListsItLeft) {
  writeFile("game/main/pak0.pak", PakBuilder().add("env/cpbk.tga").add("sound/a.wav").build());
  StockListGenerator generator(path("game"));
  generator.read();
  const QStringList names = {"skys.txt", "sounds.txt", "textures.txt"};
  const QString out = path("out");
  int calls = 0;
  // The message of the write with these steps, after old lists were put in place.
  const auto failureWith = [&](const WriteSteps& steps) {
    for (const QString& name : names) {
      writeFile("out/" + name, "old\r\n");
    }
    calls = 0;
    try {
      generator.write(out, steps);
    } catch (const UserError& failure) {
      return failure.message();
    }
    return QStringLiteral("no failure");
  };
  const auto contents = [&] {
    QStringList texts;
    for (const QString& name : names) {
      texts.append(readFile(path("out/" + name)));
    }
    return texts;
  };

  WriteSteps lastSyncFails;
  lastSyncFails.sync = [&calls](QFileDevice& file) { return ++calls != 3 && syncToDisk(file); };
  EXPECT_EQ(failureWith(lastSyncFails), "Cannot create file " + path("out/textures.txt"));
  EXPECT_EQ(contents(), (QStringList{"old\r\n", "old\r\n", "old\r\n"}));

  struct Case {
    int failingRename;  // counted from 1
    QString message;
    QStringList contents;
  } cases[] = {
      {1, "Cannot create file " + path("out/skys.txt"), {"old\r\n", "old\r\n", "old\r\n"}},
      {2,
       "Cannot create file " + path("out/sounds.txt") +
           " (replaced: skys.txt; kept as they were: sounds.txt, textures.txt)",
       {"cp\r\n", "old\r\n", "old\r\n"}},
      {3,
       "Cannot create file " + path("out/textures.txt") +
           " (replaced: skys.txt, sounds.txt; kept as they were: textures.txt)",
       {"cp\r\n", "a.wav\r\n", "old\r\n"}},
  };
  for (const Case& c : cases) {
    WriteSteps renameFails;
    renameFails.replace = [&calls, n = c.failingRename](const QString& from, const QString& to) {
      return ++calls != n && renameOver(from, to);
    };
    EXPECT_EQ(failureWith(renameFails), c.message);
    EXPECT_EQ(contents(), c.contents) << c.failingRename;
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), names);  // no temporary left
  }
}

}  // namespace
}  // namespace ostrune
