// The zip engine through its entry points: what it writes, how it finds and names the files,
// and the reports it sends on the way.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "CentralEntry.h"
#include "EngineHarness.h"
#include "TestSupport.h"

namespace ostrune::test {
namespace {

using Strings = std::vector<std::string>;

// Drives the zip engine through the library's entry points on small file trees in a temporary
// folder, then judges the outcome from outside. A typical test writes files below "kingpin",
// describes the add in an AddRequest, wraps that in an EngineCall and checks the number run()
// gives back, which counts files added and not entries written. The archive is then read with
// other programs, while the reports gathered in the EngineCall show what the caller was told. An
// AddRequest must be complete before its EngineCall is made; later changes go through params().
// Most tests share the archive path out.zip, so a second add in one test updates the first archive
// unless the file is removed in between.
class ZipEngineExecTest : public TempDirTest {
 protected:
  std::string root() const { return path("kingpin").toStdString(); }
  std::string archive(const QString& name = QStringLiteral("out.zip")) const {
    return path(name).toStdString();
  }
  QString archivePath() const { return path("out.zip"); }

  // Fills in only the archive, the root and the specifications. The rest keeps the defaults of
  // AddRequest: directory names kept, no recursion, level 9, no verbose or trace messages. A test
  // therefore sets just the option it is about.
  AddRequest packageRequest(Strings specs) const {
    AddRequest request;
    request.archive = archive();
    request.root = root();
    request.specs = std::move(specs);
    return request;
  }
};

TEST_F(ZipEngineExecTest, AnswersItsVersion) {
  // The first pair of parentheses fetches the function pointer from the loaded library, the second
  // calls it.
  EXPECT_EQ(engineVersion()(), 160);
}

TEST_F(ZipEngineExecTest, PacksEachFileUnderItsPathBelowTheRootAndPassesOverMissingOnes) {
  const QByteArray bsp = QByteArray("IBSP") + randomBytes(3000, 1);
  const QByteArray text = QByteArray("a line of text\n").repeated(400);
  writeFile("kingpin/main/maps/city1.bsp", bsp);
  writeFile("kingpin/main/maps/city1.txt", text);
  // The missing file stands between two that exist, so the add must carry on past it. The byte
  // total covers only what is found: 4 + 3000 for the map and 15 * 400 = 6000 for the text make
  // 9004.
  EngineCall call(
      packageRequest({"/main/maps/city1.bsp", "/main/maps/missing.tga", "/main/maps/city1.txt"}));

  EXPECT_EQ(call.run(), 2);

  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/maps/city1.bsp", "main/maps/city1.txt"}));
  EXPECT_EQ(entryBytes(archivePath(), "main/maps/city1.bsp"), bsp);
  EXPECT_EQ(entryBytes(archivePath(), "main/maps/city1.txt"), text);
  EXPECT_EQ(call.progress(),
            "files 2, bytes 9004 | main/maps/city1.bsp 3004/3004 | "
            "main/maps/city1.txt 6000/6000 | end");
  // Whatever is not added is told, also without detail messages.
  EXPECT_EQ(call.messages(), Strings{"Not found: \"/main/maps/missing.tga\"."});
  EXPECT_EQ(call.messageCodes(), std::vector<int>{EngineMessageNotFound});
  EXPECT_EQ(entryMethod(archivePath(), "main/maps/city1.txt"), "defX");
}

TEST_F(ZipEngineExecTest, NothingToAddWritesNoArchive) {
  writeFile("kingpin/main/maps/other.bsp", "other");
  EngineCall call(packageRequest({"/main/maps/missing.bsp"}));
  EXPECT_EQ(call.run(), 0);
  EXPECT_FALSE(QFile::exists(archivePath()));
  // Even an add without files sends its opening totals and its end, so a caller that waits for the
  // end of the batch gets it.
  EXPECT_EQ(call.progress(), "files 0, bytes 0 | end");
}

TEST_F(ZipEngineExecTest, VerboseAlsoSaysThatThereIsNothingToAdd) {
  writeFile("kingpin/main/maps/other.bsp", "other");
  AddRequest request = packageRequest({"/main/maps/missing.bsp"});
  request.verbose = true;
  EngineCall call(request);
  EXPECT_EQ(call.run(), 0);
  // The order matters: the missing name is told while the files are being looked up, and only
  // after that is it known that none are left.
  EXPECT_EQ(call.messages(),
            (Strings{"Not found: \"/main/maps/missing.bsp\".", "No files to add."}));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageNotFound, EngineMessageNotice}));
}

