/*
 * Checks how map source text becomes a sky, a list of sounds and a list of textures. Tables of
 * small texts go through the fixture's read(), while the later tests call ReadMapFile,
 * ReadMapDevice or ReadMapBytes directly on the shared state and dialogs. The results are then
 * compared as MapResults, together with the messages shown. Where a reader fails, the state is
 * first filled with an earlier map, so that results left alone can be told from results replaced.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>

#include "FailingDevice.h"
#include "MapResults.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "analysis/ReadMapFile.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

using test::MapResults;

// The one text expected for a missing file, a folder, a FIFO and a device that fails while being
// read.
const QString FileIoError = QStringLiteral("File I/O error.");

// A brush face line of the classic format with the given texture.
QByteArray face(const QByteArray& texture) {
  // The blank after the texture is what ends its name, and the closing line feed is a single byte,
  // so chopped(1) gives the same face as an unfinished last line.
  return "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) " + texture + " 0 0 0 1 1\n";
}

// One face with test/num_0 must bring in all thirteen names. They stand here in the order of the
// result list, because the comparison goes by position.
const QStringList DigitSet = {
    "test/num_0.tga",     "test/num_1.tga", "test/num_2.tga",     "test/num_3.tga",
    "test/num_4.tga",     "test/num_5.tga", "test/num_6.tga",     "test/num_7.tga",
    "test/num_8.tga",     "test/num_9.tga", "test/num_colon.tga", "test/num_minus.tga",
    "test/num_space.tga",
};

// A small map with every kind of line, and its results.
const QByteArray SampleMap =
    "// Game: Kingpin\n"
    "{\n"
    "\"classname\" \"worldspawn\"\n"
    "\"sky\" \"night\"\n"
    "{\n" +
    face("walls/brick1") + face("walls/brick1") + face("floor/tile") +
    "}\n"
    "}\n"
    "{\n"
    "\"classname\" \"target_speaker\"\n"
    "\"noise\" \"world/drip.wav\"\n"
    "}\n";
// The repeated brick appears once, the floor texture sorts first although it is read last, and
// ".tga" is added to textures while the noise value stays as written.
const MapResults SampleResults{"night", {"world/drip.wav"}, {"floor/tile.tga", "walls/brick1.tga"}};

class ReadMapFileTest : public test::MapReaderTest {
 protected:
  ReadMapFileTest() : MapReaderTest(ReadMapFile, QStringLiteral("map.map")) {}
};

TEST_F(ReadMapFileTest, ReadsLinesAsTheyEnd) {
  QByteArray crlf = SampleMap;
  crlf.replace("\n", "\r\n");
  QByteArray blankLines = SampleMap;
  // Puts blank-only lines before each opening brace and an empty one after it.
  blankLines.replace("{\n", "\n  \n\t\n{\n\n");
  blankLines += "\n   \n\n";
  QByteArray loneCrs = SampleMap;
  // These CRs sit inside the sky value, inside a texture name and right before the blank that ends
  // it, so the names match only if each CR is dropped. The one after "}" meets the LF there, which
  // mixes both kinds of line ending in one file.
  loneCrs.replace("night", "ni\rght").replace("brick1", "br\rick1\r").replace("}", "}\r");
  const struct {
    const char* what;
    QByteArray text;
    MapResults results;
  } cases[] = {
      {"line feeds", SampleMap, SampleResults},
      {"carriage return and line feed", crlf, SampleResults},
      {"empty and blank-only lines anywhere", blankLines, SampleResults},
      {"a CR that no LF follows is dropped from the line", loneCrs, SampleResults},
      {"a last line without a line break is read",
       "\"sky\" \"night\"\n" + face("a") + "\"noise\" \"b.wav\"",
       {"night", {"b.wav"}, {"a.tga"}}},
      {"a last face line without a line break is read", face("a").chopped(1), {"", {}, {"a.tga"}}},
      {"a file ending in a lone CR", face("a").chopped(1) + "\r", {"", {}, {"a.tga"}}},
      {"a Ctrl-Z at the start of a line ends the text",
       face("a") + "\x1a" + face("b") + face("c"),
       {"", {}, {"a.tga"}}},
      {"after CR LF too",
       face("a").replace("\n", "\r\n") + "\x1a\r\n" + face("c"),
       {"", {}, {"a.tga"}}},
      {"at the start of the file", "\x1a" + face("a"), {}},
      {"a Ctrl-Z inside a line is part of it",
       "\"noise\" \"a\x1a\"\n ( \x1a\n" + face("b"),
       {"", {"a\x1a"}, {"b.tga"}}},
      {"an empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.text), c.results);
    EXPECT_EQ(dialogs.texts(), QStringList());
  }
}

// A name starts two places after the last ")" and ends at the next blank. In "( 1 ) ( 2 )x( 3 )
// abc d" that ")" has index 16, so the name starts at index 18, on the second blank, and is empty.
// With no ")" the search gives -1, and -1 + 2 = 1 makes "(abc def" yield "abc".
TEST_F(ReadMapFileTest, TakesTheTextureOfEachFaceLine) {
  const struct {
    const char* what;
    QByteArray text;
    QStringList textures;
  } cases[] = {
      {"the 220 format's axes in brackets follow the name",
       "( -192 -64 -200 ) ( -192 -63 -200 ) ( -192 -64 -199 ) e1u1/c_met7_2 [ 0 -1 0 0 ] "
       "[ 0 0 -1 0 ] 0 1 1 0 0 0\n",
       {"e1u1/c_met7_2.tga"}},
      {"six faces with two textures",
       face("a") + face("b") + face("a") + face("b") + face("a") + face("a"),
       {"a.tga", "b.tga"}},
      {"other letter case: one entry, the first spelling",
       face("Walls/Brick1") + face("walls/brick1"),
       {"Walls/Brick1.tga"}},
      {"test/num_0 stands for the digit set", face("test/num_0"), DigitSet},
      {"TEST/num_0 is only itself", face("TEST/num_0"), {"TEST/num_0.tga"}},
      {"the digit set after a name of the set", face("test/num_5") + face("test/num_0"), DigitSet},
      {"indented face lines are no face lines", "\t" + face("a") + "  " + face("b"), {}},
      {"only a blank ends the name, a tab does not", "( 1 2 3 ) a\tb 0 0\n", {"a\tb.tga"}},
      {"a name without a blank after it runs to the end of the line",
       "( 1 2 3 ) walls/brick1\n",
       {"walls/brick1.tga"}},
      {"the name starts 2 after the last )", "( 1 ) ( 2 )x( 3 )  abc d\n", {".tga"}},
      {"a line ending at its last ) gives an empty name", "( 1 2 3 )\n", {".tga"}},
      {"without any ) the name starts at position 2", "(abc def\n", {"abc.tga"}},
      {"a lone (", "(\n", {".tga"}},
      {"names are taken as the system's 8-bit encoding",
       face("m\xc3\xbcll"),
       {QString::fromUtf8("m\xc3\xbcll.tga")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.text), (MapResults{QString(), {}, c.textures}));
    EXPECT_EQ(dialogs.texts(), QStringList());
  }
}

// Values are cut at fixed places counted from 1: 8 for sky, 10 for noise, up to the next quote.
// "targetname" "sky" holds the quoted key, so its places 8 to 11, "name", become the sky, and the
// real sky line after it comes too late because the first value that is not empty stays. Two
// blanks before "noise" move place 10 to the blank between key and value.
TEST_F(ReadMapFileTest, TakesSkyAndNoiseLikeTheCompiledMapReader) {
  const struct {
    const char* what;
    QByteArray text;
    QString sky;
    QStringList sounds;
  } cases[] = {
      {"an empty sky, then a real one, then another",
       "\"sky\" \"\"\n\"sky\" \"night\"\n\"sky\" \"day\"\n",
       "night",
       {}},
      {"several noise values, each once with letter case ignored",
       "\"noise\" \"world/drip.wav\"\n\"noise\" \"b\"\n\"noise\" \"World/Drip.wav\"\n",
       "",
       {"b", "world/drip.wav"}},
      {"an empty noise value is an entry", "\"noise\" \"\"\n", "", {""}},
      {"targetname \"sky\" gives positions 8 to 11 of its line",
       "\"targetname\" \"sky\"\n\"sky\" \"night\"\n",
       "name",
       {}},
      {"an indented noise line is read from position 10 all the same",
       "  \"noise\" \"world/drip.wav\"\n",
       "",
       {" "}},
      {"so is one without the blank", "\"noise\"\"world/drip.wav\"\n", "", {"orld/drip.wav"}},
      {"values without their closing quote run to the end of the line",
       "\"sky\" \"night\r\n\"noise\" \"a.wav\n",
       "night",
       {"a.wav"}},
      {"key lines too short for the value position give empty values",
       "\"sky\"\n\"noise\"\n\"sky\" \"day\"",
       "day",
       {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.text), (MapResults{c.sky, c.sounds, {}}));
    EXPECT_EQ(dialogs.texts(), QStringList());
  }
}

TEST_F(ReadMapFileTest, BlocksThatCutLinesGiveTheSameResults) {
  QByteArray text = SampleMap;
  // With two-byte line endings, a block size of 1 parts every CR from its LF.
  text.replace("\n", "\r\n");
  // A long line, a lone CR, a Ctrl-Z inside a line and one that ends the text.
  text += "\"noise\" \"" + QByteArray(300, 'n') +
          "\"\r\r\n\"noise\" \"z\x1a"
          "z\"\n" +
          face("last") + "\x1a" + face("gone");
  MapResults expected = SampleResults;
  // The expected lists are sorted: the long run of n comes before "world/drip.wav", and the z name
  // below comes after it.
  expected.sounds.prepend(QString(300, 'n'));
  expected.sounds.append(
      "z\x1a"
      "z");
  // Goes between the floor and walls textures. "gone" is not expected, as the Ctrl-Z before it
  // starts a line.
  expected.textures.insert(1, "last.tga");
  // The small sizes cut keys, names and line endings at different places, and 4096 takes the whole
  // text in one block.
  for (const qsizetype blockSize : {1, 2, 3, 7, 64, 4096}) {
    SCOPED_TRACE(blockSize);
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    ReadMapDevice(buffer, state, dialogs, blockSize);
    EXPECT_EQ(MapResults::of(state), expected);
  }
  ReadMapBytes(text, state, dialogs);
  EXPECT_EQ(MapResults::of(state), expected);
  // The dialogs are not cleared between rounds, so this one check covers every block size and
  // ReadMapBytes.
  EXPECT_EQ(dialogs.texts(), QStringList());
}

TEST_F(ReadMapFileTest, AFileThatCannotBeOpenedLeavesTheResultsAsTheyWere) {
  // A folder with a map's name exists as a path but cannot be read as a file.
  QDir().mkpath(path("folder.map"));
  for (const QString& name : {path("missing.map"), path("folder.map")}) {
    SCOPED_TRACE(name.toStdString());
    // Filled anew for each name, so the second round does not lean on what the first left behind.
    fillWithAnEarlierMap();
    dialogs.clear();
    ReadMapFile(name, state, dialogs);
    EXPECT_EQ(MapResults::of(state), (MapResults{"earlier", {"earlier.wav"}, {"earlier.tga"}}));
    EXPECT_EQ(
        dialogs.shown(),
        (std::vector<test::RecordingDialogs::Shown>{{MessageIcon::Error, "Error", FileIoError}}));
  }
}

// A FIFO is never waited on; a map source too large to be one is refused with its name.
TEST_F(ReadMapFileTest, OnlyARegularFileOfSensibleSizeIsRead) {
  // The sparse file is one byte over the limit, 67108865 against 67108864. Both refusals must
  // leave the earlier results untouched.
  const struct {
    QString path;
    QString message;
  } cases[] = {
      {makeFifo("fifo.map"), FileIoError},
      {makeSparseFile("huge.map", 64 * 1024 * 1024 + 1),
       "Cannot read file " + path("huge.map") + ": it is larger than 64 MB"},
  };
  for (const auto& c : cases) {
    fillWithAnEarlierMap();
    dialogs.clear();
    ReadMapFile(c.path, state, dialogs);
    EXPECT_EQ(MapResults::of(state), (MapResults{"earlier", {"earlier.wav"}, {"earlier.tga"}}));
    EXPECT_EQ(dialogs.texts(), QStringList{c.message});
  }
}

TEST_F(ReadMapFileTest, AReadFailureKeepsTheLinesReadSoFar) {
  const QByteArray text = "\"sky\" \"night\"\n" + face("a") + face("b");
  // Unlike a file that cannot be opened, a read that has begun replaces the earlier results, so
  // "earlier.wav" must be gone afterwards.
  fillWithAnEarlierMap();
  // Fails inside the line of texture b: the line of texture a was whole.
  test::FailingDevice device(text, text.size() - 5);
  // Blocks of 8 bytes deliver the first lines before the failure. The name b has arrived by then,
  // but its line is cut 5 bytes short and is dropped, whereas an unfinished last line at a normal
  // end of file counts.
  ReadMapDevice(device, state, dialogs, 8);
  EXPECT_EQ(MapResults::of(state), (MapResults{"night", {}, {"a.tga"}}));
  EXPECT_EQ(dialogs.texts(), QStringList{FileIoError});
}

}  // namespace
}  // namespace ostrune
