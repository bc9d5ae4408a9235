#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "BspBuilder.h"
#include "RecordingDialogs.h"
#include "RecordingProgress.h"
#include "TestSupport.h"
#include "analysis/ScanMaps.h"
#include "analysis/StockLists.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

// A map source naming a sky, textures and sounds.
QByteArray mapSource(const QByteArray& sky, const QList<QByteArray>& textures,
                     const QList<QByteArray>& noises) {
  QByteArray text = "{\n\"classname\" \"worldspawn\"\n";
  if (!sky.isNull()) {
    text += "\"sky\" \"" + sky + "\"\n";
  }
  text += "{\n";
  for (const QByteArray& texture : textures) {
    text += "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) " + texture + " 0 0 0 1 1\n";
  }
  text += "}\n}\n";
  for (const QByteArray& noise : noises) {
    text += "{\n\"classname\" \"target_speaker\"\n\"noise\" \"" + noise + "\"\n}\n";
  }
  return text;
}

class ScanMapsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    state.DefaultMapDir = path("maps");
    QDir().mkpath(state.DefaultMapDir);
  }
  QString writeMap(const QString& name, const QByteArray& bytes) {
    return writeFile("maps/" + name, bytes);
  }
  QStringList scan(const QStringList& maps, const QStringList& includes = {}) {
    removed.clear();
    ScanMaps(state, maps, includes, options, dialogs, progress,
             [this](const QList<qsizetype>& missing) { removed = missing; });
    return state.PackageList.items();
  }

  SharedState state;
  ScanOptions options;
  test::RecordingDialogs dialogs;
  test::RecordingProgress progress;
  QList<qsizetype> removed;
};

TEST_F(ScanMapsTest, CollectsWhatTheGameDoesNotShip) {
  writeMap("city1.map",
           mapSource("night", {"walls/brick1", "bricks/stock1"},
                     {"world/Drip", "world/drip2.WAV", "misc/a.wavx", "", "world/city"}));
  state.StockTextures.assign({"BRICKS/stock1.tga"});
  state.StockSounds.assign({"world/city.wav"});
  state.StockSkies.assign({"cp"});
  EXPECT_EQ(scan({"city1.map"}), (QStringList{
                                     "/main/env/nightbk.tga",
                                     "/main/env/nightdn.tga",
                                     "/main/env/nightft.tga",
                                     "/main/env/nightlf.tga",
                                     "/main/env/nightrt.tga",
                                     "/main/env/nightup.tga",
                                     "/main/env/nightwinrefl.tga",
                                     "/main/maps/city1.bsp",
                                     "/main/sound/.wav",  // an empty noise value
                                     "/main/sound/misc/a.wavx",
                                     "/main/sound/world/Drip.wav",
                                     "/main/sound/world/drip2.WAV",
                                     "/main/textures/walls/brick1.tga",
                                 }));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ScanMapsTest, StockNamesInOtherLetterCaseAreLeftOut) {
  writeMap("city1.map", mapSource("Night", {"Walls/Brick1"}, {"World/City"}));
  state.StockSkies.assign({"NIGHT"});
  state.StockTextures.assign({"walls/brick1.TGA"});
  state.StockSounds.assign({"world/city.wav"});
  EXPECT_EQ(scan({"city1.map"}), QStringList{"/main/maps/city1.bsp"});
}

TEST_F(ScanMapsTest, TheIncludeBoxesAddEachMapsOwnFiles) {
  writeMap("city1.bsp", test::BspBuilder().texture("walls/brick1").build());
  writeMap("notes.txt", "not a map");
  options.map = true;
  options.fileId = true;
  options.textures = false;
  EXPECT_EQ(scan({"city1.bsp", "notes.txt"}),
            (QStringList{"/main/maps/city1.bsp", "/main/maps/city1.map", "/main/maps/notes.bsp",
                         "/main/maps/notes.map", "/main/txt/city1.txt", "/main/txt/notes.txt"}));
  options = ScanOptions{};
  options.bsp = false;
  options.sky = options.sounds = options.textures = false;
  EXPECT_EQ(scan({"city1.bsp"}), QStringList{});
}

TEST_F(ScanMapsTest, MapsAreReadEvenWhenNothingOfThemIsCollected) {
  writeMap("broken.bsp",
           "PAK0 not a bsp at all, but long enough to hold a whole header......"
           "................................................................."
           "..............................");
  options.sky = options.sounds = options.textures = false;
  EXPECT_EQ(scan({"broken.bsp"}), QStringList{"/main/maps/broken.bsp"});
  EXPECT_EQ(dialogs.texts(), QStringList{"Invalid BSP file."});
}

