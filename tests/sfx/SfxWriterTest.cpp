#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "FileSizeCap.h"
#include "IconBuilder.h"
#include "StubBuilder.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "ZipBuilder.h"
#include "sfx/ArchiveShift.h"
#include "sfx/EZipArchiver.h"
#include "sfx/SfxHeader.h"
#include "sfx/SfxWriter.h"
#include "sfx/StubIcon.h"

namespace ostrune {
namespace {

using test::StubBuilder;
using test::ZipBuilder;

// The end record as the archive component's search finds it.
std::optional<ZipEndRecord> findEnd(QIODevice& archive) {
  try {
    return readEndRecord(archive, QStringLiteral("pack.zip"));
  } catch (const EZipArchiver&) {
    return std::nullopt;
  }
}

// Whether a zip tool finds every entry whole; its output on failure.
::testing::AssertionResult toolAccepts(const QString& program, const QStringList& arguments) {
  const test::ToolResult run =
      test::runTool(program, arguments, {}, QStringLiteral("C.UTF-8"), test::kZipToolWaitMs);
  if (run.exitCode != 0) {
    return ::testing::AssertionFailure() << run.out.toStdString() << run.err.toStdString();
  }
  return ::testing::AssertionSuccess();
}

class SfxWriterTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    stub = StubBuilder().padTo(40000).build();
    stubPath = writeFile("SfxStub.bin", stub);
    header = *buildSfxHeader({"Install Kingpin Map", "", "", ""}, 0);  // 32 bytes
    ZipBuilder::Entry sky;
    sky.name = "main/env/citybk.tga";
    sky.data = QByteArray(300, 't');
    sky.comment = "the sky";
    ZipBuilder::Entry drip;
    drip.name = "main/sound/world/drip.wav";
    drip.data = "RIFF";
    drip.method = 0;
    drip.centralExtra = QByteArray(
        "\x0a\x00\x04\x00"
        "abcd",
        8);
    zip.add("main/maps/city1.bsp", QByteArray(5000, 'b')).add(sky).add(drip);
    archive = zip.build(0, "packed by a test");
    archivePath = writeFile("pack.zip", archive);
    outputPath = path("pack.exe");
  }

  SfxWriteJob job() {
    SfxWriteJob j;
    j.outputPath = outputPath;
    j.stubPath = stubPath;
    j.header = header;
    j.archivePath = archivePath;
    j.readEnd = findEnd;
    j.processMessages = [this] {
      ++blocks;
      return true;
    };
    j.removeOldOutput = [this](const QString& file) {
      removed << file;
      return QFile::remove(file);
    };
    return j;
  }

