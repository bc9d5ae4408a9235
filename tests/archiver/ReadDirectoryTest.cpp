// Reading an archive's end record and central directory, on archives made by hand.
#include <gtest/gtest.h>

#include <QDir>

#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "ZipBuilder.h"
#include "archiver/TZipArchiver.h"
#include "sfx/ZipDirectory.h"

namespace ostrune {
namespace {

using test::ZipBuilder;

// Builds archives in memory, damages or extends some of them byte by byte, and checks what
// TZipArchiver makes of them. Giving the component a file name is what starts a read; its results
// are then taken from the component's fields, its messages from the recording dialogs, and the
// number of reads from the OnDirUpdate counter. Offsets for patching come from the ZipBuilder that
// made the bytes, so they hold only for that builder's layout.
class ReadDirectoryTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Counts failed reads too: the tests on damaged and missing archives expect one call for each
    // name set.
    zip.OnDirUpdate = [this] { ++directoryReads; };
  }
  // Writes the archive and reads its directory.
  void read(const QByteArray& bytes) {
    // Messages are cleared for each read, but directoryReads runs on over the whole test.
    dialogs.clear();
    writeFile("a.zip", bytes);
    // The name is the same each time, and the tests rely on the file being read again all the
    // same.
    zip.setZipFileName(path("a.zip"));
  }
  QStringList names() const {
    QStringList all;
    for (const ZipDirectoryEntry& entry : zip.ZipContents) {
      all.append(entry.name);
    }
    return all;
  }

  // Declared before zip, which is constructed with a reference to it and is destroyed first.
  test::RecordingDialogs dialogs;
  TZipArchiver zip{dialogs};
  int directoryReads = 0;
};

TEST_F(ReadDirectoryTest, AnArchiveWithItsEntriesAndComment) {
  const ZipBuilder builder = ZipBuilder()
                                 .add("main/maps/city1.bsp", "bsp", 0)
                                 .folder("main/env/")
                                 .add("File_Id.diz", "text", 0);
  const QByteArray bytes = builder.build(0, "Kingpin map");
  read(bytes);
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();
  // The folder entry is not listed, so index 1 below is File_Id.diz, the third entry added.
  EXPECT_EQ(names(), (QStringList{"main/maps/city1.bsp", "File_Id.diz"}));
  EXPECT_EQ(zip.ArchivePath, path("a.zip"));
  EXPECT_EQ(zip.ArchiveFileSize, bytes.size());
  EXPECT_EQ(zip.ArchiveEnd, bytes.size());
  EXPECT_EQ(zip.DirectoryStart, builder.directoryOffset());
  EXPECT_FALSE(zip.OffsetMismatch);
  EXPECT_EQ(zip.FirstEntryOffset, 0);
  EXPECT_EQ(zip.ArchiveComment, "Kingpin map");
  // The first entry takes a 30-byte local header, a 19-byte name and 3 bytes of data, the folder a
  // header and a 9-byte name: 52 + 39 = 91.
  EXPECT_EQ(zip.ZipContents[1].localHeaderOffset, quint64(30 + 19 + 3 + 30 + 9));
  // The fixed part of a central header, without the name.
  EXPECT_EQ(zip.ZipContents[0].header.size(), 46);
  EXPECT_EQ(directoryReads, 1);

  // The archive is what other programs accept, so the builder's layout is the format's.
  const test::ToolResult unzip = test::runTool("unzip", {"-tq", path("a.zip")});
  EXPECT_EQ(unzip.exitCode, 0) << unzip.out.toStdString();
}

