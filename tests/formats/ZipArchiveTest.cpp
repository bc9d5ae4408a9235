#include <gtest/gtest.h>

#include <memory>

#include "SfxHeaderBuilder.h"
#include "ZipBuilder.h"
#include "formats/ByteSource.h"
#include "formats/FormatError.h"
#include "formats/ZipArchive.h"

namespace ostrune::formats {
namespace {

using test::ZipBuilder;

// An archive over bytes that the test keeps alive.
struct Opened {
  explicit Opened(QByteArray program, std::uint64_t start = 0, bool whole = true)
      : bytes(std::move(program)),
        source(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        archive(source, start, whole) {}

  std::string contents(std::size_t index) const {
    std::string out;
    archive.readEntry(archive.entries().at(index), [&](const std::uint8_t* data, std::size_t n) {
      out.append(reinterpret_cast<const char*>(data), n);
    });
    return out;
  }

  QByteArray bytes;
  MemoryByteSource source;
  ZipArchive archive;
};

std::string openFailure(const QByteArray& program, std::uint64_t start = 0, bool whole = true) {
  try {
    Opened opened(program, start, whole);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "opened";
}

std::string readFailure(const Opened& opened, std::size_t index) {
  try {
    opened.contents(index);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "read";
}

ZipBuilder sampleBuilder() {
  ZipBuilder builder;
  builder.add("main/maps/city1.bsp", QByteArray(70000, 'b') + "end", 8)
      .add("main/readme.txt", "stored text", 0)
      .folder("main/env/");
  return builder;
}

QByteArray sample() {
  return sampleBuilder().build();
}

TEST(ZipArchiveTest, StoredAndDeflatedEntriesReadBack) {
  const Opened opened(sample());
  const auto& entries = opened.archive.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "main/maps/city1.bsp");
  EXPECT_EQ(entries[0].method, ZipEntry::Deflated);
  EXPECT_EQ(entries[0].size, 70003u);
  EXPECT_LT(entries[0].compressedSize, 1000u);
  EXPECT_EQ(entries[1].method, ZipEntry::Stored);
  EXPECT_TRUE(entries[2].isDirectory());
  EXPECT_EQ(opened.archive.totalSize(), 70003u + 11u);
  EXPECT_EQ(opened.contents(0), std::string(70000, 'b') + "end");
  EXPECT_EQ(opened.contents(1), "stored text");
  EXPECT_NO_THROW(opened.archive.verify());
}

TEST(ZipArchiveTest, AnEmptyArchiveHasNoEntries) {
  const Opened opened(ZipBuilder().build());
  EXPECT_TRUE(opened.archive.entries().empty());
}

TEST(ZipArchiveTest, OffsetsMovedBehindAStubCountFromTheWholeFile) {
  // As the writer lays out a program: the stub, the settings block, then the archive with its
  // offsets moved to count from the program's first byte.
  const QByteArray front = QByteArray(40000, 's') + test::SfxHeaderBuilder().settingsBlock();
  ASSERT_EQ(front.size(), 40032);
  const Opened opened(front + sampleBuilder().build(static_cast<std::uint32_t>(front.size())),
                      40032);
  EXPECT_EQ(opened.archive.entries()[0].localHeader, 40032u);
  EXPECT_EQ(opened.contents(1), "stored text");
  EXPECT_NO_THROW(opened.archive.verify());
}

TEST(ZipArchiveTest, AnArchiveAppendedWithoutMovingItsOffsetsIsFoundWhereItLies) {
  // An archive that counted its offsets from its own first byte, now behind 5000 bytes.
  const QByteArray program = QByteArray(5000, 's') + sample();
  const Opened opened(program, 5000);
  const Opened alone(sample());
  EXPECT_EQ(opened.archive.entries()[1].localHeader,
            5000u + alone.archive.entries()[1].localHeader);
  EXPECT_EQ(opened.contents(1), "stored text");
  EXPECT_EQ(opened.contents(0), std::string(70000, 'b') + "end");
}

TEST(ZipArchiveTest, ACutOrDamagedArchiveIsRefusedWhenItMustBeWhole) {
  const QByteArray zip = sample();
  // Cut anywhere: the end record is gone.
  for (const qsizetype cut : {qsizetype{1}, qsizetype{10}, qsizetype{100}, zip.size() / 2}) {
    EXPECT_EQ(openFailure(zip.left(zip.size() - cut)),
              "the archive is cut short or damaged: its end record is missing")
        << cut;
    EXPECT_EQ(openFailure(zip.left(zip.size() - cut), 0, false),
              "the archive's end record is missing")
        << cut;
  }
  EXPECT_EQ(openFailure(zip.left(10)), "the archive is cut short");
  // Bytes after the archive: a whole archive ends where the file ends.
  EXPECT_EQ(openFailure(zip + "trailing"),
            "the archive is cut short or damaged: its end record is missing");
  EXPECT_EQ(Opened(zip + "trailing", 0, false).archive.entries().size(), 3u);
  // An archive comment belongs to it.
  EXPECT_EQ(Opened(ZipBuilder().add("a", "b").build(0, "a comment")).archive.entries().size(), 1u);
}

// The end record is looked for in the last 22 + 65535 bytes, or from the archive's start when it
// is shorter: a record at the first byte of that window is found, whether the longest comment
// follows it or the archive holds nothing but the record.
TEST(ZipArchiveTest, AnEndRecordAtTheFirstByteOfTheSearchedBytesIsFound) {
  const QByteArray longest = QByteArray(0xFFFF, 'c');
  const QByteArray withComment = ZipBuilder().add("a.txt", "text", 0).build(0, longest);
  const QByteArray stub(5000, 's');
  const struct Case {
    const char* what;
    QByteArray program;
    std::uint64_t start;
    std::size_t entries;
  } cases[] = {
      {"the longest comment", withComment, 0, 1},
      {"the longest comment behind a stub", stub + withComment, 5000, 1},
      {"an empty archive behind a stub", stub + ZipBuilder().build(), 5000, 0},
      {"an empty archive with the longest comment", ZipBuilder().build(0, longest), 0, 0},
  };
  for (const Case& c : cases) {
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (whole ? ", whole" : ""));
      EXPECT_EQ(openFailure(c.program, c.start, whole), "opened");
      if (c.entries != 0) {
        EXPECT_EQ(Opened(c.program, c.start, whole).contents(0), "text");
      }
    }
  }
}

TEST(ZipArchiveTest, ADamagedDirectoryIsRefused) {
  const QByteArray zip = sample();
  const qsizetype end = zip.size() - 22;
  const qsizetype directory = ZipBuilder::le32(zip, end + 16);
  QByteArray badSignature = zip;
  badSignature[directory] = 'X';
  EXPECT_EQ(openFailure(badSignature), "the archive's directory is damaged");
  QByteArray tooManyEntries = zip;
  ZipBuilder::setLe16(tooManyEntries, end + 8, 4);
  ZipBuilder::setLe16(tooManyEntries, end + 10, 4);
  EXPECT_EQ(openFailure(tooManyEntries), "the archive's directory is damaged");
  QByteArray directoryTooFar = zip;
  ZipBuilder::setLe32(directoryTooFar, end + 16, static_cast<std::uint32_t>(directory + 1));
  EXPECT_EQ(openFailure(directoryTooFar), "the archive is damaged");
  QByteArray localOutside = zip;
  ZipBuilder::setLe32(localOutside, directory + 42, static_cast<std::uint32_t>(directory));
  EXPECT_EQ(openFailure(localOutside), "the archive's directory is damaged");
  QByteArray split = zip;
  ZipBuilder::setLe16(split, end + 4, 1);
  EXPECT_EQ(openFailure(split),
            "the archive is split over several files, which this program cannot read");
  // In front of the start: where the stub lies.
  EXPECT_EQ(openFailure(QByteArray(100, 's') + zip, 200), "the archive's directory is damaged");
}

// Zip64 end records, as the zip engine writes them for an archive of more than 4 GB: the end
// record holds its markers, or (when only an entry needs Zip64 fields) its own values, and the
// Zip64 end record counts either way.
TEST(ZipArchiveTest, Zip64EndRecordsAreRead) {
  const ZipBuilder builder = ZipBuilder().add("main/maps/city1.bsp", "bsp", 0).add("b.txt", "b");
  const QByteArray marked = ZipBuilder(builder).zip64().build();
  QByteArray ownValues = marked;
  const qsizetype end = ownValues.size() - 22;
  ZipBuilder::setLe16(ownValues, end + 8, 2);
  ZipBuilder::setLe16(ownValues, end + 10, 2);
  ZipBuilder::setLe32(ownValues, end + 12,
                      std::uint32_t(builder.build().size() - 22 - builder.directoryOffset()));
  ZipBuilder::setLe32(ownValues, end + 16, std::uint32_t(builder.directoryOffset()));
  for (const QByteArray& zip : {marked, ownValues}) {
    const Opened opened(zip);
    ASSERT_EQ(opened.archive.entries().size(), 2u);
    EXPECT_TRUE(opened.archive.end().zip64);
    EXPECT_EQ(opened.archive.end().zip64Position, std::uint64_t(end - 20 - 56));
    EXPECT_EQ(opened.archive.directoryStart(), std::uint64_t(builder.directoryOffset()));
    EXPECT_EQ(opened.contents(0), "bsp");
    EXPECT_EQ(opened.contents(1), "b");
  }
  // Markers without the Zip64 end record: no end record that holds together.
  QByteArray noRecord = marked;
  ZipBuilder::setLe32(noRecord, end - 20, 0x12345678);
  EXPECT_EQ(openFailure(noRecord),
            "the archive is cut short or damaged: its end record is missing");
  // A locator's signature in front of an end record whose values fit is no Zip64 archive: here
  // the last entry's comment ends with it.
  ZipBuilder::Entry commented{"c.txt", "c", 0};
  commented.comment = QByteArray("PK\x06\x07", 4) + QByteArray(16, '\0');
  const Opened stray(ZipBuilder(builder).add(commented).build());
  EXPECT_FALSE(stray.archive.end().zip64);
  EXPECT_EQ(stray.archive.entries().size(), 3u);
}

// A source of the given size whose last bytes are tail and whose others are zeros, as a sparse
// file of that size reads.
class SparseSource : public ByteSource {
 public:
  SparseSource(std::uint64_t size, QByteArray tail) : size_(size), tail_(std::move(tail)) {}
  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override {
    const std::uint64_t tailAt = size_ - std::uint64_t(tail_.size());
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint64_t at = offset + i;
      out[i] = at < tailAt ? 0 : std::uint8_t(tail_[qsizetype(at - tailAt)]);
    }
    return length;
  }

