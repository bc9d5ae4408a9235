// The check of an archive's maps: which maps it finds, what each needs and where that was found,
// on archives built here.
#include <gtest/gtest.h>

#include <QBuffer>

#include "BspBuilder.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "analysis/ArchiveCheck.h"
#include "formats/FormatError.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

using test::BspBuilder;
using test::ZipBuilder;

// A compiled map with a sky, two textures and two sounds.
QByteArray cityMap() {
  return BspBuilder()
      .entities(
          "{\n\"classname\" \"worldspawn\"\n\"sky\" \"night\"\n}\n"
          "{\n\"noise\" \"world/drip\"\n}\n{\n\"noise\" \"world/city.wav\"\n}\n")
      .texture("walls/brick1")
      .texture("walls/stock1")
      .build();
}

// The six images of the sky "night" (without the optional reflection image) in folder.
ZipBuilder& addNightSky(ZipBuilder& zip, const QByteArray& folder) {
  for (const char* suffix : {"bk", "dn", "ft", "lf", "rt", "up"}) {
    zip.add(folder + "night" + suffix + ".tga", "sky");
  }
  return zip;
}

const char* kindText(MapFileKind kind) {
  switch (kind) {
    case MapFileKind::CompiledMap:
      return "map";
    case MapFileKind::Sky:
      return "sky";
    case MapFileKind::Texture:
      return "texture";
    case MapFileKind::Sound:
      return "sound";
  }
  return "?";
}

const char* whereText(FoundIn where) {
  switch (where) {
    case FoundIn::Archive:
      return "archive";
    case FoundIn::Stock:
      return "stock";
    case FoundIn::Missing:
      return "missing";
  }
  return "?";
}

class ArchiveCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.StockTextures.assign({"WALLS/stock1.tga"});
    state.StockSounds.assign({"world/city.wav"});
    state.StockSkies.assign({"cp"});
  }

  ArchiveCheck check(const QByteArray& archive) {
    QByteArray bytes = archive;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    return CheckArchive(device, state, options);
  }

  // Each map's files as "map: path kind where", and its problems as "map: problem".
  static QStringList lines(const ArchiveCheck& check) {
    QStringList lines;
    for (const CheckedMap& map : check.maps) {
      for (const CheckedFile& file : map.files) {
        lines.append(QStringLiteral("%1: %2 %3 %4")
                         .arg(map.name, file.path, kindText(file.kind), whereText(file.where)));
      }
      lines += map.problems;
    }
    return lines;
  }
  // The same for the files missing alone.
  static QStringList missing(const ArchiveCheck& check) {
    return lines(check).filter(QStringLiteral(" missing"));
  }

  SharedState state;
  ScanOptions options;
};

TEST_F(ArchiveCheckTest, ACompleteArchiveLacksNothing) {
  ZipBuilder zip;
  zip.add("main/maps/city1.bsp", cityMap())
      .add("main/textures/walls/brick1.tga", "tex")
      .add("main/sound/world/drip.wav", "wav")
      .folder("main/textures/");
  const ArchiveCheck result = check(addNightSky(zip, "main/env/").build());
  EXPECT_EQ(lines(result),
            (QStringList{
                "main/maps/city1.bsp: main/env/nightbk.tga sky archive",
                "main/maps/city1.bsp: main/env/nightdn.tga sky archive",
                "main/maps/city1.bsp: main/env/nightft.tga sky archive",
                "main/maps/city1.bsp: main/env/nightlf.tga sky archive",
                "main/maps/city1.bsp: main/env/nightrt.tga sky archive",
                "main/maps/city1.bsp: main/env/nightup.tga sky archive",
                "main/maps/city1.bsp: main/textures/walls/brick1.tga texture archive",
                "main/maps/city1.bsp: main/textures/walls/stock1.tga texture stock",
                "main/maps/city1.bsp: main/sound/world/city.wav sound stock",
                "main/maps/city1.bsp: main/sound/world/drip.wav sound archive",
            }));
  EXPECT_TRUE(result.refused.empty());
  EXPECT_EQ(result.files.size(), 10u);
}