TEST_F(ReadDirectoryTest, WhatFollowsTheEndRecord) {
  // Zero filling up to a multiple of 512 bytes is what some writers leave: no message.
  QByteArray bytes = ZipBuilder().add("a.bsp", "data").build();
  const qsizetype archive = bytes.size();
  // Both fillings below, 512 - archive and 412 - archive, need a positive length.
  ASSERT_LT(archive, 412);
  QByteArray zeros(512 - archive, '\0');
  read(bytes + zeros);
  EXPECT_TRUE(dialogs.shown().empty());
  // The archive ends with its end record, while the file size includes the zeros.
  EXPECT_EQ(zip.ArchiveEnd, archive);
  EXPECT_EQ(zip.ArchiveFileSize, 512);
  EXPECT_EQ(names(), QStringList{"a.bsp"});

  // 100 zero bytes after an archive of 412 bytes: the same.
  QByteArray padded = ZipBuilder().add("a.bsp", "data").build(0, QByteArray(412 - archive, 'c'));
  // The comment stretches the archive to 412 bytes, so that exactly 100 zeros complete the block.
  ASSERT_EQ(padded.size(), 412);
  read(padded + QByteArray(100, '\0'));
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(zip.ArchiveEnd, 412);

  // Each trailer breaks one condition: 412 + 100 fills the block but not with zeros, 412 + 99
  // stops at 511, and 412 + 612 reaches 1024, a multiple of 512 but with more zeros than the block
  // needed.
  struct Case {
    const char* what;
    QByteArray trailer;
  } cases[] = {
      {"100 other bytes", QByteArray(100, 'x')},
      {"zeros that do not fill a block", QByteArray(99, '\0')},
      {"a whole block of zeros", QByteArray(512 + 100, '\0')},
  };
  for (const Case& c : cases) {
    read(padded + c.trailer);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The archive is followed by data that does not belong to it (10204)."})
        << c.what;
    // The message does not end the read: the end is still found and the entries are listed.
    EXPECT_EQ(zip.ArchiveEnd, 412) << c.what;
    EXPECT_EQ(names(), QStringList{"a.bsp"}) << c.what;
  }
}

TEST_F(ReadDirectoryTest, DataInFrontIsReportedAndTheEntriesAreStillRead) {
  const ZipBuilder builder =
      ZipBuilder().prefix(QByteArray(1000, 's')).add("a.bsp", "a").add("b.wav", "b");
  read(builder.build());
  EXPECT_EQ(dialogs.texts(), QStringList{"The archive has data in front of it: its directory "
                                         "does not stand where its end record says (10203)."});
  EXPECT_TRUE(zip.OffsetMismatch);
  // The place where the directory really stands, not the one that the end record states.
  EXPECT_EQ(zip.DirectoryStart, builder.directoryOffset());
  EXPECT_EQ(names(), (QStringList{"a.bsp", "b.wav"}));
  EXPECT_EQ(zip.FirstEntryOffset, 0);  // as the entries state it
}

TEST_F(ReadDirectoryTest, DamagedArchivesEndTheReadWithTheirNumber) {
  const ZipBuilder builder = ZipBuilder().add("first.bsp", "1").add("second.tga", "2");
  const QByteArray good = builder.build();
  // Patches at end change the end record, those at second the central header of second.tga, so
  // first.bsp stays readable in each damaged directory.
  const qsizetype end = builder.endRecordOffset();
  const qsizetype second = builder.centralHeaderOffset(1);

  QByteArray moreEntries = good;  // states three entries: the third header runs into the end
  // The entry count stands twice in the end record, for this disk and in total. A third header
  // would start at the end record, where 22 bytes are left of the 46 it needs.
  ZipBuilder::setLe16(moreEntries, end + 8, 3);
  ZipBuilder::setLe16(moreEntries, end + 10, 3);
  QByteArray badSignature = good;
  badSignature[second] = 'X';
  QByteArray longName = good;  // the name runs past the end of the file
  // Offset 28 holds the name length and, below, offset 32 the comment length; 60000 fits the
  // 16-bit field but exceeds this small file.
  ZipBuilder::setLe16(longName, second + 28, 60000);
  QByteArray longComment = good;
  ZipBuilder::setLe16(longComment, second + 32, 60000);

  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
    QStringList names;
  } cases[] = {
      {"no end record",
       QByteArray(300, 'x'),
       path("a.zip") + " is not a zip archive: it has no end record (11036).",
       {}},
      {"too short for one",
       QByteArray(10, 'x'),
       path("a.zip") + " is not a zip archive: it has no end record (11036).",
       {}},
      {"a cut directory",
       moreEntries,
       "The directory of the archive is cut short: a header has fewer than 46 bytes (11013).",
       {"first.bsp", "second.tga"}},
      {"a wrong signature",
       badSignature,
       "The directory of the archive is damaged: a header has the wrong signature (11015).",
       {"first.bsp"}},
      {"a cut name",
       longName,
       "The directory of the archive is cut short: an entry name is incomplete (11017).",
       {"first.bsp"}},
      {"a cut comment",
       longComment,
       "The directory of the archive is cut short: an entry comment is incomplete (11022).",
       {"first.bsp"}},
  };
  for (const Case& c : cases) {
    read(c.bytes);
    // Only the last message is compared; if there were none, value(-1) would give an empty text
    // and the check would fail without a crash.
    EXPECT_EQ(dialogs.texts().value(dialogs.texts().size() - 1), c.text) << c.what;
    // Entries read before the damage stay listed.
    EXPECT_EQ(names(), c.names) << c.what;
  }
  EXPECT_EQ(directoryReads, int(std::size(cases)));
}