 private:
  std::uint64_t size_;
  QByteArray tail_;
};

// A Zip64 end record may state a directory of all the bytes in front of it and any number of
// entries: no more is set aside for them than a directory that is read can hold.
TEST(ZipArchiveTest, AZip64DirectoryTooLargeToReadIsRefusedBeforeRoomIsMadeForIt) {
  const std::uint64_t size = std::uint64_t(300) << 30;
  const std::uint64_t zip64At = size - 56 - 20 - 22;
  QByteArray tail;
  const auto put = [&tail](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      tail += char((value >> (8 * i)) & 0xFF);
    }
  };
  put(0x06064b50, 4);  // the Zip64 end record
  put(44, 8);
  put(45, 2);
  put(45, 2);
  put(0, 8);
  put(std::uint64_t(1) << 40, 8);  // entries on this disk and in all
  put(std::uint64_t(1) << 40, 8);
  put(zip64At, 8);  // the directory's size: everything in front
  put(0, 8);
  put(0x07064b50, 4);  // the locator
  put(0, 4);
  put(zip64At, 8);
  put(1, 4);
  put(0x06054b50, 4);  // the end record, all markers
  put(0, 4);
  put(0xFFFF, 2);
  put(0xFFFF, 2);
  put(0xFFFFFFFF, 4);
  put(0xFFFFFFFF, 4);
  put(0, 2);
  SparseSource source(size, tail);
  try {
    const ZipArchive archive(source, ZipReading{});
    FAIL() << "opened";
  } catch (const ZipError& e) {
    EXPECT_EQ(e.kind(), ZipError::Kind::Unsupported);
    EXPECT_STREQ(e.what(), "the archive's directory is too large");
  }
}