TEST_F(ScanMapsTest, FirstSpellingStaysAcrossMaps) {
  writeMap("a.map", mapSource("Night", {"Walls/Brick1"}, {}));
  writeMap("b.map", mapSource("night", {"walls/brick1"}, {}));
  const QStringList package = scan({"a.map", "b.map"});
  EXPECT_TRUE(package.contains("/main/env/Nightbk.tga"));
  EXPECT_TRUE(package.contains("/main/textures/Walls/Brick1.tga"));
  EXPECT_EQ(package.size(), 7 + 1 + 2);
}

// Textures are looked up and added as the reader meets them; the package holds what it would
// had each map's textures been gathered first: one spelling of each name, the first met, the
// stock list matched by the name as written, letter case ignored (a part with a trailing dot is
// another name), names beyond ASCII too.
TEST_F(ScanMapsTest, TexturesOfOneMapMeetAsTheEntriesDo) {
  writeMap("a.map", mapSource({}, {"Walls/A", "walls/a", "dir./x", "caf\xC3\xA9", "b"}, {}));
  writeMap("b.bsp", test::BspBuilder()
                        .texture("WALLS/A")
                        .texture("Dir/X")
                        .texture("B")
                        .texture("c")
                        .texture("Caf\xC9")
                        .build());
  state.StockTextures.assign({"dir/x.tga"});
  EXPECT_EQ(scan({"a.map", "b.bsp"}),
            (QStringList{"/main/maps/a.bsp", "/main/maps/b.bsp", "/main/textures/b.tga",
                         "/main/textures/c.tga", QStringLiteral("/main/textures/caf\u00e9.tga"),
                         "/main/textures/dir./x.tga", "/main/textures/Walls/A.tga"}));
}