TEST_F(ReadDirectoryTest, NoArchiveReadsNothing) {
  // A real archive with a comment comes first, so that values left over from it would show in the
  // checks below.
  read(ZipBuilder().add("a.bsp", "a").build(0, "old"));
  ASSERT_EQ(zip.ZipContents.size(), 1);
  directoryReads = 0;
  QDir().mkpath(path("folder.zip"));
  // A missing file, a folder and a device that never comes to an end: none is a regular file, and
  // each has to clear the old contents without a message.
  for (const QString& name :
       {path("missing.zip"), path("folder.zip"), QStringLiteral("/dev/zero")}) {
    zip.setZipFileName(name);
    EXPECT_TRUE(zip.ZipContents.isEmpty());
    EXPECT_EQ(zip.ArchiveComment, "");
    EXPECT_EQ(zip.FirstEntryOffset, 0);
    EXPECT_EQ(zip.DirectoryStart, 0);
  }
  EXPECT_EQ(directoryReads, 3);
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ReadDirectoryTest, AnArchiveWithoutEntriesHasNoFirstEntry) {
  read(ZipBuilder().build());
  EXPECT_TRUE(dialogs.shown().empty());
  // An empty archive is just its end record of 22 bytes.
  EXPECT_EQ(zip.ArchiveEnd, 22);
  EXPECT_EQ(zip.FirstEntryOffset, 0);
  // Behind a stub, the empty archive's first entry would stand at its end.
  const QByteArray stub(4096, 'M');
  QByteArray behind = stub + ZipBuilder().build();
  // Offset 16 of the end record states where the directory starts. Setting it to 4096 makes it
  // agree with the real position, so no mismatch is reported.
  ZipBuilder::setLe32(behind, stub.size() + 16, quint32(stub.size()));
  read(behind);
  EXPECT_TRUE(dialogs.shown().empty());
  // With no entry to take the offset from, it is the end of the archive: 4096 + 22 = 4118.
  EXPECT_EQ(zip.FirstEntryOffset, stub.size() + 22);
  EXPECT_FALSE(zip.OffsetMismatch);
}

// The end record holds its markers, or, as the engine writes it when only an entry needs Zip64
// fields (a file of more than 4 GB that compresses well), its own values; the Zip64 end record
// stands in front of it either way.
TEST_F(ReadDirectoryTest, Zip64EndRecords) {
  const ZipBuilder builder = ZipBuilder().add("big.pak", "big").add("small.wav", "small").zip64();
  const QByteArray marked = builder.build();
  QByteArray ownValues = marked;
  const qsizetype end = builder.endRecordOffset();
  // The same entries without Zip64 records. In the marked archive these stand between the
  // directory and the end record, so the directory's size cannot be had by subtracting that
  // builder's offsets.
  const ZipBuilder plain = ZipBuilder(builder).zip64(false);
  // Replaces the markers field by field: both entry counts, then the directory's size at 12 and
  // its start at 16.
  ZipBuilder::setLe16(ownValues, end + 8, 2);
  ZipBuilder::setLe16(ownValues, end + 10, 2);
  ZipBuilder::setLe32(ownValues, end + 12,
                      quint32(plain.endRecordOffset() - plain.directoryOffset()));
  ZipBuilder::setLe32(ownValues, end + 16, quint32(plain.directoryOffset()));
  for (const QByteArray& bytes : {marked, ownValues}) {
    read(bytes);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();
    // Expected for ownValues as well, so the markers cannot be the only sign of a Zip64 archive.
    EXPECT_TRUE(zip.Zip64);
    EXPECT_FALSE(zip.OffsetMismatch);
    EXPECT_EQ(zip.DirectoryStart, builder.directoryOffset());
    EXPECT_EQ(names(), (QStringList{"big.pak", "small.wav"}));
  }
}