TEST_F(ZipEngineExecTest, FindsNamesWithoutRegardToCaseAndStoresTheSpellingOnDisk) {
  writeFile("kingpin/main/Maps/City1.BSP", "map");
  writeFile("kingpin/main/textures/Walls/brick.tga", "brick");
  // Two spellings of one name: the exact one wins, otherwise the first in byte order.
  writeFile("kingpin/main/env/SKY.tga", "upper");
  writeFile("kingpin/main/env/sky.tga", "lower");
  writeFile("kingpin/main/env/Sky.pcx", "mixed");
  writeFile("kingpin/main/env/sky.PCX", "other");
  // "sky.tga" matches two files and takes the exact spelling, although "SKY.tga" comes earlier in
  // byte order. "SKY.Pcx" is spelled like neither candidate, so byte order decides: 'S' (0x53)
  // comes before 's' (0x73), which gives "Sky.pcx". The pairs exist side by side only on a file
  // system that tells case apart.
  EngineCall call(packageRequest({"/MAIN/maps/city1.bsp", "/main/TEXTURES/walls/BRICK.TGA",
                                  "/main/env/sky.tga", "/main/env/SKY.Pcx"}));

  EXPECT_EQ(call.run(), 4);

  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()),
            (Strings{"main/Maps/City1.BSP", "main/textures/Walls/brick.tga", "main/env/sky.tga",
                     "main/env/Sky.pcx"}));
  EXPECT_EQ(entryBytes(archivePath(), "main/env/sky.tga"), "lower");
  EXPECT_EQ(entryBytes(archivePath(), "main/env/Sky.pcx"), "mixed");
}

// A file that a later file specification names again, in another spelling, is one entry, in the
// place of the first; each time it is named again it replaces the one before.
TEST_F(ZipEngineExecTest, AFileNamedAgainTakesThePlaceOfItsFirstEntry) {
  writeFile("kingpin/main/maps/a-map-whose-name-is-long.bsp", "map");
  writeFile("kingpin/main/b.txt", "b");
  // Six specifications name two files. The spellings differ in case and in "." and ".." steps, so
  // the engine has to compare the file that was found and not the text it was given; otherwise the
  // archive would hold the same name several times.
  EngineCall call(
      packageRequest({"/main/maps/a-map-whose-name-is-long.bsp", "/main/b.txt",
                      "/main/./maps/A-MAP-WHOSE-NAME-IS-LONG.BSP", "/main/B.TXT",
                      "/main/maps/../maps/a-map-whose-name-is-long.bsp", "/MAIN/b.txt"}));

  EXPECT_EQ(call.run(), 2);

  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()),
            (Strings{"main/maps/a-map-whose-name-is-long.bsp", "main/b.txt"}));
  EXPECT_EQ(entryBytes(archivePath(), "main/b.txt"), "b");
}

TEST_F(ZipEngineExecTest, FindsNamesBeyondAsciiWithoutRegardToCase) {
  writeFile(QString::fromUtf8("kingpin/main/sound/Ärger/Straße.wav"), "wav");
  EngineCall call(packageRequest({"/main/sound/ärger/STRAßE.WAV"}));
  EXPECT_EQ(call.run(), 1);
  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/sound/Ärger/Straße.wav"}));
}