// An entry's sizes and offset beyond 32 bits stand in its Zip64 extra field.
TEST(ZipArchiveTest, Zip64FieldsOfAnEntryAreRead) {
  QByteArray field;
  field += QByteArray("\x01\x00\x18\x00", 4);  // id 1, 24 bytes
  for (const std::uint64_t value : {std::uint64_t(5), std::uint64_t(5), std::uint64_t(0)}) {
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 8; ++i) {
      bytes[i] = char((value >> (8 * i)) & 0xFF);
    }
    field += bytes;
  }
  ZipBuilder::Entry entry{"big.tga", "12345", 0};
  entry.centralExtra = field;
  ZipBuilder builder = ZipBuilder().add(entry);
  QByteArray zip = builder.build();
  const qsizetype header = builder.centralHeaderOffset(0);
  for (const int at : {20, 24, 42}) {
    ZipBuilder::setLe32(zip, header + at, 0xFFFFFFFF);
  }
  const Opened opened(zip);
  EXPECT_EQ(opened.archive.entries()[0].size, 5u);
  EXPECT_EQ(opened.archive.entries()[0].recordedLocalHeader, 0u);
  EXPECT_EQ(opened.contents(0), "12345");
  // A marker whose value the extra field does not hold.
  ZipBuilder::Entry bare{"big.tga", "12345", 0};
  ZipBuilder bareBuilder = ZipBuilder().add(bare);
  QByteArray missing = bareBuilder.build();
  ZipBuilder::setLe32(missing, bareBuilder.centralHeaderOffset(0) + 24, 0xFFFFFFFF);
  EXPECT_EQ(openFailure(missing), "the archive's directory is damaged");
}