// An end record is taken only where it fits: a signature in the archive's comment is passed over,
// and a text that quotes one is no archive.
TEST_F(ReadDirectoryTest, OnlyAnEndRecordThatFits) {
  // As long as a real end record, and nearer the end of the file. Read as one, its comment length
  // would be 0x7878, or 30840, far beyond the file.
  const QByteArray fake = QByteArray("PK\x05\x06", 4) + QByteArray(18, 'x');
  read(ZipBuilder().add("a.bsp", "a").build(0, fake));
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();
  EXPECT_EQ(names(), QStringList{"a.bsp"});
  EXPECT_EQ(zip.ArchiveComment, QString::fromLatin1(fake));
  // From the signature on, 24 bytes follow to the end, enough for a record of 22, so its length
  // alone does not rule it out.
  read("A zip archive ends in PK" + QByteArray("\x05\x06", 2) + " and its directory.\n");
  EXPECT_EQ(dialogs.texts(),
            QStringList{path("a.zip") + " is not a zip archive: it has no end record (11036)."});
}

TEST_F(ReadDirectoryTest, NamesInTheDosCodePageOrInUtf8) {
  const QByteArray dos = "caf\x82.tga";  // é in code page 437
  const QByteArray utf8 = "caf\xC3\xA9.wav";
  // The host and the flags are what the reader has to go by in choosing an encoding for the name's
  // bytes.
  auto entry = [](const QByteArray& name, std::uint8_t host, std::uint16_t flags = 0) {
    ZipBuilder::Entry e{name, "x"};
    e.host = host;
    e.flags = flags;
    return e;
  };
  read(ZipBuilder()
           .add(entry(dos, 0))
           .add(entry(utf8, 3))
           .add(entry(utf8, 0, 1u << 11))  // flagged as UTF-8
           .add(entry("caf\xE9.pcx", 3))   // Windows-1252
           .build());
  // Host 0 gives code page 437 unless the UTF-8 flag is set. Host 3 gives UTF-8 where the bytes
  // are valid, and Windows-1252 where they are not, as with a lone E9.
  EXPECT_EQ(names(), (QStringList{QString::fromUtf8("café.tga"), QString::fromUtf8("café.wav"),
                                  QString::fromUtf8("café.wav"), QString::fromUtf8("café.pcx")}));
  zip.CodePage = cpNone;
  // The names were decoded during the read, so a new CodePage shows only after another one.
  zip.ReadDirectory();
  EXPECT_EQ(names().first(), QString::fromUtf8("caf\xE2\x80\x9A.tga"));  // read as Windows-1252
  zip.CodePage = cpOEM;
  zip.ReadDirectory();
  // Code page 437 now applies to the entry of host 3 too, and the two UTF-8 bytes of é come out as
  // two characters.
  EXPECT_EQ(names().at(1), QString::fromUtf8("caf\xE2\x94\x9C\xE2\x8C\x90.wav"));
  // Covers both ends of the upper half, 80 and FF, the latter a no-break space; ASCII passes
  // unchanged.
  EXPECT_EQ(fromDosCodePage("\x80\xFF\xE1 A"), QString::fromUtf8("Ç\xC2\xA0ß A"));
}

}  // namespace
}  // namespace ostrune