// The letters match as the contents table matches them, by Unicode's simple case folding: the
// dotted capital İ is no "i" (so the table's "No" and the archive agree), the long s is an "s",
// the final sigma a sigma.
TEST_F(ZipEngineExecTest, FindsNamesByTheProgramsOneCaseFolding) {
  writeFile("kingpin/t/istanbul.tga", "a");
  writeFile("kingpin/t/sky.tga", "b");
  writeFile(QString::fromUtf8("kingpin/t/λόγοσ.tga"), "c");
  writeFile(QString::fromUtf8("kingpin/t/Ꭰ.tga"), "d");
  // Only the first name fails, hence 3 added of 4. The last pair guards the direction of the
  // folding: in Cherokee the small letter folds to the capital, the reverse of the Latin and Greek
  // letters here.
  EngineCall call(packageRequest({"t/İSTANBUL.tga", "t/ſKY.tga", "t/ΛΌΓΟς.TGA", "t/ꭰ.tga"}));
  EXPECT_EQ(call.run(), 3);
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"t/sky.tga", "t/λόγοσ.tga", "t/Ꭰ.tga"}));
  EXPECT_EQ(call.messages(), Strings{"Not found: \"t/İSTANBUL.tga\"."});
}

// A zip entry's MS-DOS time holds the years 1980 to 2107: a file dated outside them is stored at
// the nearer end, never at a date that the field's overflow would make of it.
TEST_F(ZipEngineExecTest, EntryTimesOutsideTheZipsRangeAreStoredAtItsEnds) {
  // The times are local, as a zip's MS-DOS time has no zone. That time counts seconds in steps of
  // two, so the last one it can hold ends in 23:59:58, and the case inside the range uses an even
  // second (14) to come back unchanged.
  const struct {
    const char* name;
    QDateTime modified;
    QDateTime stored;
  } cases[] = {
      {"late.txt", QDateTime(QDate(2150, 6, 1), QTime(12, 0)),
       QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58))},
      {"early.txt", QDateTime(QDate(1979, 12, 31), QTime(12, 0)),
       QDateTime(QDate(1980, 1, 1), QTime(0, 0))},
      {"inside.txt", QDateTime(QDate(2024, 2, 29), QTime(8, 30, 14)),
       QDateTime(QDate(2024, 2, 29), QTime(8, 30, 14))},
  };
  Strings specs;
  for (const auto& c : cases) {
    writeFile(QStringLiteral("kingpin/") + c.name, "x");
    // The file is opened again because setFileTime works on an open file, and its time is set
    // after the content is written, since a later write would move it to the present.
    QFile file(path(QStringLiteral("kingpin/") + c.name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(c.modified, QFileDevice::FileModificationTime));
    specs.push_back(c.name);
  }
  EngineCall call(packageRequest(specs));
  EXPECT_EQ(call.run(), 3);
  for (const auto& c : cases) {
    const std::optional<formats::ZipEntry> entry = centralEntry(archivePath(), c.name);
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(entry->modified(), c.stored.toSecsSinceEpoch()) << c.name;
  }
}

TEST_F(ZipEngineExecTest, WithoutDirectoryNamesEntriesTakeTheBareName) {
  // The description pass: the root is the folder of the file, the file specification its bare name.
  writeFile("runtime/File_Id.diz", "A map.\n");
  AddRequest request;
  request.archive = archive();
  request.root = path("runtime").toStdString();
  request.specs = {"File_Id.diz"};
  request.keepDirNames = false;
  EngineCall call(request);
  EXPECT_EQ(call.run(), 1);
  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"File_Id.diz"}));
}

TEST_F(ZipEngineExecTest, ALaterFileOfTheSameEntryNameTakesThePlaceOfTheEarlierOne) {
  writeFile("kingpin/a/x.txt", "first");
  writeFile("kingpin/b/x.txt", "second");
  writeFile("kingpin/b/y.txt", "y");
  // Without directory names both a/x.txt and b/x.txt become x.txt. The later file supplies the
  // content, but the entry keeps the first place, ahead of y.txt. The file that lost is left out
  // of the totals too: 6 + 1 = 7 bytes, with nothing for the 5 of "first".
  AddRequest request = packageRequest({"a/x.txt", "b/y.txt", "b/x.txt"});
  request.keepDirNames = false;
  EngineCall call(request);
  EXPECT_EQ(call.run(), 2);
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"x.txt", "y.txt"}));
  EXPECT_EQ(entryBytes(archivePath(), "x.txt"), "second");
  EXPECT_EQ(call.progress(), "files 2, bytes 7 | x.txt 6/6 | y.txt 1/1 | end");
}