// A map's sounds reach the package as from its sorted list of sounds: one spelling of each name,
// the first met, and where a name without ".wav" and one with it give the same entry, the one
// without it sorts first and gives the spelling; alike when a name without a fast key (beyond
// ASCII) is among them. A trailing dot makes another name.
TEST_F(ScanMapsTest, SoundsOfOneMapMeetAsTheirSortedListHasThem) {
  const struct {
    QList<QByteArray> noises;
    QStringList sounds;
  } cases[] = {
      {{"World/Drip.wav", "world/drip", "world/DRIP", "Misc/a.wav", "misc/A", "x"},
       {"/main/sound/misc/A.wav", "/main/sound/world/drip.wav", "/main/sound/x.wav"}},
      {{"Foo.wav", "foo", "FOO.", "bar.", "Bar"},
       {"/main/sound/bar..wav", "/main/sound/Bar.wav", "/main/sound/FOO..wav",
        "/main/sound/foo.wav"}},
      {{"Foo.wav", "foo", "Caf\xC3\xA9", "caf\xC3\xA9.WAV"},
       {QStringLiteral("/main/sound/Caf\u00e9.wav"), "/main/sound/foo.wav"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noises.join(' ').toStdString());
    QByteArray entities;
    for (const QByteArray& noise : c.noises) {
      entities += "{\n\"noise\" \"" + noise + "\"\n}\n";
    }
    writeMap("a.bsp", test::BspBuilder().entities(entities).build());
    EXPECT_EQ(scan({"a.bsp"}), QStringList{"/main/maps/a.bsp"} + c.sounds);
  }
}

// Maps made on Windows hold their names in Windows-1252, newer tools write UTF-8: each name is
// decoded on its own, so the two spellings of one name meet and different names stay apart.
TEST_F(ScanMapsTest, NamesInEitherEncodingKeepTheirOwnLetters) {
  writeMap("cafe.bsp", test::BspBuilder()
                           .texture("walls/caf\xE9")
                           .texture("walls/caf\xE8")
                           .texture("walls/stra\xDF"
                                    "e")
                           .entities("{\n\"sky\" \"n\xE4"
                                     "cht\"\n\"noise\" \"m\xFC"
                                     "ll\"\n}\n")
                           .build());
  writeFile("app/skys.txt",
            "n\xC3\xA4"
            "cht\r\n");
  writeFile("app/sounds.txt",
            "m\xFC"
            "ll.wav\r\n");
  writeFile("app/textures.txt",
            "walls/STRA\xC3\x9F"
            "E.tga\r\n");
  state.AppDir = path("app");
  LoadStockLists(state, dialogs);
  EXPECT_EQ(scan({"cafe.bsp"}),
            (QStringList{"/main/maps/cafe.bsp", u"/main/textures/walls/caf\u00E9.tga"_qs,
                         u"/main/textures/walls/caf\u00E8.tga"_qs}));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ScanMapsTest, MissingMapsAreReportedOnceAndRemovedBeforeRulesExpand) {
  writeMap("b.map", mapSource({}, {}, {}));
  QDir().mkpath(path("maps/d.bsp"));  // a folder is no map
  // Nor is a FIFO (never waited on) or a device (never read), also through a link.
  makeFifo("maps/e.map");
  QFile::link("/dev/zero", path("maps/f.bsp"));
  const QStringList package = scan({"a.bsp", "b.map", "c.map", "d.bsp", "e.map", "f.bsp"},
                                   {"/main/maps/Readme_<MAP>.txt", "/main/x.pcx"});
  EXPECT_EQ(dialogs.shown(),
            (std::vector<test::RecordingDialogs::Shown>{
                {MessageIcon::Information, "Information",
                 "a.bsp c.map d.bsp e.map f.bsp  not found and will be removed from map list."}}));
  EXPECT_EQ(removed, (QList<qsizetype>{0, 2, 3, 4, 5}));
  EXPECT_EQ(package, (QStringList{"/main/maps/b.bsp", "/main/maps/Readme_b.txt", "/main/x.pcx"}));
  EXPECT_FALSE(progress.visible);  // closed before the message
}

TEST_F(ScanMapsTest, EveryEntryKnowsWhatBroughtItIn) {
  writeMap("a.map", mapSource("night", {"walls/brick1"}, {"world/drip"}));
  writeMap("b.map", mapSource({}, {"Walls/Brick1", "walls/b"}, {}));
  PackageOrigins origins;
  origins.insert("stale", "from an earlier scan");
  ScanMaps(state, {"a.map", "b.map", "gone.map"},
           {"/main/maps/<map>.txt", "/main/pics/logo.pcx", "/MAIN/maps/b.bsp"}, options, dialogs,
           progress, {}, &origins);
  PackageOrigins expected = {
      {"/main/maps/a.bsp", "a.map"},
      {"/main/maps/b.bsp", "b.map"},  // the include entry came later
      {"/main/textures/walls/brick1.tga", "a.map"},
      {"/main/textures/walls/b.tga", "b.map"},
      {"/main/sound/world/drip.wav", "a.map"},
      {"/main/maps/a.txt", "/main/maps/<map>.txt"},
      {"/main/maps/b.txt", "/main/maps/<map>.txt"},
      {"/main/pics/logo.pcx", "/main/pics/logo.pcx"},
  };
  for (const char* suffix : kSkySuffixes) {
    expected.insert(QStringLiteral("/main/env/night") + QLatin1String(suffix), "a.map");
  }
  EXPECT_EQ(origins, expected);
  EXPECT_EQ(origins.size(), state.PackageList.size());
}

TEST_F(ScanMapsTest, MapFilesAreFoundWithoutRegardToLetterCase) {
  writeMap("city1.bsp", test::BspBuilder().build());
  EXPECT_EQ(scan({"City1.BSP"}), QStringList{"/main/maps/City1.bsp"});
  EXPECT_TRUE(dialogs.shown().empty());
  // A separator at the end names a folder: no map of that name.
  EXPECT_EQ(scan({"city1.bsp/", "City1.BSP/"}), QStringList{});
  EXPECT_EQ(dialogs.texts(),
            QStringList{"city1.bsp/ City1.BSP/  not found and will be removed from map list."});
}

TEST_F(ScanMapsTest, ProgressFollowsTheMapList) {
  writeMap("a.map", "");
  writeMap("b.map", "");
  scan({"a.map", "b.map"});
  EXPECT_EQ(progress.caption, "Scanning Map Files");
  EXPECT_EQ(progress.firstLine, "Scanning file:");
  EXPECT_EQ(progress.maximum, 2);
  EXPECT_EQ(progress.steps,
            (std::vector<test::RecordingProgress::Step>{{"a.map", 1}, {"b.map", 2}}));
  EXPECT_EQ(progress.ended, 1);

  // An empty map list: the window comes and goes, and only the include entries remain.
  progress = {};
  EXPECT_EQ(scan({}, {"/main/readme.txt", "/main/maps/<MAP>.txt"}),
            QStringList{"/main/readme.txt"});
  EXPECT_EQ(progress.maximum, 0);
  EXPECT_EQ(progress.begun, 1);
  EXPECT_EQ(progress.ended, 1);
}

}  // namespace
}  // namespace ostrune
