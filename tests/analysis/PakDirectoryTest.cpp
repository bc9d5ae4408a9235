#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "PakBuilder.h"
#include "TestSupport.h"
#include "analysis/PakDirectory.h"

namespace ostrune {
namespace {

using test::PakBuilder;
using namespace PakLayout;

class PakDirectoryTest : public test::TempDirTest {
 protected:
  // Reads bytes through both entry points, which must agree; returns the file's result.
  PakDirectory readBoth(const QByteArray& bytes) {
    const QString file = writeFile("pak0.pak", bytes);
    const PakDirectory fromFile = readPakDirectory(file);
    const PakDirectory fromBytes = readPakDirectory(bytes, file);
    EXPECT_EQ(fromFile.error, fromBytes.error);
    EXPECT_EQ(fromFile.entries, fromBytes.entries);
    return fromFile;
  }
};

TEST_F(PakDirectoryTest, ReadsEveryEntryInDirectoryOrder) {
  const QByteArray longName(EntryNameSize, 'n');  // fills the field: no NUL stands after it
  PakBuilder builder;
  builder.add("textures/Bricks/brick1.tga", "abc")
      .add("sound/world/city.wav", "")
      .add(longName, "de");
  QByteArray pak = builder.build();
  // Bytes after a name's NUL are padding, whatever they hold.
  PakBuilder::setLe32(pak, builder.entryOffset(0) + 40, 0x7a7a7a7a);

  const PakDirectory directory = readBoth(pak);
  ASSERT_TRUE(directory.ok()) << directory.error.toStdString();
  const std::vector<PakEntry> expected = {
      {"textures/Bricks/brick1.tga", 12, 3},
      {"sound/world/city.wav", 15, 0},
      {QString::fromLatin1(longName), 15, 2},
  };
  EXPECT_EQ(directory.entries, expected);
}

TEST_F(PakDirectoryTest, AcceptsTheEdgesOfAWellFormedPak) {
  struct Case {
    const char* what;
    std::function<QByteArray()> make;
    size_t entries;
  };
  const Case cases[] = {
      {"no files: only the header", [] { return PakBuilder().build(); }, 0},
      {"an entry ending at the last byte of the file",
       [] {
         PakBuilder builder;
         QByteArray pak = builder.add("a", "x").build();
         PakBuilder::setLe32(pak, builder.entryOffset(0) + EntryFileLength,
                             qint32(pak.size() - HeaderSize));
         return pak;
       },
       1},
      {"an empty directory just past the last byte",
       [] {
         QByteArray pak = PakBuilder().add("a", "x").build();
         PakBuilder::setLe32(pak, HeaderDirectoryLength, 0);
         PakBuilder::setLe32(pak, HeaderDirectoryOffset, qint32(pak.size()));
         return pak;
       },
       0},
  };
  for (const Case& c : cases) {
    const PakDirectory directory = readBoth(c.make());
    EXPECT_TRUE(directory.ok()) << c.what << ": " << directory.error.toStdString();
    EXPECT_EQ(directory.entries.size(), c.entries) << c.what;
  }
}

TEST_F(PakDirectoryTest, ADamagedPakGivesWhatIsWrongAndNamesTheFile) {
  // Two files of 3 and 2 bytes: the directory begins at 17 and the file is 145 bytes long.
  PakBuilder builder;
  builder.add("sound/a.wav", "abc").add("sound/b.wav", "de");
  const QByteArray intact = builder.build();
  ASSERT_EQ(intact.size(), 145);
  const auto patched = [&intact](qsizetype offset, qint32 value) {
    QByteArray pak = intact;
    PakBuilder::setLe32(pak, offset, value);
    return pak;
  };
  const qsizetype first = builder.entryOffset(0);
  const qsizetype second = builder.entryOffset(1);

  struct Case {
    QByteArray bytes;
    const char* reason;
  };
  const Case cases[] = {
      {QByteArray(), "the file is 0 bytes long, shorter than the 12-byte header"},
      {QByteArray("PACK\0\0\0", 7), "the file is 7 bytes long, shorter than the 12-byte header"},
      {QByteArray("PK\x03\x04") + intact.mid(4), "it does not begin with \"PACK\""},
      {QByteArray("pack") + intact.mid(4), "it does not begin with \"PACK\""},
      {patched(HeaderDirectoryOffset, -1), "the directory offset is negative (-1)"},
      {patched(HeaderDirectoryLength, -64), "the directory length is negative (-64)"},
      {patched(HeaderDirectoryLength, 100),
       "the directory length 100 is not a multiple of the 64-byte entry"},
      {patched(HeaderDirectoryLength, 192),
       "the directory (offset 17, length 192) reaches past the end of the file (145 bytes)"},
      {patched(HeaderDirectoryOffset, 146),
       "the directory (offset 146, length 128) reaches past the end of the file (145 bytes)"},
      {intact.chopped(1),
       "the directory (offset 17, length 128) reaches past the end of the file (144 bytes)"},
      {patched(second + EntryFileOffset, -5),
       "entry 2 \"sound/b.wav\": the offset is negative (-5)"},
      {patched(second + EntryFileLength, -1),
       "entry 2 \"sound/b.wav\": the length is negative (-1)"},
      {patched(first + EntryFileLength, 1000),
       "entry 1 \"sound/a.wav\" (offset 12, length 1000) reaches past the end of the file "
       "(145 bytes)"},
      {patched(second + EntryFileOffset, 145),
       "entry 2 \"sound/b.wav\" (offset 145, length 2) reaches past the end of the file "
       "(145 bytes)"},
      {patched(second + EntryFileLength, 0x7fffffff),
       "entry 2 \"sound/b.wav\" (offset 15, length 2147483647) reaches past the end of the file "
       "(145 bytes)"},
  };
  for (const Case& c : cases) {
    const PakDirectory directory = readBoth(c.bytes);
    EXPECT_EQ(directory.error, QStringLiteral("Damaged pak file %1: %2")
                                   .arg(path("pak0.pak"), QString::fromLatin1(c.reason)));
    EXPECT_TRUE(directory.entries.empty()) << c.reason;
  }
}

TEST_F(PakDirectoryTest, AFileThatCannotBeOpenedIsNamed) {
  QDir().mkpath(path("folder.pak"));
  makeFifo("fifo.pak");  // never waited on
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"missing.pak", ""},
      {"folder.pak", ": it is not a regular file"},
      {"fifo.pak", ": it is not a regular file"},
  };
  for (const auto& c : cases) {
    const PakDirectory directory = readPakDirectory(path(c.name));
    EXPECT_EQ(directory.error, "Cannot open file " + path(c.name) + c.reason);
    EXPECT_TRUE(directory.entries.empty());
  }
}

}  // namespace
}  // namespace ostrune
