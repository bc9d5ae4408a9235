/*
 * Runs the self-extractor's Extractor on archives built in memory and checks both its report and
 * the files on disk. ExtractorTest::extract is the usual path: the bytes from ZipBuilder go
 * through a MemoryByteSource into a ZipArchive, and the Extractor writes the entries through a
 * StdTargetFolder while a ScriptedObserver answers its questions. The tests of path lengths,
 * clashing names and free space build these parts themselves and call the check alone, without
 * extracting. One test uses the target folder without an Extractor, to step between writing a file
 * and putting it in place.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <filesystem>

#include "TestSupport.h"
#include "ZipBuilder.h"
#include "core/Extractor.h"
#include "core/SfxError.h"
#include "formats/ByteSource.h"
#include "formats/ZipArchive.h"
#include "host/StdTargetFolder.h"

namespace ostrune::sfx {
namespace {

using test::ZipBuilder;

// Answers the overwrite questions from a script and records them.
class ScriptedObserver : public ExtractObserver {
 public:
  // A question beyond the script fails the test and is answered with Cancel, so the run ends
  // instead of going on with a made-up answer. With an empty script this also checks that nothing
  // is asked at all.
  OverwriteAnswer askOverwrite(const std::vector<std::string>& path) override {
    asked.push_back(joinPath(path, '/'));
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question about " << asked.back();
      return OverwriteAnswer::Cancel;
    }
    // Each answer is used once, in the order of the questions, so a test fills the script again
    // before its next run.
    const OverwriteAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void progress(const formats::ZipEntry& entry, std::uint64_t done, std::uint64_t total) override {
    lastDone = done;
    lastTotal = total;
    // Polled next after the entry's first block: the file is begun, then thrown away.
    if (stopAt && entry.name == *stopAt) {
      // Nothing resets this flag, so every later poll in the same test also asks for a stop.
      stop = true;
    }
  }
  bool stopRequested() override { return stop; }

  std::deque<OverwriteAnswer> answers;
  std::vector<std::string> asked;
  // The entry whose first progress report sets stop; without a value no run is stopped.
  std::optional<std::string> stopAt;
  bool stop = false;
  // The figures of the latest report; after a complete run done has reached total.
  std::uint64_t lastDone = 0;
  std::uint64_t lastTotal = 0;
};

class ExtractorTest : public test::TempDirTest {
 protected:
  // Reads the archive afresh on each call but leaves the target folder as it is, so a second call
  // in one test meets the files of the first. Without a selection all entries are extracted; a
  // selection gives positions in the archive, counted from 0.
  ExtractResult extract(const QByteArray& zip,
                        formats::OverwriteMode mode = formats::OverwriteMode::Confirm,
                        std::optional<std::vector<std::size_t>> selection = std::nullopt) {
    // Kept in a member, because the source below is given a bare pointer into these bytes.
    bytes_ = zip;
    source_ = std::make_unique<formats::MemoryByteSource>(bytes_.constData(),
                                                          static_cast<std::size_t>(bytes_.size()));
    archive_ = std::make_unique<formats::ZipArchive>(*source_, 0, true);
    // The folder must be there before the run: in a folder that is gone no file can be created, as
    // the last test shows.
    QDir().mkpath(target());
    StdTargetFolder folder(QFile::encodeName(target()).toStdString());
    Extractor extractor(*archive_, folder, mode, observer);
    return selection ? extractor.run(*selection) : extractor.runAll();
  }
  QString target() const { return path("target"); }
  QByteArray extracted(const QString& name) const { return readFile(target() + "/" + name); }

  // Shared by all calls of extract in a test, so the questions asked add up over several runs
  // unless the test clears them.
  ScriptedObserver observer;

 private:
  // Declared in the order in which they are built on each other; members are destroyed in reverse,
  // so the archive goes first and the bytes last.
  QByteArray bytes_;
  std::unique_ptr<formats::MemoryByteSource> source_;
  std::unique_ptr<formats::ZipArchive> archive_;
};

// Puts each problem on one line as "name: reason", so a single comparison covers which entries
// failed, in which order and with which words.
std::vector<std::string> names(const std::vector<ExtractProblem>& problems) {
  std::vector<std::string> out;
  for (const ExtractProblem& problem : problems) {
    out.push_back(problem.name + ": " + problem.reason);
  }
  return out;
}

TEST_F(ExtractorTest, StoredAndDeflatedFilesAndTheirFoldersComeOutByteForByte) {
  QByteArray binary;
  for (int i = 0; i < 200000; ++i) {
    // Gives a pattern that repeats after 251 bytes, so deflate has something to shorten while
    // neighbouring bytes still differ: i = 1 gives 7919 % 251 = 138. The largest product, 199999 *
    // 7919 = 1583792081, still fits a 32-bit int.
    binary.append(static_cast<char>((i * 7919) % 251));
  }
  // The last argument of add is the zip method, 8 for deflated and 0 for stored. One name is
  // written with backslashes and must lead into folders all the same.
  const QByteArray zip = ZipBuilder()
                             .folder("main/")
                             .folder("main/env/")
                             .add("main/maps/city1.bsp", binary, 8)
                             .add("main/maps/city1.txt", "a readme", 0)
                             .add("main\\sound\\world\\drip.wav", "RIFF", 8)
                             .add("empty.txt", "", 0)
                             .build();
  const ExtractResult result = extract(zip);
  EXPECT_TRUE(result.complete());
  // Folders are not counted: the archive has six entries, four of them files.
  EXPECT_EQ(result.written, 4u);
  using Path = std::vector<std::string>;
  // Each path is a list of its parts, in the order of the archive, with the backslashes already
  // taken as separators.
  EXPECT_EQ(result.writtenFiles, (std::vector<Path>{{"main", "maps", "city1.bsp"},
                                                    {"main", "maps", "city1.txt"},
                                                    {"main", "sound", "world", "drip.wav"},
                                                    {"empty.txt"}}));
  EXPECT_EQ(extracted("main/maps/city1.bsp"), binary);
  EXPECT_EQ(extracted("main/maps/city1.txt"), "a readme");
  EXPECT_EQ(extracted("main/sound/world/drip.wav"), "RIFF");
  EXPECT_TRUE(QFileInfo(target() + "/empty.txt").isFile());
  EXPECT_TRUE(QFileInfo(target() + "/main/env").isDir());
  // The total counts unpacked bytes: 200000 of the map, 8 of "a readme", 4 of "RIFF" and none of
  // the empty file, 200012 in all.
  EXPECT_EQ(observer.lastTotal, static_cast<std::uint64_t>(binary.size() + 8 + 4));
  EXPECT_EQ(observer.lastDone, static_cast<std::uint64_t>(binary.size() + 8 + 4));
  // No temporary file is left beside them.
  EXPECT_EQ(QDir(target() + "/main/maps").entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ExtractorTest, FilesKeepTheirModificationTimes) {
  ZipBuilder::Entry stamped{"a.txt", "a"};
  stamped.unixTime = 1234567890;
  ZipBuilder::Entry dos{"b.txt", "b"};
  // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day below: 23 *
  // 512 + 2 * 32 + 1 = 11841.
  dos.dosDate = ((2003 - 1980) << 9) | (2 << 5) | 1;  // 1 February 2003
  // The hours start at bit 11 and the minutes at bit 5; the lowest five bits count seconds in
  // steps of two and stay 0.
  dos.dosTime = (8 << 11) | (30 << 5);                // 08:30:00
  ASSERT_TRUE(extract(ZipBuilder().add(stamped).add(dos).build()).complete());
  EXPECT_EQ(QFileInfo(target() + "/a.txt").lastModified().toSecsSinceEpoch(), 1234567890);
  // DOS fields name no time zone and are taken as local time, while a Unix time is one moment
  // everywhere, so the two files are compared in different ways.
  const QDateTime local(QDate(2003, 2, 1), QTime(8, 30), Qt::LocalTime);
  EXPECT_EQ(QFileInfo(target() + "/b.txt").lastModified(), local);
}

TEST_F(ExtractorTest, NamesThatAreNotAsciiBecomeUtf8FileNames) {
  ZipBuilder::Entry utf8{"maps/K\xC3\xB6nig \xE2\x82\xAC.bsp", "k"};
  // The flag marks the name as UTF-8. The next entry goes without it and is read as code page 437,
  // where byte 0x81 is ü.
  utf8.flags = formats::ZipEntry::Utf8Name;
  // The name is split after \x81, because the b and e that follow are hexadecimal digits and would
  // be read as part of the escape.
  ZipBuilder::Entry cp437{
      "textures/\x81"
      "ber.tga",
      "u"};
  ASSERT_TRUE(extract(ZipBuilder().add(utf8).add(cp437).build()).complete());
  EXPECT_EQ(extracted(QString::fromUtf8("maps/K\u00F6nig \u20AC.bsp")), "k");
  EXPECT_EQ(extracted(QString::fromUtf8("textures/\u00FCber.tga")), "u");
}

TEST_F(ExtractorTest, NamesThatCouldLeaveTheFolderAreRefusedAndNothingIsWrittenOutside) {
  // An absolute path inside the test's own folder, so that a file written there would show in the
  // listing at the end.
  const QByteArray absolute = QFile::encodeName(path("outside/abs.txt"));
  // Both separators are tried, and a path that climbs in its sum alone: a/../../evil3.txt goes one
  // folder down and two up.
  const QByteArray zip = ZipBuilder()
                             .add("../evil.txt", "evil")
                             .add("..\\evil2.txt", "evil")
                             .add("a/../../evil3.txt", "evil")
                             .add(absolute, "evil")
                             .add("C:\\evil4.txt", "evil")
                             .add("good.txt", "good")
                             .build();
  const ExtractResult result = extract(zip);
  EXPECT_FALSE(result.complete());
  // A refused name does not end the run; good.txt comes after all of them and is still written.
  EXPECT_EQ(result.written, 1u);
  const std::string climbs = "refused because it climbs out of the folder with \"..\"";
  EXPECT_EQ(
      names(result.problems),
      (std::vector<std::string>{"../evil.txt: " + climbs, "..\\evil2.txt: " + climbs,
                                "a/../../evil3.txt: " + climbs,
                                absolute.toStdString() + ": refused because it is an absolute path",
                                "C:\\evil4.txt: refused because it names a drive"}));
  EXPECT_EQ(extracted("good.txt"), "good");
  // The test's folder holds the target and nothing else: no evil file, no "outside" folder.
  EXPECT_EQ(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"target"});
  EXPECT_EQ(QDir(target()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"good.txt"});
}

TEST_F(ExtractorTest, AFileWithAWrongCrcIsNotKeptAndTheOneItWouldReplaceStays) {
  ZipBuilder::Entry bad{"main/a.txt", "new contents"};
  // Not the checksum of these bytes. The mismatch can show only after the whole entry is unpacked,
  // so the new contents must not touch the old file until then.
  bad.crc = 1;
  ZipBuilder::Entry badNew{"main/b.txt", "new contents"};
  badNew.crc = 1;
  // Just a.txt has a file to replace; b.txt has none, so the test covers both a file that must
  // stay and a name that must remain free.
  writeFile("target/main/a.txt", "old contents");
  const ExtractResult result =
      extract(ZipBuilder().add(bad).add(badNew).add("main/c.txt", "c").build(),
              formats::OverwriteMode::Always);
  EXPECT_EQ(names(result.problems),
            (std::vector<std::string>{"main/a.txt: its data is damaged (the CRC does not match)",
                                      "main/b.txt: its data is damaged (the CRC does not match)"}));
  EXPECT_EQ(extracted("main/a.txt"), "old contents");
  EXPECT_FALSE(QFileInfo::exists(target() + "/main/b.txt"));
  EXPECT_EQ(extracted("main/c.txt"), "c");
  // Neither b.txt nor a temporary file of the two failed entries is left, hidden ones included.
  EXPECT_EQ(QDir(target() + "/main").entryList(QDir::Files | QDir::Hidden),
            (QStringList{"a.txt", "c.txt"}));
}

TEST_F(ExtractorTest, TheOverwriteModesDecideAboutFilesThatExist) {
  const QByteArray zip = ZipBuilder()
                             .add("one.txt", "new 1")
                             .add("two.txt", "new 2")
                             .add("three.txt", "new 3")
                             .build();
  // Sets all three files back to "old"; needed before each run, since the one with Always has
  // replaced them.
  const auto prepare = [&] {
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
      writeFile(QStringLiteral("target/") + name, "old");
    }
  };
  prepare();
  ExtractResult result = extract(zip, formats::OverwriteMode::Always);
  EXPECT_TRUE(result.complete());
  EXPECT_EQ(result.written, 3u);
  EXPECT_EQ(extracted("two.txt"), "new 2");

  prepare();
  result = extract(zip, formats::OverwriteMode::Never);
  // Files left alone by the mode are no problem: the run is complete with none written and three
  // kept.
  EXPECT_TRUE(result.complete());
  EXPECT_EQ(result.written, 0u);
  EXPECT_TRUE(result.writtenFiles.empty());
  EXPECT_EQ(result.kept, 3u);
  EXPECT_EQ(extracted("two.txt"), "old");
  // The observer has seen both runs, so this holds for Always as well as for Never.
  EXPECT_TRUE(observer.asked.empty());
}

TEST_F(ExtractorTest, ConfirmAsksForEachFileUntilAnAnswerCoversTheRest) {
  const QByteArray zip = ZipBuilder()
                             .add("a.txt", "new")
                             .add("b.txt", "new")
                             .add("fresh.txt", "new")
                             .add("c.txt", "new")
                             .add("d.txt", "new")
                             .build();
  struct Case {
    std::deque<OverwriteAnswer> answers;
    std::vector<std::string> asked;
    // What each of the four files holds after the run.
    QByteArray a, b, c, d;
    bool stopped;
  };
  using A = OverwriteAnswer;
  // fresh.txt stands between b.txt and c.txt in the archive, so it shows whether the run went on
  // after the second answer. The "to all" answers also cover the file they were asked about: in
  // the second case b.txt is already new.
  const Case cases[] = {
      {{A::Yes, A::No, A::Yes, A::No},
       {"a.txt", "b.txt", "c.txt", "d.txt"},
       "new",
       "old",
       "new",
       "old",
       false},
      {{A::No, A::YesToAll}, {"a.txt", "b.txt"}, "old", "new", "new", "new", false},
      {{A::Yes, A::NoToAll}, {"a.txt", "b.txt"}, "new", "old", "old", "old", false},
      {{A::Yes, A::Cancel}, {"a.txt", "b.txt"}, "new", "old", "old", "old", true},
  };
  for (const Case& c : cases) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
      writeFile(QStringLiteral("target/") + name, "old");
    }
    // An earlier case may have written it; it must be missing again to be written without a
    // question.
    QFile::remove(target() + "/fresh.txt");
    observer.asked.clear();
    // The script holds as many answers as there should be questions: one question more fails in
    // askOverwrite, one less shows in the comparison of asked.
    observer.answers = c.answers;
    const ExtractResult result = extract(zip, formats::OverwriteMode::Confirm);
    EXPECT_EQ(observer.asked, c.asked);
    EXPECT_EQ(extracted("a.txt"), c.a);
    EXPECT_EQ(extracted("b.txt"), c.b);
    EXPECT_EQ(extracted("c.txt"), c.c);
    EXPECT_EQ(extracted("d.txt"), c.d);
    // Cancel marks the run as stopped, but the files it leaves untouched are not reported as
    // problems.
    EXPECT_EQ(result.stopped, c.stopped);
    // A file that did not exist is written without a question, unless Cancel came first.
    EXPECT_EQ(QFileInfo::exists(target() + "/fresh.txt"), !c.stopped);
    EXPECT_TRUE(result.problems.empty());
  }
}

TEST_F(ExtractorTest, FilesAndFoldersInTheWayAreReported) {
  // Here a file takes the place of a folder, and below a folder takes the place of a file. Always
  // replaces files by files, so neither may be removed to make room, and the run goes on to
  // ok.txt.
  writeFile("target/maps", "a file where a folder must go");
  QDir().mkpath(target() + "/readme.txt");
  const ExtractResult result =
      extract(ZipBuilder().add("maps/a.bsp", "a").add("readme.txt", "r").add("ok.txt", "o").build(),
              formats::OverwriteMode::Always);
  EXPECT_EQ(names(result.problems),
            (std::vector<std::string>{
                "maps/a.bsp: the folder maps cannot be made: a file of that name exists",
                "readme.txt: a folder of that name exists"}));
  EXPECT_EQ(extracted("ok.txt"), "o");
  EXPECT_EQ(extracted("maps"), "a file where a folder must go");
}

TEST_F(ExtractorTest, StoppingThrowsAwayTheFileBegunAndExtractsNothingMore) {
  // The stop is asked for at the first progress report of big.bin, between a file that is finished
  // and one that is not begun.
  observer.stopAt = "big.bin";
  const ExtractResult result = extract(ZipBuilder()
                                           .add("first.txt", "1")
                                           .add("big.bin", QByteArray(300000, 'x'), 0)
                                           .add("last.txt", "l")
                                           .build());
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.complete());
  // first.txt was in place before the stop and stays there; it is the one file counted.
  EXPECT_EQ(result.written, 1u);
  EXPECT_EQ(QDir(target()).entryList(QDir::Files), QStringList{"first.txt"});
}

TEST_F(ExtractorTest, OnlyTheChosenEntriesAreExtracted) {
  // Positions 0 and 2 leave out b.txt, and entries that were not chosen do not make the result
  // incomplete.
  const ExtractResult result =
      extract(ZipBuilder().add("a.txt", "a").add("b.txt", "b").add("c.txt", "c").build(),
              formats::OverwriteMode::Confirm, std::vector<std::size_t>{0, 2});
  EXPECT_TRUE(result.complete());
  EXPECT_EQ(QDir(target()).entryList(QDir::Files), (QStringList{"a.txt", "c.txt"}));
}

// The file is written under a temporary name beside its place: a name near the system's limit of
// 255 bytes for one name still has room for that.
TEST_F(ExtractorTest, NamesAsLongAsTheSystemAllowsAreWrittenAndReplaced) {
  // 251 + 4 = 255 bytes, the most one name can have.
  const std::string longest = std::string(251, 'k') + ".bsp";
  // The folder does not count towards the limit of a single name: 125 times two bytes and ".bsp"
  // make 254 bytes, in just 129 characters.
  std::string twoByte = "maps/";
  for (int i = 0; i < 125; ++i) {
    twoByte += "\xC3\xB6";  // 250 bytes of "ö"
  }
  twoByte += ".bsp";
  const QByteArray zip =
      ZipBuilder().add(longest.c_str(), "long").add(twoByte.c_str(), "umlauts", 8).build();
  EXPECT_TRUE(extract(zip).complete());
  // The second run finds both files in place, so it goes through replacing as well as creating;
  // one answer covers both questions.
  observer.answers = {OverwriteAnswer::YesToAll};
  const ExtractResult again = extract(zip);
  EXPECT_TRUE(again.complete());
  EXPECT_EQ(again.written, 2u);
  EXPECT_EQ(extracted(QString::fromStdString(longest)), "long");
  EXPECT_EQ(extracted(QString::fromStdString(twoByte)), "umlauts");
  // The maps folder is not listed here, so one file in each folder means that both runs cleaned up
  // their temporary names.
  EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  EXPECT_EQ(QDir(target() + "/maps").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Windows holds at most 255 UTF-16 units in a name: a longer one is refused for what it is, not
// with the system's "File not found" and the name twice.
TEST_F(ExtractorTest, ANameLongerThanWindowsHoldsIsRefusedAsTooLong) {
  // 296 + 4 = 300 characters in the file's name; in the next path it is the folder that is too
  // long, at 256 one above the limit.
  const std::string tooLong = std::string(296, 'L') + ".txt";
  const std::string longFolder = std::string(256, 'd') + "/a.txt";
  const ExtractResult result = extract(ZipBuilder()
                                           .add(tooLong.c_str(), "x")
                                           .add(longFolder.c_str(), "x")
                                           .add("ok.txt", "o")
                                           .build());
  const std::string reason =
      ": its name is too long: Windows holds at most 255 characters in the name of a file or "
      "folder";
  EXPECT_EQ(names(result.problems),
            (std::vector<std::string>{tooLong + reason, longFolder + reason}));
  // The long folder is not made either: the entry is refused before anything is created for it.
  EXPECT_EQ(QDir(target()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"ok.txt"});
}

// Paths past the 259 characters that programs without long-path support open are extracted, with
// one warning before: the paths counted as Windows counts them, in UTF-16 units.
TEST_F(ExtractorTest, FilesAtPathsLongerThanPlainProgramsOpenAreNamedInOneWarning) {
  // 16 characters and a backslash, then main\ and the name: 260 characters, and 259.
  const std::string folder = "C:\\Games\\Kingpin";
  const std::string tooLong = "main/" + std::string(238, 'f');
  const std::string justFits = "main/" + std::string(237, 'f');
  // Counted in characters the whole path has 17 + 5 + 200 = 222 and fits; counted in bytes it
  // would have 422 and be warned of.
  std::string umlauts = "main/";
  for (int i = 0; i < 200; ++i) {
    umlauts += "\xC3\xB6";  // 400 bytes, 200 characters
  }
  const auto archiveOf = [](const std::vector<std::string>& names) {
    ZipBuilder builder;
    for (const std::string& name : names) {
      builder.add(name.c_str(), "x", 0);
    }
    return builder.build();
  };
  // The check works on names alone: the Windows folder is passed as text and need not exist, and
  // the target folder is there because an Extractor needs one.
  const auto warning = [&](const std::vector<std::string>& names) {
    const QByteArray zip = archiveOf(names);
    formats::MemoryByteSource source(zip.constData(), static_cast<std::size_t>(zip.size()));
    const formats::ZipArchive archive(source, 0, true);
    StdTargetFolder unused(QFile::encodeName(target()).toStdString());
    return Extractor(archive, unused, formats::OverwriteMode::Always, observer)
        .longPathWarningForAll(folder);
  };
  const std::string after =
      "\n\nPrograms without support for long paths may not open such files. The files are "
      "extracted all the same.";
  // The last path would have 17 + 4 + 5 + 238 = 264 characters, but con is a device name on
  // Windows, and an entry that is refused is not warned of.
  EXPECT_EQ(warning({"main/short.txt", justFits, umlauts, "con/" + tooLong}), "");
  // The third name ends in a slash and is a folder, so one file is counted.
  EXPECT_EQ(warning({"main/short.txt", tooLong, tooLong + "/"}),
            "1 file will be extracted into " + folder +
                " at a path longer than 259 characters:\n\nmain\\" + std::string(238, 'f') + after);
  std::vector<std::string> five;
  // Five paths from a/ to e/, each of 17 + 2 + 250 = 269 characters. The warning names the first
  // three and gives the rest as a number.
  for (char c = 'a'; c < 'f'; ++c) {
    five.push_back(std::string(1, c) + "/" + std::string(250, 'x'));
  }
  EXPECT_EQ(warning(five), "5 files will be extracted into " + folder +
                               " at paths longer than 259 characters:\n\na\\" +
                               std::string(250, 'x') + "\nb\\" + std::string(250, 'x') + "\nc\\" +
                               std::string(250, 'x') + "\n... and 2 more." + after);
}

// Two entries whose names Windows takes for one file would be one file: the second would
// replace the first without a word, and a question about "a file that exists already" would be
// about the package's own.
TEST(ExtractorNamesTest, EntriesThatAreOneFileOnWindowsMakeTheArchiveRefused) {
  // Names count as one when they differ in letter case, also outside ASCII (Ä and ä), in the kind
  // of slash or by a leading "./". The refusal quotes both as the archive spells them, the earlier
  // one first.
  const struct Case {
    std::vector<std::string> names;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {{"a.txt", "b.txt", "A.TXT"},
       "the archive holds two entries that are one file on Windows: a.txt and A.TXT"},
      {{"main/x.txt", "main/x.txt"},
       "the archive holds two entries that are one file on Windows: main/x.txt and main/x.txt"},
      {{"main/x.txt", "./MAIN\\x.txt"},
       "the archive holds two entries that are one file on Windows: main/x.txt and ./MAIN\\x.txt"},
      {{"maps/\xC3\x84rger.bsp", "Maps/\xC3\xA4rger.bsp"},
       "the archive holds two entries that are one file on Windows: maps/\xC3\x84rger.bsp and "
       "Maps/\xC3\xA4rger.bsp"},
      // Folders of one name are one folder, which is no loss; a refused name is reported anyway.
      {{"main/", "MAIN/", "main/a.txt", "con", "CON"}, ""},
      // Dotted capital I is not i, in Windows' table as in the game's.
      {{"\xC4\xB0.txt", "i.txt", "a.txt", "b.txt"}, ""},
  };
  for (const Case& c : cases) {
    ZipBuilder builder;
    for (const std::string& name : c.names) {
      // A name that ends in a slash is a folder and gets no data.
      builder.add(name.c_str(), name.back() == '/' ? "" : "x", 0);
    }
    const QByteArray zip = builder.build();
    formats::MemoryByteSource source(zip.constData(), static_cast<std::size_t>(zip.size()));
    const formats::ZipArchive archive(source, 0, true);
    // Stays empty when nothing is thrown, which is what the accepted cases expect.
    std::string refusal;
    try {
      checkNamesAreDistinct(archive);
    } catch (const SfxError& e) {
      refusal = e.what();
    }
    EXPECT_EQ(refusal, c.refusal) << c.names.front();
  }
}

// A file that did not exist when it was begun keeps its name free until it is whole; when a
// file of that name appears meanwhile, that one stays and the new one is refused.
TEST_F(ExtractorTest, AFileThatAppearsWhileItsNameIsBeingWrittenIsKept) {
  // Works on the folder directly, because the other file has to appear between write and commit,
  // where an Extractor run leaves no room to step in.
  QDir().mkpath(target());
  StdTargetFolder folder(QFile::encodeName(target()).toStdString());
  std::unique_ptr<OutputFile> out = folder.create({"a.txt"}, false);
  const std::uint8_t bytes[] = {'n', 'e', 'w'};
  out->write(bytes, sizeof bytes);
  // Until commit the bytes lie under another name.
  EXPECT_FALSE(QFileInfo::exists(target() + "/a.txt"));
  writeFile("target/a.txt", "someone else's");
  try {
    out->commit(std::nullopt);
    ADD_FAILURE() << "the file was put in place over another";
  } catch (const SfxError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot create a.txt: File exists");
  }
  EXPECT_EQ(extracted("a.txt"), "someone else's");
  // The failed commit has already taken its temporary file away, although out still exists here.
  EXPECT_EQ(QDir(target()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
}

// A folder on a drive with the given free space.
class FolderWithRoom : public StdTargetFolder {
 public:
  // Takes the figure to report; std::nullopt says that the free space cannot be told.
  FolderWithRoom(std::filesystem::path root, std::optional<std::uint64_t> free)
      : StdTargetFolder(std::move(root)), free_(free) {}
  std::optional<std::uint64_t> freeSpace() override { return free_; }

 private:
  std::optional<std::uint64_t> free_;
};

// A megabyte of zeros deflates to a kilobyte: what the archive declares is what it will take.
TEST_F(ExtractorTest, EntriesThatTakeMoreThanTheFreeSpaceAreRefusedBeforeAnythingIsWritten) {
  const QByteArray zip =
      ZipBuilder().add("zeros.bin", QByteArray(1 << 20, '\0'), 8).add("b.txt", "b", 0).build();
  // Makes sure of the premise: the archive itself is far smaller than the 512 KB offered below, so
  // a check of its packed size would let it through.
  ASSERT_LT(zip.size(), 10000);
  formats::MemoryByteSource source(zip.constData(), static_cast<std::size_t>(zip.size()));
  const formats::ZipArchive archive(source, 0, true);
  const std::filesystem::path root = QFile::encodeName(path("target")).toStdString();
  FolderWithRoom small(root, 512 * 1024);
  const Extractor refused(archive, small, formats::OverwriteMode::Always, observer);
  try {
    refused.checkSpaceForAll();
    ADD_FAILURE() << "not refused";
  } catch (const SfxError& e) {
    EXPECT_EQ(std::string(e.what()),
              "there is not enough free space for the files: they take 1.0 MB, and the drive of "
              "the folder has 512.0 KB free");
  }
  EXPECT_NO_THROW(refused.checkSpace({1}));  // b.txt alone fits
  // The first value is the exact need, 1048576 bytes for zeros.bin and 1 for b.txt, so a drive
  // with just that much is enough. The second is an unknown amount, which is no ground for
  // refusing.
  for (const std::optional<std::uint64_t> free :
       {std::optional<std::uint64_t>((1 << 20) + 1), std::optional<std::uint64_t>()}) {
    FolderWithRoom enough(root, free);
    EXPECT_NO_THROW(
        Extractor(archive, enough, formats::OverwriteMode::Always, observer).checkSpaceForAll());
  }
  // None of the checks has made the target folder, whether it refused or agreed.
  EXPECT_FALSE(QFileInfo::exists(path("target")));
  // The real folder, which does not exist yet, tells the room of its parent's drive.
  StdTargetFolder missing(root / "below");
  EXPECT_TRUE(missing.freeSpace().has_value());
}

TEST_F(ExtractorTest, AFileThatCannotBeCreatedIsReportedWithTheSystemsReason) {
  // The folder vanished after it was chosen.
  const QByteArray zip = ZipBuilder().add("a.txt", "a").build();
  formats::MemoryByteSource source(zip.constData(), static_cast<std::size_t>(zip.size()));
  const formats::ZipArchive archive(source, 0, true);
  // Built by hand, because extract() would make the folder first. The folder is not made anew
  // during the run either: the file fails with the system's own words, and the run returns a
  // result instead of throwing.
  StdTargetFolder folder(QFile::encodeName(path("gone")).toStdString());
  const ExtractResult result =
      Extractor(archive, folder, formats::OverwriteMode::Always, observer).runAll();
  EXPECT_EQ(names(result.problems),
            std::vector<std::string>{"a.txt: cannot create a.txt: No such file or directory"});
}

}  // namespace
}  // namespace ostrune::sfx