// Only an end record that fits is one: its comment ends inside the file and its directory lies
// inside the archive. A text that quotes the signature is no archive, and a signature in an
// archive's comment does not hide the end record in front of it.
TEST(ZipArchiveTest, OnlyAnEndRecordThatFitsIsTaken) {
  EXPECT_EQ(openFailure("Zip archives end with the bytes PK\x05\x06 and a few more.", 0, false),
            "the archive's end record is missing");
  const QByteArray commented = ZipBuilder()
                                   .add("a.txt", "alpha")
                                   .build(0, QByteArray("PK\x05\x06", 4) + "xxxxxxxxxxxxxxxxxx");
  const Opened opened(commented);
  ASSERT_EQ(opened.archive.entries().size(), 1u);
  EXPECT_EQ(opened.contents(0), "alpha");
  EXPECT_EQ(opened.archive.end().comment.size(), 22u);
}

// What the archive component reads of an archive beyond what the extraction needs: what follows
// it, data in front of it, the records as they stand.
TEST(ZipArchiveTest, TheEndAndTheRecordsAsTheyStand) {
  const ZipBuilder builder = ZipBuilder().add("a.txt", "alpha", 0);
  const QByteArray zip = builder.build(0, "note");
  ZipReading listing;
  listing.checkEntries = false;
  struct Case {
    const char* what;
    QByteArray bytes;
    bool foreignTrailer;
    std::uint64_t shift;
  } cases[] = {
      {"alone", zip, false, 0},
      {"zero filling to 512 bytes", zip + QByteArray(512 - zip.size(), '\0'), false, 0},
      {"other bytes after it", zip + "trailer", true, 0},
      {"a whole block of zeros after it", zip + QByteArray(512 + 512 - zip.size(), '\0'), true, 0},
      {"data in front", QByteArray(100, 'x') + zip, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryByteSource source(c.bytes.constData(), std::size_t(c.bytes.size()));
    const ZipArchive archive(source, listing);
    EXPECT_EQ(archive.end().foreignTrailer, c.foreignTrailer);
    EXPECT_EQ(archive.shift(), c.shift);
    EXPECT_EQ(archive.end().comment, "note");
    EXPECT_EQ(archive.end().archiveEnd, c.shift + std::uint64_t(zip.size()));
    EXPECT_EQ(archive.end().record,
              c.bytes.mid(qsizetype(c.shift) + zip.size() - 22 - 4, 22).toStdString());
    const ZipEntry& entry = archive.entries().at(0);
    EXPECT_EQ(entry.header.size(), 46u);
    EXPECT_EQ(entry.rawName, "a.txt");
    EXPECT_EQ(entry.recordedLocalHeader, 0u);
    EXPECT_EQ(entry.localHeader, c.shift);
  }
  // Entries are handed over one by one, those before a damaged one first.
  QByteArray damaged = ZipBuilder(builder).add("b.txt", "b").build();
  const ZipBuilder two = ZipBuilder(builder).add("b.txt", "b");
  damaged[two.centralHeaderOffset(1)] = 'X';
  MemoryByteSource source(damaged.constData(), std::size_t(damaged.size()));
  const ZipEnd end = ZipArchive::readEnd(source, listing);
  std::vector<std::string> names;
  try {
    ZipArchive::readEntries(source, end, listing,
                            [&](ZipEntry&& entry) { names.push_back(entry.name); });
    FAIL() << "read";
  } catch (const ZipError& e) {
    EXPECT_EQ(e.kind(), ZipError::Kind::HeaderSignature);
  }
  EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
}

TEST(ZipArchiveTest, EntriesThatCannotBeReadSayWhy) {
  ZipBuilder::Entry badCrc{"bad-crc.txt", "some text"};
  badCrc.crc = 0x12345678;
  ZipBuilder::Entry encrypted{"secret.txt", "text"};
  encrypted.flags = ZipEntry::Encrypted;
  ZipBuilder::Entry bzip2{"b.txt", "text"};
  bzip2.method = 12;
  const QByteArray zip =
      ZipBuilder().add(badCrc).add(encrypted).add(bzip2).add("good.txt", "good").build();
  const Opened opened(zip);
  EXPECT_EQ(readFailure(opened, 0), "its data is damaged (the CRC does not match)");
  EXPECT_EQ(readFailure(opened, 1), "it is encrypted, which this program cannot extract");
  EXPECT_EQ(readFailure(opened, 2),
            "it is compressed with method 12, which this program cannot extract");
  EXPECT_EQ(opened.contents(3), "good");
  try {
    opened.archive.verify();
    FAIL() << "verified";
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "bad-crc.txt: its data is damaged (the CRC does not match)");
  }
}