TEST_F(ZipEngineExecTest, WithoutARootSpecificationsAreTakenFromTheWorkingDirectory) {
  writeFile("here/a.txt", "a");
  AddRequest request;
  request.archive = archive();
  // The relative name is found only while the working directory is the test's temporary folder,
  // which is where writeFile puts here/a.txt.
  request.specs = {"here/a.txt"};
  EngineCall call(request);
  EXPECT_EQ(call.run(), 1);
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"here/a.txt"}));
}

TEST_F(ZipEngineExecTest, AMissingRootIsReportedOnce) {
  // No file is written here, so the root folder never comes into being. The one message stands for
  // both specifications; neither is also told as not found.
  AddRequest request = packageRequest({"a.txt", "b.txt"});
  EngineCall call(request);
  EXPECT_EQ(call.run(), 0);
  EXPECT_EQ(call.messages(), (Strings{"The root folder \"" + root() + "\" does not exist."}));
  EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageNoRoot}));
}

TEST_F(ZipEngineExecTest, ARootWithABackslashOrTrailingSeparatorNamesTheSameFolder) {
  writeFile("kingpin/main/a.txt", "a");
  for (const std::string& given : {root() + "/", root() + "\\", root() + "//"}) {
    // Without this, the entry from the round before would still be in the archive and could
    // satisfy the check on the names.
    QFile::remove(archivePath());
    AddRequest request = packageRequest({"\\main\\a.txt"});
    request.root = given;
    EngineCall call(request);
    EXPECT_EQ(call.run(), 1) << given;
    EXPECT_EQ(zipEntries(archivePath()), (Strings{"main/a.txt"})) << given;
  }
}

TEST_F(ZipEngineExecTest, RecursedFoldersGiveEveryFileBelowThemInNameOrder) {
  writeFile("kingpin/main/maps/b.bsp", "b");
  writeFile("kingpin/main/maps/a.bsp", "a");
  writeFile("kingpin/main/maps/sub/c.txt", "c");
  writeFile("kingpin/main/maps/.hidden", "h");
  AddRequest request = packageRequest({"main/maps"});
  request.recurse = true;
  EngineCall call(request);
  EXPECT_EQ(call.run(), 3);
  EXPECT_EQ(zipEntries(archivePath()),
            (Strings{"main/maps/a.bsp", "main/maps/b.bsp", "main/maps/sub/c.txt"}));

  // The second add has to start a new archive. Added to the old one, .hidden would come behind the
  // entries already there, and the check that it is first, '.' sorting before 'a', would fail.
  QFile::remove(archivePath());
  request.hiddenFiles = true;
  EngineCall withHidden(request);
  EXPECT_EQ(withHidden.run(), 4);
  EXPECT_EQ(zipEntries(archivePath()).front(), "main/maps/.hidden");
}

TEST_F(ZipEngineExecTest, SeparateDirectoriesGetEntriesOfTheirOwn) {
  writeFile("kingpin/main/maps/a.bsp", "a");
  writeFile("kingpin/main/maps/b.bsp", "b");
  writeFile("kingpin/main/env/sky.tga", "s");
  // A directory entry stands just before the first file that needs it and is written once: "main/"
  // is not repeated for main/env. The six entries still count as 3, because run() counts files.
  AddRequest request = packageRequest({"main/maps/a.bsp", "main/maps/b.bsp", "main/env/sky.tga"});
  request.separateDirs = true;
  EngineCall call(request);
  EXPECT_EQ(call.run(), 3);
  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()),
            (Strings{"main/", "main/maps/", "main/maps/a.bsp", "main/maps/b.bsp", "main/env/",
                     "main/env/sky.tga"}));
}