// The reflection image is one a sky may leave out; the stock game is not known to ship one
// either.
TEST_F(ArchiveCheckTest, ASkysReflectionImageCountsOnlyWhenTheArchiveHoldsIt) {
  ZipBuilder zip;
  zip.add("maps/city1.bsp", cityMap()).add("env/nightwinrefl.tga", "sky");
  EXPECT_EQ(lines(check(zip.build())).filter("winrefl"),
            QStringList{"maps/city1.bsp: main/env/nightwinrefl.tga sky archive"});

  const QByteArray stockSky =
      BspBuilder().entities("{\n\"sky\" \"CP\"\n}\n").build();  // in skys.txt as "cp"
  EXPECT_EQ(lines(check(ZipBuilder().add("maps/city2.bsp", stockSky).build())),
            (QStringList{
                "maps/city2.bsp: main/env/CPbk.tga sky stock",
                "maps/city2.bsp: main/env/CPdn.tga sky stock",
                "maps/city2.bsp: main/env/CPft.tga sky stock",
                "maps/city2.bsp: main/env/CPlf.tga sky stock",
                "maps/city2.bsp: main/env/CPrt.tga sky stock",
                "maps/city2.bsp: main/env/CPup.tga sky stock",
            }));
}

// What a map needs is looked for below the folder that holds its "maps/", as the installer
// will write it into the game's folder: the name taken apart at "/" and "\", letter case
// ignored.
TEST_F(ArchiveCheckTest, FilesAreFoundBelowTheMapsFolderAsTheGameFindsThem) {
  ZipBuilder zip;
  zip.add("MAPS\\City1.BSP", cityMap())
      .add("Textures\\WALLS\\Brick1.TGA", "tex")
      .add("./sound//World/DRIP.wav", "wav")
      .add("main/env/nightbk.tga", "beside, not below");
  addNightSky(zip, "ENV/");
  EXPECT_EQ(missing(check(zip.build())), QStringList{});

  // Files of the game's folder beside a map that stands in "maps/" without "main/" would land in
  // main/main/ on the disk.
  ZipBuilder beside;
  beside.add("maps/city1.bsp", cityMap())
      .add("main/textures/walls/brick1.tga", "tex")
      .add("main/sound/world/drip.wav", "wav");
  addNightSky(beside, "main/env/");
  EXPECT_EQ(missing(check(beside.build())).size(), 8);
}

// The game opens what a map names through Windows, which takes the name apart at "/" and "\",
// passes over empty names and ".", steps back at "..", and drops the trailing dots and blanks of
// each name: the files that pack finds on disk and stores so are found in the archive so too.
TEST_F(ArchiveCheckTest, FilesAreFoundByTheirNamesAsWindowsTakesThemApart) {
  const QByteArray map = BspBuilder()
                             .entities("{\n\"noise\" \"world/drip.wav \"\n}\n")
                             .texture("walls./brick1")
                             .texture("walls//brick2")
                             .texture("./walls/./brick3")
                             .texture("walls\\brick4")
                             .texture("other/../walls/brick5")
                             .texture("../brick6")
                             .texture("../../brick7")
                             .build();
  ZipBuilder zip;
  zip.add("maps/m.bsp", map).add("sound/world/drip.wav", "wav").add("brick7.tga", "beside");
  for (const char* name : {"brick1", "brick2", "brick3", "brick4", "brick5"}) {
    zip.add(QByteArray("textures/walls/") + name + ".tga", "tex");
  }
  zip.add("brick6.tga", "tex");
  // brick7 would lie beside the game's main folder, where no file of the archive goes.
  EXPECT_EQ(missing(check(zip.build())),
            QStringList{"maps/m.bsp: main/textures/../../brick7.tga texture missing"});
}

// Names in the archive arrive decoded, as UTF-8 with the flag or as code page 437 without it;
// names in the map as UTF-8 or Windows-1252. Each letter counts without its case.
TEST_F(ArchiveCheckTest, NamesBeyondAsciiAreMatchedWithoutRegardToCase) {
  const QByteArray map = BspBuilder()
                             .texture("w\xC3\xA4nde/ziegel")  // UTF-8 "wände"
                             .texture("m\xFC\x65ll/rost")     // Windows-1252 "müell"
                             .texture("stra\xC3\x9F\x65/pflaster")
                             .build();
  ZipBuilder zip;
  zip.add("maps/m.bsp", map)
      .add({.name = "textures/W\xC3\x84NDE/Ziegel.tga", .data = "a", .flags = 0x0800})
      .add({.name = "textures/M\x9A\x45LL/rost.tga", .data = "b"})  // code page 437 "MÜELL"
      .add({.name = "textures/STRASSE/pflaster.tga", .data = "c", .flags = 0x0800});
  // Simple case folding keeps ß as it is: "STRASSE" is another name, as it is to Windows.
  EXPECT_EQ(missing(check(zip.build())),
            QStringList{"maps/m.bsp: main/textures/stra\u00DFe/pflaster.tga texture missing"});
}

