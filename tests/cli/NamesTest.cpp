// One name from the disk to the player's folder: each case runs a map's names (and the stock and
// include lines beside them) through scan's table, through pack, and through the installer's
// rule, and pins down what the table says, what the archive holds, what is told as left out or
// missing and the exit status. Every name the archive holds is one the installer writes; every
// name it would refuse is left out at packing, with the installer's own reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "BspBuilder.h"
#include "CentralEntry.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "formats/EntryPath.h"
#include "formats/TextEncoding.h"
#include "formats/WindowsName.h"

namespace ostrune {
namespace {

// One row of the contents table: file name, extension, folder below the install directory and
// whether the file exists.
struct Row {
  QByteArray name;
  QByteArray extension;
  QByteArray folder;
  bool exists;
};

struct Case {
  const char* name;
  QList<QByteArray> textures;  // the map's textures and sounds, as its bytes hold them
  QList<QByteArray> sounds;
  QList<QByteArray> disk;  // files below the install directory, as their names' bytes
  QByteArray stockTextures;
  QByteArray stockSounds;
  QByteArray includes;  // the include list's lines
  QList<Row> table;     // in the table's order
  int scanStatus;
  QStringList archive;  // the entries, in zipinfo's order
  QByteArray told;      // the "left out:" and "missing:" lines, in their order
  int packStatus;
};

const QByteArray kDevice = "a name Windows cannot hold (it is the name of a Windows device)";
const QByteArray kTrailing =
    "a name Windows cannot hold (a part of it ends in a dot or a space, which Windows does not "
    "allow)";
const QByteArray kReorders =
    "a name Windows cannot hold (it holds a character that reorders the text shown, which can "
    "disguise its extension)";
const QByteArray kCharacter =
    "a name Windows cannot hold (it holds a character that Windows does not allow in file names)";

const Case kCases[] = {
    {"Devices",
     {"t/con", "t/Nul .x", "t/Com1.wall", "t/lpt\xC2\xB2", "t/conin$", "t/console"},
     {},
     {"main/textures/t/con.tga", "main/textures/t/Nul .x.tga", "main/textures/t/Com1.wall.tga",
      "main/textures/t/lpt\xC2\xB2.tga", "main/textures/t/CONIN$.tga",
      "main/textures/t/console.tga"},
     "",
     "",
     "",
     {{"Com1.wall", "tga", "main/textures/t", true},
      {"con", "tga", "main/textures/t", true},
      {"conin$", "tga", "main/textures/t", true},
      {"console", "tga", "main/textures/t", true},
      {"lpt\xC2\xB2", "tga", "main/textures/t", true},
      {"Nul .x", "tga", "main/textures/t", true}},
     0,
     {"main/textures/t/console.tga"},
     "left out: main/textures/t/Com1.wall.tga: " + kDevice +
         "\n"
         "left out: main/textures/t/con.tga: " +
         kDevice + "\nleft out: main/textures/t/CONIN$.tga: " + kDevice +
         "\nleft out: main/textures/t/lpt\xC2\xB2.tga: " + kDevice +
         "\nleft out: main/textures/t/Nul .x.tga: " + kDevice + "\n",
     3},
    // A file whose own name ends in a dot is found by the map's name and told as what it is.
    {"TrailingDotsOnDisk",
     {"t/trail", "t/dir/x", "t/plain"},
     {},
     {"main/textures/t/trail.tga.", "main/textures/t/dir./x.tga", "main/textures/t/plain.tga"},
     "",
     "",
     "",
     {{"plain", "tga", "main/textures/t", true},
      {"trail", "tga", "main/textures/t", true},
      {"x", "tga", "main/textures/t/dir", true}},
     0,
     {"main/textures/t/plain.tga"},
     "left out: main/textures/t/dir./x.tga: " + kTrailing +
         "\nleft out: main/textures/t/trail.tga.: " + kTrailing + "\n",
     3},
    {"BidirectionalControls",
     {"t/bidi\xE2\x80\xAEgpj", "t/plain"},
     {},
     {"main/textures/t/bidi\xE2\x80\xAEgpj.tga", "main/textures/t/plain.tga"},
     "",
     "",
     "",
     {{"bidi\xE2\x80\xAEgpj", "tga", "main/textures/t", true},
      {"plain", "tga", "main/textures/t", true}},
     0,
     {"main/textures/t/plain.tga"},
     // On the line the control is escaped, so that it cannot reorder the warning it stands in.
     "left out: main/textures/t/bidi\\u202Egpj.tga: " + kReorders + "\n",
     3},
    // Control characters are shown as \xHH, on the table's warning and the pack's lines alike.
    {"ControlCharacters",
     {"t/ctl\x01x", "t/gone\x02", "t/plain"},
     {},
     {"main/textures/t/ctl\x01x.tga", "main/textures/t/plain.tga"},
     "",
     "",
     "",
     {{"plain", "tga", "main/textures/t", true}},
     1,
     {"main/textures/t/plain.tga"},
     "left out: main/textures/t/ctl\\x01x.tga: " + kCharacter +
         "\nmissing: main/textures/t/gone\\x02.tga\n",
     3},
    // Windows-1252 on disk, named by the map in Windows-1252 or in UTF-8: stored as the letters.
    {"Windows1252OnDisk",
     {"t/caf\xE9", "t/na\xC3\xAFve"},
     {},
     {"main/textures/t/caf\xE9.tga", "main/textures/t/na\xEFve.tga"},
     "",
     "",
     "",
     {{"caf\xC3\xA9", "tga", "main/textures/t", true},
      {"na\xC3\xAFve", "tga", "main/textures/t", true}},
     0,
     {"main/textures/t/caf\xC3\xA9.tga", "main/textures/t/na\xC3\xAFve.tga"},
     "",
     0},
    // The one case folding: İ and ı are no i, as on Windows; ſ is s and ς is σ.
    {"LetterCase",
     {"t/\xC4\xB0STANBUL", "t/\xC4\xB1x", "t/\xC5\xBFky",
      "t/\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82"},
     {},
     {"main/textures/t/istanbul.tga", "main/textures/t/ix.tga", "main/textures/t/SKY.tga",
      "main/textures/t/\xCE\x9B\xCE\x8C\xCE\x93\xCE\x9F\xCE\xA3.tga"},
     "",
     "",
     "",
     {{"\xC5\xBFky", "tga", "main/textures/t", true},
      {"\xC4\xB0STANBUL", "tga", "main/textures/t", false},
      {"\xC4\xB1x", "tga", "main/textures/t", false},
      {"\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82", "tga", "main/textures/t", true}},
     0,
     {"main/textures/t/SKY.tga", "main/textures/t/\xCE\x9B\xCE\x8C\xCE\x93\xCE\x9F\xCE\xA3.tga"},
     "missing: main/textures/t/\xC4\xB0STANBUL.tga\nmissing: main/textures/t/\xC4\xB1x.tga\n",
     0},
    // Stock lines are names as written: a trailing blank or dot names something else.
    {"TrailingBlanksInStockLines",
     {"t/dir/x", "t/shipped"},
     {"world/drip", "world/shipped"},
     {"main/textures/t/dir/x.tga", "main/sound/world/drip.wav"},
     "t/dir./x.tga\r\nt/Shipped.tga\r\n",
     "world/drip.wav \r\nWORLD/shipped.wav\r\n",
     "",
     {{"drip", "wav", "main/sound/world", true}, {"x", "tga", "main/textures/t/dir", true}},
     0,
     {"main/sound/world/drip.wav", "main/textures/t/dir/x.tga"},
     "",
     0},
    // Include lines that differ in a trailing dot are entries of their own (a list file's lines
    // lose their blanks at both ends, the dialog's do not); on disk a name with one is a name
    // Windows cannot hold, and where the disk holds only the plain name, each line finds that
    // file, which the archive holds once.
    {"TrailingDotsInIncludeLines",
     {},
     {},
     {"main/pics/x.", "main/pics/x", "main/pics/y"},
     "",
     "",
     "/main/pics/x.\r\n/main/pics/x\r\n/main/pics/y.\r\n/main/pics/Y\r\n",
     {{"x", "", "main/pics", true},
      {"x", "", "main/pics", true},
      {"Y", "", "main/pics", true},
      {"y", "", "main/pics", true}},
     0,
     {"main/pics/x", "main/pics/y"},
     "left out: main/pics/x.: " + kTrailing + "\n",
     3},
};

// "\x01" and "\u202E" as the lines show them, back into their bytes.
QByteArray unescaped(QByteArray text) {
  for (qsizetype at = text.indexOf("\\x"); at >= 0; at = text.indexOf("\\x", at + 1)) {
    text.replace(at, 4, QByteArray(1, char(text.mid(at + 2, 2).toInt(nullptr, 16))));
  }
  for (qsizetype at = text.indexOf("\\u"); at >= 0; at = text.indexOf("\\u", at + 1)) {
    const char16_t c = static_cast<char16_t>(text.mid(at + 2, 4).toUInt(nullptr, 16));
    text.replace(at, 6, QString(QChar(c)).toUtf8());
  }
  return text;
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class NamesTest : public test::TempDirTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const Case& c = GetParam();
    writeSettings("app/ostrn.ini", "game", path("out"));
    writeFile("app/skys.txt", "");
    writeFile("app/sounds.txt", c.stockSounds);
    writeFile("app/textures.txt", c.stockTextures);
    writeFile("lists/extra.kil", c.includes);
    test::BspBuilder map;
    QByteArray entities = "{\n\"classname\" \"worldspawn\"\n}\n";
    for (const QByteArray& sound : c.sounds) {
      entities += "{\n\"noise\" \"" + sound + "\"\n}\n";
    }
    map.entities(entities);
    for (const QByteArray& texture : c.textures) {
      map.texture(texture);
    }
    writeFile("game/main/maps/names.bsp", map.build());
    for (const QByteArray& file : c.disk) {
      const QByteArray folder = file.left(file.lastIndexOf('/'));
      // The folders' own names are ASCII but for those that end in a dot, made as bytes too.
      QDir().mkpath(path("game/" + QString::fromUtf8(folder)));
      makeRawName("game/" + file, "bytes of " + file);
    }
    QDir().mkpath(path("out"));
  }