  // The folder holds exactly these names (no temporary file was left behind).
  void expectFolder(QStringList names) {
    QStringList found = QDir(dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
    found.sort();
    names.sort();
    EXPECT_EQ(found, names);
  }

  QByteArray stub;
  QString stubPath;
  QByteArray header;
  ZipBuilder zip;  // what made archive
  QByteArray archive;
  QString archivePath;
  QString outputPath;
  int blocks = 0;
  QStringList removed;
};

TEST_F(SfxWriterTest, EveryPositionMovesByWhatStandsInFront) {
  ASSERT_EQ(header.size(), 32);
  ASSERT_EQ(writeSelfExtractor(job()), 0);
  const QByteArray program = readFile(outputPath);
  ASSERT_EQ(program.size(), archive.size() + 40032);
  EXPECT_EQ(program.left(40000), stub);
  EXPECT_EQ(program.mid(40000, 32), header);

  std::vector<std::uint32_t> moved;
  for (const std::uint32_t offset : ZipBuilder::statedLocalHeaderOffsets(archive)) {
    moved.push_back(offset + 40032);
  }
  EXPECT_EQ(ZipBuilder::statedLocalHeaderOffsets(program), moved);
  EXPECT_EQ(ZipBuilder::statedDirectoryOffset(program),
            ZipBuilder::statedDirectoryOffset(archive) + 40032);
  // Local headers and data are copied unchanged, and so is everything else but the offsets.
  const qsizetype directory = ZipBuilder::statedDirectoryOffset(archive);
  EXPECT_EQ(program.mid(40032, directory), archive.left(directory));
  EXPECT_TRUE(program.endsWith("packed by a test"));
  EXPECT_EQ(blocks, 3);  // after the stub, the entries and the directory

  EXPECT_TRUE(toolAccepts("unzip", {"-t", outputPath}));
  EXPECT_TRUE(toolAccepts("7z", {"t", outputPath}));
  // The writer leaves the zip file to its caller.
  EXPECT_EQ(readFile(archivePath), archive);
  expectFolder({"SfxStub.bin", "pack.zip", "pack.exe"});
}

// The windows get their turn after every piece; a run that is asked to stop there (Ctrl+C in
// the command-line tool) leaves no half program behind.
TEST_F(SfxWriterTest, AStopAfterAnyPieceLeavesNoProgramBehind) {
  SfxWriteJob whole = job();
  whole.pieceBytes = 4096;
  ASSERT_EQ(writeSelfExtractor(whole), 0);
  EXPECT_EQ(blocks, 10 + 1 + 1);  // the stub's pieces, the entries, the directory
  QFile::remove(outputPath);
  for (const int stopAt : {1, 10, 11, 12}) {
    SfxWriteJob stopped = whole;
    int seen = 0;
    stopped.processMessages = [&] { return ++seen < stopAt; };
    EXPECT_EQ(writeSelfExtractor(stopped), SfxResult::kWriteFailed) << stopAt;
    EXPECT_EQ(seen, stopAt);
    expectFolder({"SfxStub.bin", "pack.zip"});
  }
}

// The archive that zip built, as the program holds it: cut after its end record and comment,
// with each central header's local-header offset and the end record's directory offset moved by
// shift, and every other byte as it was.
QByteArray movedArchive(const ZipBuilder& zip, qsizetype entries, QByteArray archive,
                        std::uint32_t shift) {
  const qsizetype end = zip.endRecordOffset();
  for (qsizetype i = 0; i < entries; ++i) {
    const qsizetype at = zip.centralHeaderOffset(i) + 42;
    ZipBuilder::setLe32(archive, at, ZipBuilder::le32(archive, at) + shift);
  }
  ZipBuilder::setLe32(archive, end + 16, ZipBuilder::le32(archive, end + 16) + shift);
  const qsizetype commentLength = quint8(archive[end + 20]) | quint8(archive[end + 21]) << 8;
  return archive.left(end + 22 + commentLength);
}

TEST_F(SfxWriterTest, TheProgramIsTheStubTheBlockAndTheMovedArchiveByteForByte) {
  ZipBuilder many;
  for (int i = 0; i < 40; ++i) {
    QByteArray data(9000 + i * 97, '\0');
    for (qsizetype b = 0; b < data.size(); ++b) {
      data[b] = char((b * 7 + i) ^ (b >> 5));
    }
    many.add(QByteArray("main/textures/t") + QByteArray::number(i) + ".tga", data, i % 2 ? 0 : 8);
  }
  const struct Case {
    const char* what;
    ZipBuilder zip;
    qsizetype entries;
    QByteArray comment;
  } cases[] = {
      {"no entries", ZipBuilder(), 0, {}},
      {"an archive comment", ZipBuilder().add("a.txt", "alpha"), 1, "packed by a test"},
      {"names, extra fields and comments", zip, 3, "packed by a test"},
      {"data after the end record", ZipBuilder().add("a.txt", "alpha").trailer("left over"), 1,
       "a comment"},
      {"many entries", many, 40, "the last"},
  };
  for (const Case& c : cases) {
    const QByteArray built = c.zip.build(0, c.comment);
    writeFile("pack.zip", built);
    // In large pieces and in many small ones.
    for (const qint64 piece : {kCopyPieceBytes, qint64(4096)}) {
      SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << piece);
      SfxWriteJob j = job();
      j.pieceBytes = piece;
      ASSERT_EQ(writeSelfExtractor(j), 0);
      const QByteArray program = readFile(outputPath);
      EXPECT_EQ(program, stub + header + movedArchive(c.zip, c.entries, built, 40032));
      if (c.entries > 0) {
        EXPECT_TRUE(toolAccepts("unzip", {"-tq", outputPath}));
      }
      QFile::remove(outputPath);
    }
  }
}