// What a reader cannot read is told apart from what is damaged: the installer says the one is
// an archive it cannot open and the other a download to get again.
TEST(ZipArchiveTest, ArchivesAndEntriesOfAKindItCannotReadAreNotCalledDamaged) {
  ZipBuilder::Entry encrypted{"secret.txt", "text"};
  encrypted.flags = ZipEntry::Encrypted;
  ZipBuilder::Entry bzip2{"b.txt", "text"};
  bzip2.method = 12;
  ZipBuilder::Entry badCrc{"bad-crc.txt", "some text"};
  badCrc.crc = 0x12345678;
  const auto verifyFailure = [](const QByteArray& zip) -> std::string {
    try {
      Opened(zip).archive.verify();
    } catch (const ZipError& e) {
      return std::string(e.kind() == ZipError::Kind::Unsupported ? "unsupported: " : "damaged: ") +
             e.what();
    } catch (const FormatError& e) {
      return std::string("damaged: ") + e.what();
    }
    return "verified";
  };
  EXPECT_EQ(verifyFailure(ZipBuilder().add("a.txt", "a").add(encrypted).build()),
            "unsupported: secret.txt: it is encrypted, which this program cannot extract");
  EXPECT_EQ(verifyFailure(ZipBuilder().add(bzip2).build()),
            "unsupported: b.txt: it is compressed with method 12, which this program cannot "
            "extract");
  EXPECT_EQ(verifyFailure(ZipBuilder().add(badCrc).build()),
            "damaged: bad-crc.txt: its data is damaged (the CRC does not match)");
  QByteArray split = sample();
  ZipBuilder::setLe16(split, split.size() - 22 + 4, 1);
  EXPECT_EQ(verifyFailure(split),
            "unsupported: the archive is split over several files, which this program cannot "
            "read");
}

