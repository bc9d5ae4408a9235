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

TEST(ZipArchiveTest, Zip64ArchivesAreRefused) {
  const std::string zip64 =
      "the archive uses Zip64 records (4 GB or more, or more than 65,535 files), which this "
      "program cannot read";
  const QByteArray zip = sample();
  const qsizetype end = zip.size() - 22;
  const qsizetype directory = ZipBuilder::le32(zip, end + 16);
  QByteArray marker = zip;
  ZipBuilder::setLe32(marker, directory + 24, 0xFFFFFFFF);
  EXPECT_EQ(openFailure(marker), zip64);
  QByteArray offsetMarker = zip;
  ZipBuilder::setLe32(offsetMarker, end + 16, 0xFFFFFFFF);
  EXPECT_EQ(openFailure(offsetMarker), zip64);
  // A Zip64 locator right before the end record.
  QByteArray locator = zip;
  ZipBuilder::setLe32(locator, end - 20, 0x07064B50);
  EXPECT_EQ(openFailure(locator), zip64);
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
  // Data that would run into the central directory.
  const Opened overrun =
      damaged([&](QByteArray& b) { ZipBuilder::setLe32(b, directory + 20, 100000); });
  EXPECT_EQ(readFailure(overrun, 0), "the file's data is cut short");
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