TEST_F(ZipEngineExecTest, StoresFilesWithAListedSuffixAndEverythingAtLevelZero) {
  writeFile("kingpin/main/pics/logo.PNG", QByteArray("png").repeated(500));
  writeFile("kingpin/main/pics/logo.tga", QByteArray("tga").repeated(500));
  writeFile("kingpin/main/music.gz", QByteArray("gz").repeated(500));
  writeFile("kingpin/main/empty.txt", "");
  AddRequest request = packageRequest(
      {"main/pics/logo.PNG", "main/pics/logo.tga", "main/music.gz", "main/empty.txt"});
  // The suffixes are separated by colons and compared without regard to case, so ".png" covers
  // logo.PNG. The empty file is stored although .txt is not listed.
  request.storeSuffixes = ".gif:.png:.z:.gz";
  EngineCall call(request);
  EXPECT_EQ(call.run(), 4);
  expectArchiveValid(archivePath());
  EXPECT_EQ(entryMethod(archivePath(), "main/pics/logo.PNG"), "stor");
  EXPECT_EQ(entryMethod(archivePath(), "main/pics/logo.tga"), "defX");
  EXPECT_EQ(entryMethod(archivePath(), "main/music.gz"), "stor");
  EXPECT_EQ(entryMethod(archivePath(), "main/empty.txt"), "stor");
  EXPECT_EQ(entryBytes(archivePath(), "main/pics/logo.PNG"), QByteArray("png").repeated(500));
  // An empty file still reports its bytes once, which fills the caller's bar.
  EXPECT_EQ(call.progress(),
            "files 4, bytes 4000 | main/pics/logo.PNG 1500/1500 | "
            "main/pics/logo.tga 1500/1500 | main/music.gz 1000/1000 | "
            "main/empty.txt 0/0 | end");

  QFile::remove(archivePath());
  request.level = 0;
  EngineCall stored(request);
  EXPECT_EQ(stored.run(), 4);
  EXPECT_EQ(entryMethod(archivePath(), "main/pics/logo.tga"), "stor");
  expectArchiveValid(archivePath());
}

TEST_F(ZipEngineExecTest, TheStrongestLevelIsLibdeflatesLevelTenAndTheOthersTheirOwn) {
  // Words in an order that no level finds the same way, so that each level gives its own size.
  QByteArray text;
  // A fixed seed makes the text the same on every run; the unsigned product wraps at 2^32 by
  // design. The first step gives 3429651764: its top byte 204 % 48 = 12 is the start, and 52332 %
  // 7 = 0 gives the length 5 + 0, so the text begins with "amma ".
  std::uint32_t seed = 7;
  for (int i = 0; i < 40000; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += QByteArray("alpha beta gamma delta kingpin skyline barrel rusted ")
                .mid(static_cast<int>(seed >> 24) % 48, 5 + static_cast<int>(seed >> 16) % 7);
  }
  writeFile("kingpin/main/words.txt", text);
  // Compresses the same text directly with libdeflate to learn the size to expect. The buffer has
  // the library's own upper bound, so the call cannot run out of room and answer 0.
  const auto deflated = [&](int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::vector<char> out(libdeflate_deflate_compress_bound(compressor, text.size()));
    const std::size_t size = libdeflate_deflate_compress(compressor, text.constData(), text.size(),
                                                         out.data(), out.size());
    libdeflate_free_compressor(compressor);
    return static_cast<long long>(size);
  };
  // If levels 9 and 10 gave the same size, the loop below could not tell which of them the engine
  // used for its level 9.
  ASSERT_NE(deflated(9), deflated(10));
  for (const auto& [level, libdeflateLevel] : {std::pair{9, 10}, {6, 6}, {1, 1}}) {
    QFile::remove(archivePath());
    AddRequest request = packageRequest({"main/words.txt"});
    request.level = level;
    EngineCall call(request);
    EXPECT_EQ(call.run(), 1);
    EXPECT_EQ(entryCompressedSize(archivePath(), "main/words.txt"), deflated(libdeflateLevel))
        << level;
    EXPECT_EQ(entryBytes(archivePath(), "main/words.txt"), text) << level;
  }
}