TEST(ZipArchiveTest, DamagedDataIsFoundByItsSizeCrcOrInflation) {
  const QByteArray text = "The quick brown fox jumps over the lazy dog, again and again.";
  const QByteArray zip = ZipBuilder().add("a.txt", text, 8).add("b.txt", text, 0).build();
  const auto damaged = [&](auto change) {
    QByteArray bytes = zip;
    change(bytes);
    return Opened(bytes);
  };
  const qsizetype directory = ZipBuilder::le32(zip, zip.size() - 22 + 16);
  const qsizetype second = directory + 46 + 5;  // b.txt's central header
  // A flipped byte inside the deflated data.
  const Opened flipped =
      damaged([](QByteArray& b) { b[30 + 5 + 3] = static_cast<char>(b[30 + 5 + 3] ^ 0x55); });
  EXPECT_NE(readFailure(flipped, 0), "read");
  // A flipped byte inside the stored data.
  const qsizetype stored = ZipBuilder::le32(zip, second + 42) + 30 + 5;
  const Opened storedFlip = damaged([&](QByteArray& b) { b[stored + 1] = 'X'; });
  EXPECT_EQ(readFailure(storedFlip, 1), "its data is damaged (the CRC does not match)");
  // Recorded sizes that do not match the data.
  const Opened longer = damaged([&](QByteArray& b) { ZipBuilder::setLe32(b, directory + 24, 10); });
  EXPECT_EQ(readFailure(longer, 0), "its data is damaged (it holds more bytes than recorded)");
  const Opened shorter =
      damaged([&](QByteArray& b) { ZipBuilder::setLe32(b, directory + 24, 1000); });
  EXPECT_EQ(readFailure(shorter, 0), "its data is damaged (it holds fewer bytes than recorded)");
  const Opened sizesDiffer =
      damaged([&](QByteArray& b) { ZipBuilder::setLe32(b, second + 24, 3); });
  EXPECT_EQ(readFailure(sizesDiffer, 1), "its data is damaged (its sizes differ)");
  // Compressed data cut: the recorded compressed size ends inside the stream.
  const Opened cut = damaged([&](QByteArray& b) { ZipBuilder::setLe32(b, directory + 20, 4); });
  EXPECT_EQ(readFailure(cut, 0), "its compressed data is cut short");
  // A local header that is not one.
  const Opened noLocal = damaged([](QByteArray& b) { b[0] = 'X'; });
  EXPECT_EQ(readFailure(noLocal, 0), "the file's header is damaged");
  // Data of the last file that would run into the central directory.
  const Opened overrun = damaged([&](QByteArray& b) {
    ZipBuilder::setLe32(b, second + 20, 100000);
    ZipBuilder::setLe32(b, second + 24, 100000);
  });
  EXPECT_EQ(readFailure(overrun, 1), "the file's data is cut short");
}

// An archive of a few megabytes whose thousands of entries all name one deflated map would
// extract to terabytes; entries whose records overlap are refused before anything is read.
TEST(ZipArchiveTest, FilesThatShareTheirDataAreRefused) {
  const QByteArray text = "The quick brown fox jumps over the lazy dog, again and again.";
  ZipBuilder builder;
  builder.add("a.txt", text, 8).add("b.txt", text, 8).add("c.txt", text, 0);
  const QByteArray zip = builder.build();
  const auto headerOf = [&](qsizetype index) {
    return builder.centralHeaderOffset(index) + 42;  // the local header's offset
  };
  QByteArray same = zip;  // b.txt names a.txt's data
  ZipBuilder::setLe32(same, headerOf(1), ZipBuilder::le32(zip, headerOf(0)));
  QByteArray inside = zip;  // c.txt's header lies inside b.txt's data
  ZipBuilder::setLe32(inside, headerOf(2), ZipBuilder::le32(zip, headerOf(1)) + 40);
  QByteArray longer = zip;  // a.txt's data runs over b.txt's header
  ZipBuilder::setLe32(longer, builder.centralHeaderOffset(0) + 20, 200);
  for (const QByteArray& bytes : {same, inside, longer}) {
    EXPECT_EQ(openFailure(bytes), "the archive is damaged: two of its files share their data");
    EXPECT_EQ(openFailure(bytes, 0, false),
              "the archive is damaged: two of its files share their data");
  }
  EXPECT_EQ(openFailure(zip), "opened");
}