  test::ToolResult run(const QStringList& arguments) {
    return test::runTool(OSTRUNE_CLI_PATH,
                         arguments + QStringList{"--appdir", "app", "--include-list",
                                                 "lists/extra.kil", "--no-bsp", "names.bsp"},
                         dir());
  }
};

TEST_P(NamesTest, FromTheMapThroughTheTableAndTheArchiveToTheInstaller) {
  const Case& c = GetParam();

  const test::ToolResult table = run({"scan", "--table"});
  QByteArray rows;
  for (const Row& row : c.table) {
    rows += row.name + '\t' + row.extension + '\t' +
            QDir::toNativeSeparators(path("game/" + QString::fromUtf8(row.folder))).toUtf8() +
            '\t' + (row.exists ? "Yes" : "No") + '\n';
  }
  EXPECT_EQ(table.out, rows);
  EXPECT_EQ(table.exitCode, c.scanStatus) << table.err.toStdString();

  const test::ToolResult packed = run({"pack", "--out", "out/names.zip"});
  QByteArray told;
  for (const QByteArray& line : packed.err.split('\n')) {
    if (!line.isEmpty() && line != "information: files have been succssfully zipped") {
      told += line + '\n';
    }
  }
  EXPECT_EQ(told, c.told);
  EXPECT_EQ(packed.exitCode, c.packStatus);
  if (c.archive.isEmpty()) {
    EXPECT_FALSE(QFile::exists(path("out/names.zip")));
  } else {
    EXPECT_EQ(test::checkedArchiveEntries(path("out/names.zip")), c.archive);
  }

  // The installer writes every name the archive holds, each flagged as UTF-8 where it is not
  // ASCII, and refuses every name left out for Windows, for the reason packing gave.
  for (const QString& entry : c.archive) {
    const std::string name = entry.toStdString();
    EXPECT_TRUE(formats::parseEntryPath(name).accepted()) << name;
    const std::optional<formats::ZipEntry> held = test::centralEntry(path("out/names.zip"), name);
    ASSERT_TRUE(held) << name;
    EXPECT_EQ((held->flags & formats::ZipEntry::Utf8Name) != 0, !formats::isAscii(name)) << name;
  }
  for (const QByteArray& line : c.told.split('\n')) {
    const qsizetype reason = line.indexOf(": a name Windows cannot hold (");
    if (!line.startsWith("left out: ") || reason < 0) {
      continue;
    }
    const std::string name = unescaped(line.mid(10, reason - 10)).toStdString();
    const QByteArray why = line.mid(reason + 30).chopped(1);
    EXPECT_EQ(QByteArray::fromStdString(formats::parseEntryPath(name).refusal), why) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, NamesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace ostrune
