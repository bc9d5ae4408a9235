/*
 * Checks what the compiled-map reader leaves in the shared state (sky, sounds, textures) and which
 * messages it shows. The maps are compiled fixtures or are built in memory with BspBuilder, whose
 * header fields can be set to wrong values. The failures differ in what remains: a file that
 * cannot be opened leaves the earlier map's results, a damaged one empties them, and a read that
 * fails midway keeps what was gathered from the new map. Since textures are gathered before the
 * entity text, they can remain without sky and sounds.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <limits>

#include "BspBuilder.h"
#include "FailingDevice.h"
#include "MapResults.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "analysis/ReadBspFile.h"
#include "analysis/ReadMapFile.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

using test::BspBuilder;
using test::MapResults;

// Shown when the content breaks the format: a wrong magic, a short header or a lump that reaches
// past the end.
const QString InvalidBsp = QStringLiteral("Invalid BSP file.");
// Shown when opening, positioning or reading fails, whatever the content.
const QString FileIoError = QStringLiteral("File I/O error.");

// Bytes of a literal that holds NULs.
template <qsizetype N>
QByteArray raw(const char (&text)[N]) {
  // N counts the NUL that ends the literal, so N - 1 keeps the inner NULs and drops that one.
  // Without a length, QByteArray would stop at the first NUL.
  return QByteArray(text, N - 1);
}

class ReadBspFileTest : public test::MapReaderTest {
 protected:
  // Hands the shared fixture the reader under test and the name of the map file to use.
  ReadBspFileTest() : MapReaderTest(ReadBspFile, QStringLiteral("map.bsp")) {}
};

// The compiled fixtures against their sources. The compiler drops the brush faces that end up
// outside the map's hull (mp_lobby: 36 faces in the source, 24 in the BSP; q2_door: 42 and 22)
// and keeps one texture record per texture and surface setting (16, 6 and 12 records), yet every
// texture keeps at least one face, so both readers give the same set. None of these maps uses a
// skip, clip or trigger texture, whose faces a compiler may leave out of the BSP; none names a
// sky or a sound either.
TEST_F(ReadBspFileTest, FixturesGiveWhatTheirSourcesName) {
  const struct {
    const char* map;
    QStringList textures;
  } cases[] = {
      {"mp_lobby", {"e1u1/c_met7_2.tga"}},
      {"q2_cubes", {"e1u1/c_met11_2.tga"}},
      {"q2_door", {"e1u1/c_met11_2.tga", "e1u1/wtroof1_5.tga"}},
  };
  const QDir fixtures(QStringLiteral(OSTRUNE_FIXTURES_DIR));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const QString base = fixtures.filePath(QString::fromLatin1(c.map));
    // No sky and no sounds are expected, only textures.
    const MapResults expected{QString(), {}, c.textures};

    // The state is not cleared between the readers or the maps, so each reader has to replace the
    // earlier results: a c_met7_2 left over from mp_lobby would fail q2_cubes.
    ReadBspFile(base + ".bsp", state, dialogs);
    EXPECT_EQ(MapResults::of(state), expected);

    QFile file(base + ".bsp");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The same bytes without a file must give the same results.
    ReadBspBytes(file.readAll(), state, dialogs);
    EXPECT_EQ(MapResults::of(state), expected);

    ReadMapFile(base + ".map", state, dialogs);
    EXPECT_EQ(MapResults::of(state), expected);
  }
  EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_F(ReadBspFileTest, ReadsTextureRecords) {
  const QByteArray name32 = "textures_of_exactly_32_character";  // no NUL in the field
  // Guards the test's own literal: one character fewer would leave room for a NUL, and the case
  // would no longer test a full field.
  ASSERT_EQ(name32.size(), 32);
  // The name takes bytes 40 to 71 of a 76-byte record, so "ghost" could be read in full from these
  // 75 bytes. It stays out only if whole records are counted.
  QByteArray partial(75, '\0');  // one byte short of a record, its name field complete
  partial.replace(40, 5, "ghost");
  // Textures are expected in sorted order, not in that of the records: "b" then "a" gives a.tga,
  // b.tga. A length of 2 * 76 - 1 = 151 holds one whole record, so the second is dropped although
  // its bytes are in the file.
  const struct {
    const char* what;
    BspBuilder bsp;
    QStringList textures;
  } cases[] = {
      {"any version is read", BspBuilder().version(0).texture("a"), {"a.tga"}},
      {"a negative version too", BspBuilder().version(-1).texture("a"), {"a.tga"}},
      {"the Quake II version, 38", BspBuilder().version(38).texture("a"), {"a.tga"}},
      {"no records", BspBuilder(), {}},
      {"a name of 32 characters", BspBuilder().texture(name32), {name32 + ".tga"}},
      {"an empty name", BspBuilder().texture(""), {".tga"}},
      {"repeats and other letter case: one entry, the first spelling",
       BspBuilder().texture("Walls/Brick1").texture("x").texture("walls/brick1").texture("x"),
       {"Walls/Brick1.tga", "x.tga"}},
      {"an incomplete record at the end is not read",
       BspBuilder().texture("b").texture("a").texInfoTail(partial),
       {"a.tga", "b.tga"}},
      {"a length not a multiple of 76 drops the remainder",
       BspBuilder().texture("a").texture("b").lumpLength(BspBuilder::TexInfoLump, 2 * 76 - 1),
       {"a.tga"}},
      {"names are taken as the system's 8-bit encoding",
       BspBuilder().texture("m\xc3\xbcll"),
       {QString::fromUtf8("m\xc3\xbcll.tga")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.bsp.build()), (MapResults{QString(), {}, c.textures}));
    EXPECT_EQ(dialogs.texts(), QStringList());
  }
}

TEST_F(ReadBspFileTest, ReadsSkyAndNoiseFromTheEntityText) {
  const QByteArray lf =
      "{\n\"classname\" \"worldspawn\"\n\"sky\" \"night\"\n}\n"
      "{\n\"classname\" \"target_speaker\"\n\"noise\" \"world/drip.wav\"\n}\n";
  // The results must equal those with line feeds alone, so no carriage return may end up in a
  // value.
  QByteArray crlf = lf;
  crlf.replace("\n", "\r\n");
  // The value is taken from a fixed place up to the next quote: from the eighth character of a sky
  // line, the tenth of a noise line. In "sky" "night" the eighth is the n. With a tab in front it
  // is the opening quote, which gives an empty value, and an empty sky leaves the place to a later
  // one. One line can serve both keys: in the NUL case the noise is "a", while the sky gets the
  // blank at the eighth character.
  const struct {
    const char* what;
    QByteArray text;
    QString sky;
    QStringList sounds;
  } cases[] = {
      {"line feeds", lf, "night", {"world/drip.wav"}},
      {"carriage return and line feed", crlf, "night", {"world/drip.wav"}},
      {"no entity text", "", "", {}},
      {"an empty sky, then a real one, then another",
       "\"sky\" \"\"\n\"sky\" \"night\"\n\"sky\" \"day\"\n",
       "night",
       {}},
      {"targetname \"sky\" before the real sky gives positions 8 to 11 of its line",
       "\"targetname\" \"sky\"\n\"sky\" \"night\"\n",
       "name",
       {}},
      {"an indented sky line puts its opening quote at position 8",
       "\t\"sky\" \"night\"\n\"sky\" \"day\"\n",
       "day",
       {}},
      {"noise in other letter case: one entry, the first spelling",
       "\"noise\" \"world/drip.wav\"\n\"noise\" \"World/Drip.wav\"\n\"noise\" \"b\"\n",
       "",
       {"b", "world/drip.wav"}},
      {"an empty noise value is an entry", "\"noise\" \"\"\n", "", {""}},
      {"a last line without a line feed is not examined",
       "\"sky\" \"night\"\n\"noise\" \"a.wav\"",
       "night",
       {}},
      {"a NUL does not end a line", raw("\"noise\" \"a\"\0\"sky\" \"b\"\n"), " ", {"a"}},
      {"nor does a lone CR", "\"sky\"\r\"sky\" \"night\"\n", "sky", {}},
      {"the NUL that compilers put after the last line is no line",
       raw("\"sky\" \"night\"\n\0"),
       "night",
       {}},
      {"a value without its closing quote runs to the end of the line",
       "\"sky\" \"night\n\"noise\" \"world/drip.wav\n",
       "night",
       {"world/drip.wav"}},
      {"key lines too short for the value position give empty values",
       "\"sky\"\n\"noise\"\n\"noise\" \n\"sky\" \"day\"\n",
       "day",
       {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The texture is expected in every case, whatever the entity text holds.
    EXPECT_EQ(read(BspBuilder().texture("a").entities(c.text).build()),
              (MapResults{c.sky, c.sounds, {"a.tga"}}));
    EXPECT_EQ(dialogs.texts(), QStringList());
  }
}

// Offset plus length may equal the file's size. The header's 160 bytes and one record of 76 make
// 236, the very end of a file without entity text.
TEST_F(ReadBspFileTest, LumpsThatEndExactlyAtTheEndOfTheFileAreRead) {
  // The entity text is the last lump and ends with the file's last byte.
  EXPECT_EQ(read(BspBuilder().texture("a").entities("\"sky\" \"night\"\n").build()),
            (MapResults{"night", {}, {"a.tga"}}));
  // An empty lump may start right at the end of the file.
  EXPECT_EQ(read(BspBuilder().texture("a").lumpOffset(BspBuilder::EntitiesLump, 160 + 76).build()),
            (MapResults{"", {}, {"a.tga"}}));
  EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_F(ReadBspFileTest, DamagedAndHostileFilesContributeNothing) {
  const QByteArray good =
      BspBuilder().texture("a").entities("\"sky\" \"night\"\n\"noise\" \"b\"\n").build();
  // Also the size of the maps made by bsp() below, which have the same content. A texture lump
  // moved to this offset keeps its length of 76 and so lies wholly past the end.
  const qint32 size = qint32(good.size());
  constexpr qint32 Max = std::numeric_limits<qint32>::max();
  constexpr qint32 Min = std::numeric_limits<qint32>::min();
  constexpr int Ent = BspBuilder::EntitiesLump;
  constexpr int Tex = BspBuilder::TexInfoLump;
  // A fresh builder for each case, so that no changed field carries over into the next.
  auto bsp = [] {
    return BspBuilder().texture("a").entities("\"sky\" \"night\"\n\"noise\" \"b\"\n");
  };
  // Max + Max is 4294967294, which wraps to -2 in 32 bits and would then seem to lie within the
  // file; the sum needs a wider type. The length -76 leaves no remainder when divided by 76, so a
  // test for whole records alone would let it through.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"another magic", bsp().magic("QBSP").build()},
      {"the magic in the other byte order", bsp().magic("PSBI").build()},
      {"an empty file", QByteArray()},
      {"the magic alone", QByteArray("IBSP")},
      {"a header cut short by one byte", good.first(159)},
      {"the lumps cut off after the header", good.first(160)},
      {"the entity text cut short by one byte", good.first(good.size() - 1)},
      {"texture information past the end", bsp().lumpOffset(Tex, size).build()},
      {"entity text starting past the end", bsp().lumpOffset(Ent, size + 1).build()},
      {"a huge entity length", bsp().lumpLength(Ent, Max).build()},
      {"a huge texture information length", bsp().lumpLength(Tex, Max).build()},
      {"offset and length that overflow when added",
       bsp().lumpOffset(Ent, Max).lumpLength(Ent, Max).build()},
      {"a negative texture length, a multiple of 76", bsp().lumpLength(Tex, -76).build()},
      {"the most negative texture length", bsp().lumpLength(Tex, Min).build()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Results of an earlier map are put in first, so the comparison also shows that a damaged file
    // clears them.
    fillWithAnEarlierMap();
    // Empty even where only the entity text is cut short and the texture record is whole: both
    // lumps must be checked before anything is gathered.
    EXPECT_EQ(read(c.bytes), MapResults());
    EXPECT_EQ(
        dialogs.shown(),
        (std::vector<test::RecordingDialogs::Shown>{{MessageIcon::Error, "Error", InvalidBsp}}));
  }
}

// An entity length of 0 or less gives no lines, and a negative offset is a position before the
// start of the file: "File I/O error." with what was gathered until then, the textures first.
TEST_F(ReadBspFileTest, NegativeLumpValuesAreReadAsTheFormatSays) {
  constexpr qint32 Min = std::numeric_limits<qint32>::min();
  constexpr int Ent = BspBuilder::EntitiesLump;
  constexpr int Tex = BspBuilder::TexInfoLump;
  auto bsp = [] {
    return BspBuilder().texture("a").entities("\"sky\" \"night\"\n\"noise\" \"b\"\n");
  };
  // What remains when the entity text gives nothing: the textures were read before it.
  const MapResults texturesOnly{"", {}, {"a.tga"}};
  // The offset counts even when the length leaves nothing to read: -1 for both still gives the
  // error. An offset far past the end with length 0 gives none. A bad texture offset fails before
  // the first record, so nothing is kept.
  const struct {
    const char* what;
    QByteArray bytes;
    MapResults results;
    QStringList messages;
  } cases[] = {
      {"a negative entity length", bsp().lumpLength(Ent, -1).build(), texturesOnly, {}},
      {"the most negative entity length", bsp().lumpLength(Ent, Min).build(), texturesOnly, {}},
      {"an empty entity lump past the end",
       bsp().lumpLength(Ent, 0).lumpOffset(Ent, 1 << 30).build(),
       texturesOnly,
       {}},
      {"a negative entity offset", bsp().lumpOffset(Ent, -1).build(), texturesOnly, {FileIoError}},
      {"a negative entity offset and length",
       bsp().lumpOffset(Ent, -1).lumpLength(Ent, -1).build(),
       texturesOnly,
       {FileIoError}},
      {"the most negative texture offset", bsp().lumpOffset(Tex, Min).build(), {}, {FileIoError}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fillWithAnEarlierMap();
    // The earlier map's sky and sounds must be gone here too, also in the cases that show no
    // message.
    EXPECT_EQ(read(c.bytes), c.results);
    EXPECT_EQ(dialogs.texts(), c.messages);
  }
}

TEST_F(ReadBspFileTest, AFileThatCannotBeOpenedLeavesTheResultsAsTheyWere) {
  // A folder with a map's name exists but cannot be opened as a file, and must end like the
  // missing one.
  QDir().mkpath(path("folder.bsp"));
  for (const QString& name : {path("missing.bsp"), path("folder.bsp")}) {
    SCOPED_TRACE(name.toStdString());
    fillWithAnEarlierMap();
    // Each round must see its own message alone.
    dialogs.clear();
    ReadBspFile(name, state, dialogs);
    // Opening comes before the results are cleared, so the earlier map stays, unlike with a
    // damaged file.
    EXPECT_EQ(MapResults::of(state), (MapResults{"earlier", {"earlier.wav"}, {"earlier.tga"}}));
    EXPECT_EQ(
        dialogs.shown(),
        (std::vector<test::RecordingDialogs::Shown>{{MessageIcon::Error, "Error", FileIoError}}));
  }
}

TEST_F(ReadBspFileTest, AReadFailureKeepsWhatWasGatheredSoFar) {
  // Header, then one texture record at 160, then the entity text at 236.
  const QByteArray bytes = BspBuilder().texture("a").entities("\"sky\" \"night\"\n").build();
  // Byte 100 lies in the 160-byte header, 200 is 40 bytes into the texture record, and 240 is 4
  // bytes into the entity text. The texture is kept only in the last case, as its record was
  // complete by then.
  const struct {
    const char* what;
    qint64 failAt;
    MapResults kept;
  } cases[] = {
      {"in the header", 100, {}},
      {"in the texture records", 200, {}},
      {"in the entity text", 240, {"", {}, {"a.tga"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fillWithAnEarlierMap();
    dialogs.clear();
    test::FailingDevice device(bytes, c.failAt);
    ReadBspDevice(device, state, dialogs);
    // A failure in the header already leaves nothing of the earlier map: the results are cleared
    // once the device is being read, not after a valid header.
    EXPECT_EQ(MapResults::of(state), c.kept);
    // A failed read is told apart from a file that is too short: a header that merely ends early
    // gives "Invalid BSP file." instead.
    EXPECT_EQ(dialogs.texts(), QStringList{FileIoError});
  }
}

}  // namespace
}  // namespace ostrune