TEST_F(ZipEngineExecTest, AddsToAnExistingArchiveAndReplacesAnEntryOfTheSameName) {
  writeFile("kingpin/main/a.txt", "old a");
  writeFile("kingpin/keep.txt", "kept");
  EngineCall first(packageRequest({"keep.txt", "main/a.txt"}));
  ASSERT_EQ(first.run(), 2);

  writeFile("kingpin/main/a.txt", "new a, longer than the old one");
  writeFile("kingpin/main/b.txt", "b");
  // The new file is named first on purpose. An entry that is replaced keeps its place and a new
  // one goes to the end, so the archive's order differs from the order of the request. The result
  // 2 counts the replaced file as well as the new one.
  EngineCall second(packageRequest({"main/b.txt", "main/a.txt"}));
  EXPECT_EQ(second.run(), 2);

  expectArchiveValid(archivePath());
  EXPECT_EQ(zipEntries(archivePath()), (Strings{"keep.txt", "main/a.txt", "main/b.txt"}));
  EXPECT_EQ(entryBytes(archivePath(), "keep.txt"), "kept");
  EXPECT_EQ(entryBytes(archivePath(), "main/a.txt"), "new a, longer than the old one");
  // The reports follow the order in which the archive holds the files.
  EXPECT_EQ(second.progress(), "files 2, bytes 31 | main/a.txt 30/30 | main/b.txt 1/1 | end");
}

TEST_F(ZipEngineExecTest, AddingToASelfExtractingArchiveKeepsTheProgramInFrontOfIt) {
  // A program and an end record with no entries, as the archive component makes an empty
  // self-extractor: the entries go after the program, their offsets counted from the start.
  const QByteArray program = randomBytes(5000, 7);
  // Builds the 22 bytes of an end record by hand: the signature, 12 zero bytes for disk numbers,
  // entry counts and directory size, the directory's offset, and a comment length of 0. The offset
  // is little-endian, so 88 13 00 00 is 0x1388 = 5000, the program's length. The zeros need an
  // explicit count because a C string would end at the first one.
  QByteArray end("PK\x05\x06", 4);
  end += QByteArray(12, '\0');
  end += QByteArray::fromHex("88130000");  // the directory starts at 5000
  end += QByteArray(2, '\0');
  writeFile("pack.exe", program + end);
  writeFile("kingpin/main/a.txt", "a");
  writeFile("kingpin/main/b.txt", "b");
  const QString exe = path("pack.exe");

  AddRequest request = packageRequest({"main/a.txt"});
  request.archive = exe.toStdString();
  EngineCall first(request);
  EXPECT_EQ(first.run(), 1);
  // The second add meets an archive that already holds an entry behind the program, while the
  // first met only the bare end record.
  request.specs = {"main/b.txt"};
  EngineCall second(request);
  EXPECT_EQ(second.run(), 1);

  EXPECT_TRUE(readFile(exe).startsWith(program));
  expectArchiveValid(exe);
  EXPECT_EQ(zipEntries(exe), (Strings{"main/a.txt", "main/b.txt"}));
  EXPECT_EQ(entryBytes(exe, "main/b.txt"), "b");
}

TEST_F(ZipEngineExecTest, AnEmptyFileOfTheArchiveNameBecomesTheArchive) {
  writeFile("kingpin/a.txt", "a");
  // A file of zero bytes counts as no archive yet and not as a damaged one, so the add goes
  // through.
  writeFile("out.zip", "");
  EngineCall call(packageRequest({"a.txt"}));
  EXPECT_EQ(call.run(), 1);
  expectArchiveValid(archivePath());
}

TEST_F(ZipEngineExecTest, TheArchiveIsNeverAddedToItself) {
  writeFile("kingpin/a.txt", "a");
  // An empty specification with recursion means the root folder itself. The archive lies in that
  // folder, so the second add comes across it on its walk and must skip it; the count stays 1.
  AddRequest request = packageRequest({""});
  request.archive = path("kingpin/self.zip").toStdString();
  request.recurse = true;
  EngineCall first(request);
  ASSERT_EQ(first.run(), 1);
  EngineCall second(request);
  EXPECT_EQ(second.run(), 1);
  EXPECT_EQ(zipEntries(path("kingpin/self.zip")), (Strings{"a.txt"}));
}

TEST_F(ZipEngineExecTest, SetsTheArchiveComment) {
  writeFile("kingpin/a.txt", "a");
  AddRequest request = packageRequest({"a.txt"});
  request.comment = "Packed by Ostrune";
  EngineCall call(request);
  EXPECT_EQ(call.run(), 1);
  const QByteArray bytes = readFile(archivePath());
  // The comment is the last field of a zip's end record, so with a comment set these are the
  // file's last bytes.
  EXPECT_TRUE(bytes.endsWith("Packed by Ostrune"));
  expectArchiveValid(archivePath());
}