// A second end record hidden in the comment of the real one: readers that search from the end
// take the hidden archive, readers that search from the front the real one, so the archive is
// refused. A zip stored as the last file of an archive holds an end record too, but no comment
// reaches over the outer one, so it is read.
TEST(ZipArchiveTest, AnEndRecordHiddenInTheCommentIsRefused) {
  ZipBuilder builder;
  builder.add("maps/real.bsp", "real", 0);
  const QByteArray zip = builder.build();
  const qsizetype end = builder.endRecordOffset();
  const QByteArray directory = zip.mid(builder.directoryOffset(), end - builder.directoryOffset());
  QByteArray hidden = directory + zip.mid(end, 22);
  // The hidden record states where its own copy of the directory lies.
  ZipBuilder::setLe32(hidden, directory.size() + 16, static_cast<std::uint32_t>(end + 22));
  QByteArray outer = zip.left(end) + zip.mid(end, 22) + hidden;
  ZipBuilder::setLe16(outer, end + 20, static_cast<std::uint16_t>(hidden.size()));
  EXPECT_EQ(openFailure(outer), "the archive is damaged: its comment hides another end record");
  EXPECT_EQ(openFailure(outer, 0, false),
            "the archive is damaged: its comment hides another end record");

  const QByteArray inner = ZipBuilder().add("a.txt", "inner").build();
  const Opened nested(ZipBuilder().add("x.txt", "x", 8).add("inner.zip", inner, 0).build());
  ASSERT_EQ(nested.archive.entries().size(), 2u);
  EXPECT_EQ(nested.contents(1), inner.toStdString());
}

TEST(ZipArchiveTest, NamesAreUtf8OrCodePage437) {
  ZipBuilder::Entry flagged{"maps/K\xC3\xB6nig \xE2\x82\xAC.bsp", "x"};
  flagged.flags = ZipEntry::Utf8Name;
  ZipBuilder::Entry unflaggedUtf8{"sounds/\xC3\xA9t\xC3\xA9.wav", "x"};
  ZipBuilder::Entry cp437{"textures/\x81\x94\xE1.tga", "x"};
  ZipBuilder::Entry flaggedButInvalid{"bad\xFF.txt", "x"};
  flaggedButInvalid.flags = ZipEntry::Utf8Name;
  const Opened opened(
      ZipBuilder().add(flagged).add(unflaggedUtf8).add(cp437).add(flaggedButInvalid).build());
  const auto& entries = opened.archive.entries();
  EXPECT_EQ(entries[0].name, "maps/K\u00F6nig \u20AC.bsp");
  EXPECT_EQ(entries[1].name, "sounds/\u00E9t\u00E9.wav");
  EXPECT_EQ(entries[2].name, "textures/\u00FC\u00F6\u00DF.tga");
  EXPECT_EQ(entries[3].name, "bad\u00A0.txt");
}

TEST(ZipArchiveTest, TimesComeFromTheExtendedTimestampOrTheDosFields) {
  ZipBuilder::Entry stamped{"a.txt", "x"};
  stamped.unixTime = 1600000000;
  ZipBuilder::Entry dos{"b.txt", "x"};
  ZipBuilder::Entry noDate{"c.txt", "x"};
  noDate.dosDate = 0;
  const Opened opened(ZipBuilder().add(stamped).add(dos).add(noDate).build());
  const auto& entries = opened.archive.entries();
  EXPECT_EQ(entries[0].modified(), 1600000000);
  std::tm local{};
  local.tm_year = 2021 - 1900;
  local.tm_mon = 6;
  local.tm_mday = 9;
  local.tm_hour = 12;
  local.tm_min = 34;
  local.tm_sec = 56;
  local.tm_isdst = -1;
  EXPECT_EQ(entries[1].modified(), static_cast<std::int64_t>(std::mktime(&local)));
  EXPECT_EQ(entries[2].modified(), std::nullopt);
}

}  // namespace
}  // namespace ostrune::formats