// A name that begins with U+FEFF is installed under it: the game's files are not found there.
TEST_F(ArchiveCheckTest, ANameThatBeginsWithAByteOrderMarkIsAnotherName) {
  const QByteArray map = BspBuilder().texture("walls/brick1").build();
  ZipBuilder zip;
  zip.add("maps/m.bsp", map)
      .add({.name = "textures/walls/\xEF\xBB\xBF"
                    "brick1.tga",
            .data = "a",
            .flags = 0x0800})
      .add({.name = "\xEF\xBB\xBF"
                    "maps/n.bsp",
            .data = map,
            .flags = 0x0800});
  const ArchiveCheck result = check(zip.build());
  ASSERT_EQ(result.maps.size(), 1u);
  EXPECT_EQ(missing(result),
            QStringList{"maps/m.bsp: main/textures/walls/brick1.tga texture missing"});
}

TEST_F(ArchiveCheckTest, ChecksWhatTheOptionsAskFor) {
  options.sky = false;
  options.sounds = false;
  EXPECT_EQ(lines(check(ZipBuilder().add("maps/city1.bsp", cityMap()).build())),
            (QStringList{
                "maps/city1.bsp: main/textures/walls/brick1.tga texture missing",
                "maps/city1.bsp: main/textures/walls/stock1.tga texture stock",
            }));
  options.textures = false;
  EXPECT_EQ(lines(check(ZipBuilder().add("maps/city1.bsp", cityMap()).build())), QStringList{});
}

// The game plays compiled maps only; a map source also names each of its textures once, and a
// sound with and without ".wav" is one file.
TEST_F(ArchiveCheckTest, AMapSourceNeedsItsCompiledMap) {
  const QByteArray source =
      "{\n\"classname\" \"worldspawn\"\n{\n"
      "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) walls/brick1 0 0 0 1 1\n"
      "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) WALLS/Brick1 0 0 0 1 1\n}\n}\n"
      "{\n\"noise\" \"world/drip\"\n}\n{\n\"noise\" \"world/drip.wav\"\n}\n";
  ZipBuilder zip;
  zip.add("maps/sub/city1.MAP", source).add("textures/walls/brick1.tga", "tex");
  EXPECT_EQ(lines(check(zip.build())),
            (QStringList{
                "maps/sub/city1.MAP: main/maps/sub/city1.bsp map missing",
                "maps/sub/city1.MAP: main/textures/walls/brick1.tga texture archive",
                "maps/sub/city1.MAP: main/sound/world/drip.wav sound missing",
            }));

  zip.add("maps/sub/city1.bsp", BspBuilder().texture("walls/brick1").build());
  const ArchiveCheck both = check(zip.build());
  ASSERT_EQ(both.maps.size(), 2u);
  EXPECT_EQ(lines(both).filter("main/maps/"),
            QStringList{"maps/sub/city1.MAP: main/maps/sub/city1.bsp map archive"});

  options.bsp = false;
  EXPECT_EQ(lines(check(ZipBuilder().add("maps/city1.map", source).build())).filter("main/maps/"),
            QStringList{});
}

// Only .bsp and .map files under maps/ or main/maps/ are maps.
TEST_F(ArchiveCheckTest, FindsTheMapsWhereTheGameLoadsThem) {
  const QByteArray map = BspBuilder().build();
  ZipBuilder zip;
  zip.add("maps/a.bsp", map)
      .add("Main/Maps/b.Bsp", map)
      .add("main/maps/c.map", "")
      .add("other/maps/d.bsp", map)
      .add("main/e.bsp", map)
      .add("maps/f.bsp.txt", map)
      .folder("maps/g.bsp/");
  const ArchiveCheck result = check(zip.build());
  QStringList names;
  for (const CheckedMap& found : result.maps) {
    names.append(found.name);
  }
  EXPECT_EQ(names, (QStringList{"maps/a.bsp", "Main/Maps/b.Bsp", "main/maps/c.map"}));
}