TEST_F(SfxWriterTest, RefusedAndFailedConversionsLeaveTheOldProgram) {
  const auto past4Gb = [](QIODevice& file) {
    std::optional<ZipEndRecord> found = findEnd(file);
    found->archiveEnd = 0xFFFFFFF0;
    return found;
  };
  QByteArray bent = archive;
  bent.replace(bent.indexOf("PK\x01\x02"), 2, "XX");
  const struct Case {
    const char* what;
    QByteArray zip;
    std::function<std::optional<ZipEndRecord>(QIODevice&)> readEnd;
    int result;
  } cases[] = {
      {"Zip64 records", ZipBuilder().add("a.txt", "alpha").zip64().build(), findEnd,
       SfxResult::kRefused},
      {"positions past 4 GB", archive, past4Gb, SfxResult::kRefused},
      {"a central header without its signature", bent, findEnd, SfxResult::kWriteFailed},
      {"no end record", archive, [](QIODevice&) { return std::nullopt; }, SfxResult::kCannotRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("pack.exe", "old program");
    writeFile("pack.zip", c.zip);
    SfxWriteJob j = job();
    j.readEnd = c.readEnd;
    EXPECT_EQ(writeSelfExtractor(j), c.result);
    EXPECT_EQ(readFile(outputPath), "old program");
    EXPECT_EQ(readFile(archivePath), c.zip);
    EXPECT_TRUE(removed.isEmpty());
    expectFolder({"SfxStub.bin", "pack.zip", "pack.exe"});
  }
}

TEST_F(SfxWriterTest, AnArchiveWithDataInFrontIsAppendedUnchanged) {
  // Offsets that do not count the bytes in front: they are not moved, and whatever follows the
  // end record goes in too.
  archive =
      ZipBuilder().prefix("some program").add("a.txt", "alpha").trailer("after").build(0, "note");
  writeFile("pack.zip", archive);
  SfxWriteJob j = job();
  j.offsetMismatch = true;
  ASSERT_EQ(writeSelfExtractor(j), 0);
  EXPECT_EQ(readFile(outputPath), stub + header + archive);
}

TEST_F(SfxWriterTest, TheEmptyModeWritesAnEndRecordAtItsOwnPosition) {
  SfxWriteJob j = job();
  j.emptyMode = true;
  j.archivePath.clear();
  ASSERT_EQ(writeSelfExtractor(j), 0);
  const QByteArray program = readFile(outputPath);
  ASSERT_EQ(program.size(), 40000 + 32 + 22);
  EXPECT_EQ(program.left(40032), stub + header);
  EXPECT_EQ(program.mid(40032), QByteArray("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0", 16) +
                                    QByteArray("\x60\x9c\x00\x00\x00\x00", 6));  // 40032
  EXPECT_EQ(ZipBuilder::statedDirectoryOffset(program), 40032u);
}

TEST_F(SfxWriterTest, TheIconReplacesOnlyTheStubsImage) {
  const QByteArray iconFile = test::iconFile32(0x77);
  SfxWriteJob j = job();
  j.icon = *SfxIcon::fromBytes(iconFile);
  ASSERT_EQ(writeSelfExtractor(j), 0);
  QByteArray expected = stub;
  expected.replace(StubBuilder().iconImagePosition(), 744, iconFile.mid(22));
  const QByteArray program = readFile(outputPath);
  EXPECT_EQ(program.left(40000), expected);
  EXPECT_EQ(program.mid(40000, 32), header);
  EXPECT_TRUE(toolAccepts("unzip", {"-t", outputPath}));
}

TEST_F(SfxWriterTest, TheBuiltStubTakesTheProgramsIcon) {
#ifndef OSTRUNE_STUB_FILE
  GTEST_SKIP() << "SfxStub.bin is not built here";
#else
  const QByteArray built = readFile(OSTRUNE_STUB_FILE);
  const std::optional<qint64> image = findStubIconImage(built);
  ASSERT_TRUE(image);
  writeFile("SfxStub.bin", built);
  SfxWriteJob j = job();
  j.icon = SfxIcon::loadFromFile(OSTRUNE_DATA_DIR "/ostrn.ico");
  ASSERT_EQ(writeSelfExtractor(j), 0);
  const QByteArray program = readFile(outputPath);
  EXPECT_EQ(program.mid(*image, 744), j.icon.save().mid(22));
  EXPECT_EQ(program.left(*image), built.left(*image));
  EXPECT_EQ(program.mid(*image + 744, built.size() - *image - 744), built.mid(*image + 744));
  EXPECT_TRUE(toolAccepts("unzip", {"-t", outputPath}));
  EXPECT_TRUE(toolAccepts("7z", {"t", outputPath}));
#endif
}

TEST_F(SfxWriterTest, IconsAndStubsThatDoNotFit) {
  const struct Case {
    const char* what;
    QByteArray stub;
    QByteArray icon;
    int result;
  } cases[] = {
      {"two images", stub, test::iconFile({{32, 32, 4}, {16, 16, 4}}), -12},
      {"16 x 16", stub, test::iconFile({{16, 16, 4}}), -12},
      {"no resources", StubBuilder().withoutResources().build(), test::iconFile32(), -10},
      {"no icon of identifier 1", StubBuilder().iconId(7).build(), test::iconFile32(), -10},
      // The stub is looked at first.
      {"no resources, 16 x 16", StubBuilder().withoutResources().build(),
       test::iconFile({{16, 16, 4}}), -10},
      {"no program image", QByteArray(4000, 'x'), test::iconFile32(), -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("SfxStub.bin", c.stub);
    SfxWriteJob j = job();
    j.icon = *SfxIcon::fromBytes(c.icon);
    EXPECT_EQ(writeSelfExtractor(j), c.result);
    expectFolder({"SfxStub.bin", "pack.zip"});
    EXPECT_EQ(readFile(archivePath), archive);
    // Without an icon the same stub converts.
    j.icon = SfxIcon();
    EXPECT_EQ(writeSelfExtractor(j), 0);
    QFile::remove(outputPath);
  }
}

TEST_F(SfxWriterTest, AnOldProgramGoesOnlyWhenTheNewOneIsWhole) {
  writeFile("pack.exe", "old program");
  ASSERT_EQ(writeSelfExtractor(job()), 0);
  EXPECT_EQ(removed, QStringList{outputPath});
  EXPECT_EQ(readFile(outputPath).size(), archive.size() + 40032);

  // When the old one cannot be taken away, both stay and nothing new is left.
  writeFile("pack.exe", "old program");
  SfxWriteJob j = job();
  j.removeOldOutput = [](const QString&) { return false; };
  EXPECT_EQ(writeSelfExtractor(j), -1);
  EXPECT_EQ(readFile(outputPath), "old program");
  expectFolder({"SfxStub.bin", "pack.zip", "pack.exe"});

  // A failed conversion leaves the old program where it was.
  QFile::remove(stubPath);
  EXPECT_EQ(writeSelfExtractor(job()), -3);
  EXPECT_EQ(readFile(outputPath), "old program");
}

// The disk may report a failed write only at the sync; a rename may fail too. Neither puts a
// program in place, and the zip stays for its caller.
TEST_F(SfxWriterTest, AFailedSyncOrRenameIsReportedAndLeavesNoProgram) {
  writeFile("pack.exe", "old program");
  SfxWriteJob j = job();
  j.steps.sync = [](QFileDevice&) { return false; };
  EXPECT_EQ(writeSelfExtractor(j), SfxResult::kWriteFailed);
  EXPECT_EQ(readFile(outputPath), "old program");
  EXPECT_TRUE(removed.isEmpty());
  expectFolder({"SfxStub.bin", "pack.zip", "pack.exe"});

  // The old program was taken away (to the trash) just before the rename.
  j = job();
  j.steps.replace = [](const QString&, const QString&) { return false; };
  EXPECT_EQ(writeSelfExtractor(j), SfxResult::kCannotCreate);
  EXPECT_EQ(removed, QStringList{outputPath});
  EXPECT_EQ(readFile(archivePath), archive);
  expectFolder({"SfxStub.bin", "pack.zip"});
}

#ifdef Q_OS_UNIX
TEST_F(SfxWriterTest, ALinkOfTheProgramsNameIsNotFollowed) {
  const QString elsewhere = writeFile("elsewhere/keep.txt", "not to be overwritten");
  ASSERT_TRUE(QFile::link(elsewhere, outputPath));
  ASSERT_EQ(writeSelfExtractor(job()), 0);
  EXPECT_EQ(readFile(elsewhere), "not to be overwritten");
  EXPECT_FALSE(QFileInfo(outputPath).isSymLink());
  EXPECT_EQ(readFile(outputPath).size(), archive.size() + 40032);

  // A dangling link is a taken name too.
  QFile::remove(outputPath);
  ASSERT_TRUE(QFile::link(path("nowhere"), outputPath));
  SfxWriteJob j = job();
  j.removeOldOutput = [](const QString&) { return false; };
  EXPECT_EQ(writeSelfExtractor(j), -1);
  EXPECT_TRUE(QFileInfo(outputPath).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(path("nowhere")));
}

TEST_F(SfxWriterTest, AWriteCutShortAnywhereLeavesNothing) {
  // Caps inside the stub, the block, the local part, the directory and the end record.
  const qint64 whole = 40032 + archive.size();
  for (const qint64 cap : {100LL, 20000LL, 40010LL, 40032LL + 40, whole - 60, whole - 10}) {
    SCOPED_TRACE(cap);
    {
      const test::FileSizeCap limit(static_cast<rlim_t>(cap));
      EXPECT_EQ(writeSelfExtractor(job()), -2);
    }
    expectFolder({"SfxStub.bin", "pack.zip"});
  }
}
#endif

TEST_F(SfxWriterTest, UnreadableInputs) {
  SfxWriteJob j = job();
  j.stubPath = path("missing.bin");
  EXPECT_EQ(writeSelfExtractor(j), -3);
  j = job();
  j.archivePath = path("missing.zip");
  EXPECT_EQ(writeSelfExtractor(j), -3);
  j = job();
  j.readEnd = [](QIODevice&) { return std::nullopt; };
  EXPECT_EQ(writeSelfExtractor(j), -3);
  expectFolder({"SfxStub.bin", "pack.zip"});

  // A central directory header without its signature: the rewrite fails.
  QByteArray bent = archive;
  bent.replace(bent.indexOf("PK\x01\x02"), 2, "XX");
  writeFile("pack.zip", bent);
  EXPECT_EQ(writeSelfExtractor(job()), -2);
  expectFolder({"SfxStub.bin", "pack.zip"});

  // The output's folder does not exist.
  j = job();
  j.outputPath = path("missing/pack.exe");
  EXPECT_EQ(writeSelfExtractor(j), -1);
  expectFolder({"SfxStub.bin", "pack.zip"});
}

TEST_F(SfxWriterTest, AnArchiveThatEndsEarlyFailsTheLengthCheck) {
  SfxWriteJob j = job();
  j.readEnd = [](QIODevice& file) {
    std::optional<ZipEndRecord> found = findEnd(file);
    found->archiveEnd += 10;  // more than the copy can give
    return found;
  };
  EXPECT_EQ(writeSelfExtractor(j), -9);
  expectFolder({"SfxStub.bin", "pack.zip"});
}

TEST_F(SfxWriterTest, Zip64ArchivesAreRefused) {
  writeFile("pack.zip", ZipBuilder().add("a.txt", "alpha").zip64().build());
  EXPECT_EQ(writeSelfExtractor(job()), -9);
  expectFolder({"SfxStub.bin", "pack.zip"});
}

TEST(ArchiveShiftTest, PositionsBeyond32BitsAreRefused) {
  const QByteArray archive = ZipBuilder().add("a.txt", "alpha").add("b.txt", "beta").build();
  const quint32 directory = ZipBuilder::statedDirectoryOffset(archive);
  const QByteArray end = archive.right(22);
  auto rewrite = [&](qint64 shift) {
    QByteArray in = archive;
    QBuffer from(&in);
    from.open(QIODevice::ReadOnly);
    from.seek(directory);
    QByteArray out;
    QBuffer to(&out);
    to.open(QIODevice::WriteOnly);
    return rewriteCentralDirectory(from, to, end, shift, {});
  };
  EXPECT_EQ(rewrite(40032), ShiftResult::Done);
  // The first entry's offset 0 still fits; the directory's own offset does not.
  EXPECT_EQ(rewrite(0xFFFFFFFELL - directory + 1), ShiftResult::TooLarge);
  EXPECT_EQ(rewrite(0xFFFFFFFFLL), ShiftResult::TooLarge);

  // Counts and positions that the 32-bit end record cannot hold mark Zip64.
  QByteArray marked = end;
  qToLittleEndian<quint16>(0xFFFF, marked.data() + 10);
  EXPECT_TRUE(needsZip64(marked, {}));
  marked = end;
  qToLittleEndian<quint32>(0xFFFFFFFF, marked.data() + 16);
  EXPECT_TRUE(needsZip64(marked, {}));
  EXPECT_FALSE(needsZip64(end, archive.left(archive.size() - 22)));
}

}  // namespace
}  // namespace ostrune