TEST_F(ZipEngineExecTest, RefusesWhatItCannotDoSafelyAndWritesNothing) {
  writeFile("kingpin/a.txt", "a");
  struct Case {
    const char* name;
    // A plain function pointer is enough since the lambdas capture nothing. Each message is only
    // the beginning of the expected text; the loop adds the archive's path and the closing quote.
    void (*change)(AddRequest&);
    std::string message;
  };
  const Case cases[] = {
      {"encryption", [](AddRequest& r) { r.encrypt = true; },
       "Encryption is not supported. Nothing was added to \""},
      {"exclusions", [](AddRequest& r) { r.excludes = {"*.txt"}; },
       "Lists of files to leave out are not supported. Nothing was added to \""},
  };
  for (const Case& c : cases) {
    AddRequest request = packageRequest({"a.txt"});
    c.change(request);
    EngineCall call(request);
    EXPECT_EQ(call.run(), 0) << c.name;
    EXPECT_EQ(call.messages(), (Strings{c.message + archive() + "\"."})) << c.name;
    EXPECT_EQ(call.messageCodes(), (std::vector<int>{EngineMessageUnsupported})) << c.name;
    EXPECT_FALSE(QFile::exists(archivePath())) << c.name;
  }
}

TEST_F(ZipEngineExecTest, OptionsItLeavesAsideAreNamedAndTheAddGoesOn) {
  writeFile("kingpin/a.txt", "a");
  EngineCall call(packageRequest({"a.txt"}));
  // These are set in the record itself because AddRequest has no fields for them. The check that
  // a.txt still exists shows that move really was left aside and the source not removed.
  call.params().move = -1;
  call.params().freshen = -1;
  EXPECT_EQ(call.run(), 1);
  EXPECT_EQ(call.messages(), (Strings{"Options not supported, left aside: move, freshen."}));
  EXPECT_TRUE(QFile::exists(path("kingpin/a.txt")));
}

TEST_F(ZipEngineExecTest, ARecordItCannotReadAddsNothing) {
  writeFile("kingpin/a.txt", "a");
  EngineCall wrongEnd(packageRequest({"a.txt"}));
  // This one field is changed in a record that is otherwise good, so the refusal can come from
  // nothing else. The message still arrives, which means the callback is used even for a record
  // that is turned down.
  wrongEnd.params().seven = 0;
  EXPECT_EQ(wrongEnd.run(), 0);
  EXPECT_EQ(wrongEnd.messageCodes(), (std::vector<int>{EngineMessageBadParams}));

  EngineCall noName(packageRequest({"a.txt"}));
  noName.params().zipFileName = nullptr;
  EXPECT_EQ(noName.run(), 0);
  EXPECT_EQ(noName.messages(), (Strings{"No archive name was given. Nothing was added."}));
  // With no record there is no callback to tell, so the answer 0 is the only sign. The check after
  // it covers all three calls, as they share one archive path.
  EXPECT_EQ(engineExec()(nullptr), 0);
  EXPECT_FALSE(QFile::exists(archivePath()));
}

TEST_F(ZipEngineExecTest, TraceSaysHowTheWorkWasShared) {
  writeFile("kingpin/a.txt", "a");
  writeFile("kingpin/b.png", "b");
  AddRequest request = packageRequest({"a.txt", "b.png"});
  request.trace = true;
  request.storeSuffixes = ".png";
  EngineCall call(request);
  EXPECT_EQ(call.run(), 2);
  // An assertion that ends the test, because front() on an empty list is undefined.
  ASSERT_EQ(call.messages().size(), 1u);
  // a.txt is the one file compressed, and b.png is streamed because its suffix is listed for
  // storing. rfind with position 0 can match only at the start, so the rest of the message is left
  // open.
  EXPECT_EQ(call.messages().front().rfind("1 files compressed on 1 threads, 1 streamed.", 0), 0u)
      << call.messages().front();
}

}  // namespace
}  // namespace ostrune::test