// The installer's rule: what it would refuse to write is no file of the archive, and a map under
// such a name is not read.
TEST_F(ArchiveCheckTest, NamesTheInstallerRefusesAreNoFilesOfTheArchive) {
  ZipBuilder zip;
  zip.add("maps/city1.bsp", cityMap())
      .add("../main/textures/walls/brick1.tga", "tex")
      .add("textures/../../sound/world/drip.wav", "wav")
      .add("maps/con.bsp", cityMap())
      .add("/etc/passwd", "x")
      .add("C:\\autoexec.bat", "x")
      .add("env/nightbk.tga.", "x");
  const ArchiveCheck result = check(zip.build());
  ASSERT_EQ(result.maps.size(), 1u);
  EXPECT_EQ(missing(result).filter("brick1").size(), 1);
  EXPECT_EQ(missing(result).filter("drip").size(), 1);
  EXPECT_EQ(missing(result).filter("nightbk").size(), 1);
  std::vector<std::pair<QString, QString>> refused;
  for (const RefusedEntry& entry : result.refused) {
    refused.emplace_back(entry.name, entry.reason);
  }
  const QString climbs = QStringLiteral("it climbs out of the folder with \"..\"");
  EXPECT_EQ(refused, (std::vector<std::pair<QString, QString>>{
                         {"../main/textures/walls/brick1.tga", climbs},
                         {"textures/../../sound/world/drip.wav", climbs},
                         {"maps/con.bsp", "it is the name of a Windows device"},
                         {"/etc/passwd", "it is an absolute path"},
                         {"C:\\autoexec.bat", "it names a drive"},
                         {"env/nightbk.tga.",
                          "a part of it ends in a dot or a space, which Windows does not allow"},
                     }));
}

// A map that cannot be read is named with the reason, and the others are still checked.
TEST_F(ArchiveCheckTest, AMapThatCannotBeReadIsNamedWithTheReason) {
  ZipBuilder zip;
  zip.add("maps/bad.bsp", BspBuilder().magic("IBSQ").build())
      .add({.name = "maps/damaged.bsp", .data = cityMap(), .crc = 1234})
      .add("maps/big.bsp", cityMap())
      .add({.name = "maps/shrunk.bsp", .data = cityMap(), .method = 0})
      .add("maps/city1.bsp", cityMap());
  QByteArray archive = zip.build();
  // The directory claims sizes that the data does not hold: 64 MB and one byte, which is not
  // inflated at all, and one byte less than stored.
  ZipBuilder::setLe32(archive, zip.centralHeaderOffset(2) + 24, 64 * 1024 * 1024 + 1);
  ZipBuilder::setLe32(archive, zip.centralHeaderOffset(3) + 24,
                      std::uint32_t(cityMap().size() - 1));
  const ArchiveCheck result = check(archive);
  ASSERT_EQ(result.maps.size(), 5u);
  EXPECT_EQ(result.maps[0].problems, QStringList{"maps/bad.bsp: Invalid BSP file."});
  EXPECT_EQ(result.maps[1].problems,
            QStringList{"maps/damaged.bsp: its data is damaged (the CRC does not match)"});
  EXPECT_EQ(result.maps[2].problems, QStringList{"maps/big.bsp: it is larger than 64 MB"});
  EXPECT_EQ(result.maps[3].problems,
            QStringList{"maps/shrunk.bsp: its data is damaged (its sizes differ)"});
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(result.maps[i].files.empty()) << i;
  }
  EXPECT_TRUE(result.maps[4].problems.isEmpty());
  EXPECT_EQ(result.maps[4].files.size(), 10u);
}

// Each file once in the list of all, the first map's, however many maps need it.
TEST_F(ArchiveCheckTest, EveryNeededFileIsListedOnce) {
  ZipBuilder zip;
  zip.add("maps/a.bsp", cityMap())
      .add("maps/b.bsp", BspBuilder().texture("WALLS/brick1").texture("walls/other").build());
  const ArchiveCheck result = check(zip.build());
  QStringList all;
  for (const NeededFile& needed : result.files) {
    all.append(needed.file.path + " " + result.maps.at(size_t(needed.map)).name);
  }
  EXPECT_EQ(all.filter("textures/"), (QStringList{"main/textures/walls/brick1.tga maps/a.bsp",
                                                  "main/textures/walls/stock1.tga maps/a.bsp",
                                                  "main/textures/walls/other.tga maps/b.bsp"}));
  EXPECT_EQ(missing(result).filter("brick1", Qt::CaseInsensitive).size(), 2);  // once per map
}

TEST_F(ArchiveCheckTest, WhatHoldsNoArchiveThatCanBeReadIsRefused) {
  const ZipBuilder zip = ZipBuilder().add("maps/a.bsp", cityMap());
  QByteArray damaged = zip.build();
  damaged[zip.directoryOffset()] = 'X';
  const struct {
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"", "the archive is missing"},
      {QByteArray(4096, 'x'), "the archive's end record is missing"},
      {damaged, "the archive's directory is damaged"},
  };
  for (const auto& c : cases) {
    try {
      check(c.bytes);
      ADD_FAILURE() << c.reason;
    } catch (const formats::FormatError& failure) {
      EXPECT_STREQ(failure.what(), c.reason);
    }
  }
}

}  // namespace
}  // namespace ostrune
